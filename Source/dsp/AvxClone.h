#pragma once

// Stages whose double-precision sections run side by side in four-lane vectors are built twice:
// for the baseline x86-64 processor, where a four-lane operation takes two instructions, and
// for processors with AVX, where it takes one; the loader picks the one that runs. AVX brings no
// fused multiply-add, so both give the same samples to the bit. Everything the function calls
// is inlined into it, so the whole of its work gets the wider instructions. Clang (the
// sanitizer and fuzzer builds here) cannot inline everything into a function it builds twice,
// so it builds the baseline only.
#if defined (__x86_64__) && defined (__ELF__) && ! defined (__clang__)
 #define NORVANE_WITH_AVX_CLONE __attribute__ ((target_clones ("default", "avx"), flatten))
#else
 #define NORVANE_WITH_AVX_CLONE
#endif
