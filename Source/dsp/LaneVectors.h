#pragma once

// Every stage that runs several signals side by side, one per lane of a vector register, is
// written in the vector extensions of GCC and Clang: the vector types below and the builtins
// that shuffle and convert them (__builtin_shufflevector, __builtin_convertvector; GCC 9 or
// later). That covers GCC on Linux and in MinGW-w64, Clang, Apple clang and clang-cl. MSVC has
// no such extensions.
#if ! defined (__GNUC__) && ! defined (__clang__)
 #error "the lane code needs GCC or Clang vector extensions (GCC, MinGW-w64, Clang, Apple clang, clang-cl)"
#endif

namespace LaneVectors
{
    using Float1 = float __attribute__ ((vector_size (4)));
    using Float2 = float __attribute__ ((vector_size (8)));
    using Float4 = float __attribute__ ((vector_size (16)));
    using Float8 = float __attribute__ ((vector_size (32)));

    using Double1 = double __attribute__ ((vector_size (8)));
    using Double2 = double __attribute__ ((vector_size (16)));
    using Double4 = double __attribute__ ((vector_size (32)));

    using Int4 = int __attribute__ ((vector_size (16)));
    using UInt64x4 = unsigned long long __attribute__ ((vector_size (32)));
}
