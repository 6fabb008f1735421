#pragma once

// Replaces the global allocation functions and the mutex entry points with counting ones. A
// program includes this once; it counts only on a thread while `countingThisThread` is set.
// Exported from an executable (linked with its symbols exported), the replacements also serve
// the plug-ins it loads.

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <new>
#include <pthread.h>

// The counting goes through glibc's own entry points and the dynamic linker's symbol lookup, so
// the programs that include this are built for Linux alone.
#if ! defined (__GLIBC__)
 #error "allocation counting needs glibc"
#endif

namespace AllocationCounting
{
thread_local bool countingThisThread = false;
std::atomic<int> allocations { 0 };
std::atomic<int> deallocations { 0 };
std::atomic<int> locks { 0 };

void countAllocation()
{
    if (countingThisThread)
        allocations.fetch_add (1, std::memory_order_relaxed);
}

void countDeallocation (void* memory)
{
    if (countingThisThread && memory != nullptr)
        deallocations.fetch_add (1, std::memory_order_relaxed);
}

void countLock()
{
    if (countingThisThread)
        locks.fetch_add (1, std::memory_order_relaxed);
}

template <typename Function>
Function nextDefinitionOf (std::atomic<Function>& cache, const char* name)
{
    auto function = cache.load (std::memory_order_relaxed);

    if (function == nullptr)
    {
        function = reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
        cache.store (function, std::memory_order_relaxed);
    }

    return function;
}

using MutexFunction = int (*) (pthread_mutex_t*);
std::atomic<MutexFunction> systemMutexLock { nullptr };
std::atomic<MutexFunction> systemMutexTryLock { nullptr };
}

// glibc's own entry points, so the C allocation functions can be counted too (the framework's
// buffers use them rather than operator new).
extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);
extern "C" void* __libc_memalign (size_t, size_t);
extern "C" void __libc_free (void*);

extern "C" void* malloc (size_t size) noexcept
{
    AllocationCounting::countAllocation();
    return __libc_malloc (size);
}

extern "C" void* calloc (size_t count, size_t size) noexcept
{
    AllocationCounting::countAllocation();
    return __libc_calloc (count, size);
}

extern "C" void* realloc (void* memory, size_t size) noexcept
{
    AllocationCounting::countAllocation();
    return __libc_realloc (memory, size);
}

extern "C" void* aligned_alloc (size_t alignment, size_t size) noexcept
{
    AllocationCounting::countAllocation();
    return __libc_memalign (alignment, size);
}

extern "C" int posix_memalign (void** memory, size_t alignment, size_t size) noexcept
{
    AllocationCounting::countAllocation();
    *memory = __libc_memalign (alignment, size);
    return *memory != nullptr ? 0 : ENOMEM;
}

extern "C" void free (void* memory) noexcept
{
    AllocationCounting::countDeallocation (memory);
    __libc_free (memory);
}

void* operator new (std::size_t size)
{
    if (auto* memory = malloc (size == 0 ? 1 : size))
        return memory;

    throw std::bad_alloc();
}

void* operator new[] (std::size_t size)
{
    return operator new (size);
}

void* operator new (std::size_t size, std::align_val_t alignment)
{
    if (auto* memory = aligned_alloc ((size_t) alignment, size == 0 ? 1 : size))
        return memory;

    throw std::bad_alloc();
}

void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    return operator new (size, alignment);
}

void operator delete (void* memory) noexcept { free (memory); }
void operator delete[] (void* memory) noexcept { free (memory); }
void operator delete (void* memory, std::size_t) noexcept { free (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { free (memory); }
void operator delete (void* memory, std::align_val_t) noexcept { free (memory); }
void operator delete[] (void* memory, std::align_val_t) noexcept { free (memory); }
void operator delete (void* memory, std::size_t, std::align_val_t) noexcept { free (memory); }
void operator delete[] (void* memory, std::size_t, std::align_val_t) noexcept { free (memory); }

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    AllocationCounting::countLock();
    return AllocationCounting::nextDefinitionOf (AllocationCounting::systemMutexLock, "pthread_mutex_lock") (mutex);
}

extern "C" int pthread_mutex_trylock (pthread_mutex_t* mutex)
{
    AllocationCounting::countLock();
    return AllocationCounting::nextDefinitionOf (AllocationCounting::systemMutexTryLock, "pthread_mutex_trylock") (mutex);
}

