#pragma once

#include <algorithm>

// Stages that split their per-sample loop into passes go through a block in short runs, so that
// what one pass hands to the next fits in small arrays on the stack.
namespace SampleRuns
{
inline constexpr int maxLength = 64;

// Calls run (start, length) for consecutive runs of at most maxLength samples covering numSamples.
template <typename Run>
void forEach (int numSamples, Run&& run)
{
    for (int start = 0; start < numSamples; start += maxLength)
        run (start, std::min (maxLength, numSamples - start));
}
} // namespace SampleRuns
