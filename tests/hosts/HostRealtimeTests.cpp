// The built plug-ins on the audio thread of a host: neither the plug-in nor its format wrapper
// allocates while it processes, in steady blocks, on a change of the oversampling choice or on
// the first blocks of a reopened session, and a change of mode locks no more than any change.
//
// This program replaces the allocation functions and the mutex entry points and exports them
// (the executable is linked with its symbols exported), so the loaded plug-in binds to them too.
// Only calls made on a thread while it is inside a counted block are counted.

#include "HostedPlugin.h"
#include "ReferenceRender.h"

#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <new>
#include <pthread.h>

namespace
{
thread_local bool countingThisThread = false;
std::atomic<int> allocations { 0 };
std::atomic<int> locks { 0 };

void countAllocation()
{
    if (countingThisThread)
        allocations.fetch_add (1, std::memory_order_relaxed);
}

using MutexFunction = int (*) (pthread_mutex_t*);
std::atomic<MutexFunction> systemMutexLock { nullptr };

MutexFunction systemLock()
{
    auto function = systemMutexLock.load (std::memory_order_relaxed);

    if (function == nullptr)
    {
        function = reinterpret_cast<MutexFunction> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
        systemMutexLock.store (function, std::memory_order_relaxed);
    }

    return function;
}
}

extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);
extern "C" void* __libc_memalign (size_t, size_t);
extern "C" void __libc_free (void*);

extern "C" void* malloc (size_t size) noexcept
{
    countAllocation();
    return __libc_malloc (size);
}

extern "C" void* calloc (size_t count, size_t size) noexcept
{
    countAllocation();
    return __libc_calloc (count, size);
}

extern "C" void* realloc (void* memory, size_t size) noexcept
{
    countAllocation();
    return __libc_realloc (memory, size);
}

extern "C" int posix_memalign (void** memory, size_t alignment, size_t size) noexcept
{
    countAllocation();
    *memory = __libc_memalign (alignment, size);
    return *memory != nullptr ? 0 : ENOMEM;
}

extern "C" void* aligned_alloc (size_t alignment, size_t size) noexcept
{
    countAllocation();
    return __libc_memalign (alignment, size);
}

extern "C" void free (void* memory) noexcept
{
    if (memory != nullptr)
        countAllocation();

    __libc_free (memory);
}

void* operator new (std::size_t size)
{
    if (auto* memory = malloc (size == 0 ? 1 : size))
        return memory;

    throw std::bad_alloc();
}

void* operator new[] (std::size_t size) { return operator new (size); }
void operator delete (void* memory) noexcept { free (memory); }
void operator delete[] (void* memory) noexcept { free (memory); }
void operator delete (void* memory, std::size_t) noexcept { free (memory); }
void operator delete[] (void* memory, std::size_t) noexcept { free (memory); }

extern "C" int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    if (countingThisThread)
        locks.fetch_add (1, std::memory_order_relaxed);

    return systemLock() (mutex);
}

namespace
{
struct Counts
{
    int heapCalls = 0;
    int locks = 0;
};

// Processes blocks of program material and counts the heap calls (allocations and releases)
// and the locks they make.
Counts countedBlocks (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& material, int& position, int numBlocks)
{
    juce::AudioBuffer<float> block (material.getNumChannels(), 512);
    juce::MidiBuffer midi;
    Counts counts;

    for (int n = 0; n < numBlocks; ++n)
    {
        for (int c = 0; c < block.getNumChannels(); ++c)
            block.copyFrom (c, 0, material, c, position, 512);

        position = (position + 512) % (material.getNumSamples() - 512);

        const auto allocationsBefore = allocations.load();
        const auto locksBefore = locks.load();
        countingThisThread = true;
        plugin.processBlock (block, midi);
        countingThisThread = false;
        counts.heapCalls += allocations.load() - allocationsBefore;
        counts.locks += locks.load() - locksBefore;
    }

    return counts;
}

class HostRealtime : public HostTest
{
};
}

TEST_P (HostRealtime, NeitherThePlugInNorItsWrapperAllocatesOrLocksWhileProcessing)
{
    const auto material = hostTestSignal (2, 48000, 48000.0);
    const auto restoredAt2x = renderReference (hostTestSignal (2, 4096, 48000.0), 48000.0,
                                               asRestoredBy (kind(), { "Tape Console", { "oversampling=2x" } }));
    ASSERT_TRUE (restoredAt2x.error.isEmpty()) << restoredAt2x.error;

    auto plugin = loadPlugin (kind());
    ASSERT_NE (plugin.instance, nullptr);
    const auto parameters = pluginParameters (kind(), *plugin.instance);
    ASSERT_EQ (parameters.size(), 12);

    plugin->setRateAndBufferSizeDetails (48000.0, 512);
    plugin->prepareToPlay (48000.0, 512);
    int position = 0;

    // The host's own side grows its buffers on a fresh instance's first blocks.
    countedBlocks (*plugin.instance, material, position, 4);

    // The wrappers take the processor's callback lock around every block, and a parameter
    // change from the host passes the framework's listener lock: uncontended, and no more on a
    // change of mode than on a change of any other setting.
    constexpr int blocks = 8;
    const auto steady = countedBlocks (*plugin.instance, material, position, blocks);
    EXPECT_EQ (steady.heapCalls, 0) << "steady blocks";

    parameters[3]->setValueNotifyingHost (0.5f);
    const auto otherChange = countedBlocks (*plugin.instance, material, position, blocks);
    EXPECT_EQ (otherChange.heapCalls, 0) << "change of warmth";

    for (const auto mode : { 1, 2, 0 })
    {
        parameters[11]->setValueNotifyingHost ((float) mode / 2.0f);
        const auto change = countedBlocks (*plugin.instance, material, position, blocks);
        EXPECT_EQ (change.heapCalls, 0) << "change to mode " << mode;
        EXPECT_EQ (change.locks, otherChange.locks) << "change to mode " << mode;
    }

    restoreProcessorState (kind(), *plugin.instance, restoredAt2x.state);
    const auto reload = countedBlocks (*plugin.instance, material, position, blocks);
    EXPECT_EQ (reload.heapCalls, 0) << "first blocks after a state reload at 2x";

    plugin->releaseResources();
}

// The counters see the plug-in's own calls: preparing it allocates.
TEST_P (HostRealtime, CountersSeeThePlugInsAllocations)
{
    auto plugin = loadPlugin (kind());
    ASSERT_NE (plugin.instance, nullptr);

    const auto before = allocations.load();
    countingThisThread = true;
    plugin->prepareToPlay (48000.0, 512);
    countingThisThread = false;

    EXPECT_GT (allocations.load(), before);
    plugin->releaseResources();
}

NORVANE_FOR_EACH_FORMAT (HostRealtime);
