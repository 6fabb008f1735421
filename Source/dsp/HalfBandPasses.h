#pragma once

#include "FilterLanes.h"

#include <array>
#include <type_traits>

// One stage of resampling by two: a polyphase half-band lowpass made of two paths of
// first-order allpass sections, with the passes that run it up and down. A stage's two paths
// for both channels run as the four lanes of one vector, so that their independent recursions
// advance together, and the sections' states stay in registers for the whole pass.
struct HalfBandFilter
{
    static constexpr int maxSections = 8;
    static constexpr int maxChannels = 2;

    // The direct path's sections first, then the delayed path's (one fewer, or as many).
    std::array<float, maxSections> coefficients {};
    int numSections = 0;
    std::array<std::array<float, maxSections>, maxChannels> states {};
};

struct HalfBandStage
{
    HalfBandFilter up, down;
    std::array<float, HalfBandFilter::maxChannels> heldDelayedOutput {}; // the down filter's delayed path
};

namespace HalfBandPasses
{
constexpr auto maxSections = HalfBandFilter::maxSections;
constexpr auto maxChannels = HalfBandFilter::maxChannels;

// Where a pass reads or writes: channel c's frame i is at channel[c][i * step].
struct Frames
{
    std::array<float*, maxChannels> channel {};
    int step = 1;
};

inline Frames planar (float* const* channels, int numChannels) noexcept
{
    Frames frames;
    for (int c = 0; c < numChannels; ++c)
        frames.channel[(size_t) c] = channels[c];
    return frames;
}

inline Frames interleaved (float* samples, int numChannels) noexcept
{
    Frames frames;
    frames.step = numChannels;
    for (int c = 0; c < numChannels; ++c)
        frames.channel[(size_t) c] = samples + c;
    return frames;
}

// A stage's two paths for both channels side by side in one vector, so that all four
// recursions advance together: lanes 0 and 1 run the direct path of channels 0 and 1, lanes 2
// and 3 the delayed path. Each lane does exactly the arithmetic of JUCE's scalar loop. With one
// channel, lanes 1 and 3 idle at zero. (An 8-byte vector per path would cost a round trip
// through a general register after each operation: GCC clears its upper half that way.)
using Lanes = FilterLanes::Four;

constexpr size_t delayedLane = 2;

inline Lanes directOnly (Lanes updated, Lanes unchanged) noexcept
{
    return __builtin_shufflevector (updated, unchanged, 0, 1, 6, 7);
}

inline Lanes delayedInDirectLanes (Lanes x) noexcept
{
    return __builtin_shufflevector (x, x, 2, 3, 0, 1);
}

inline Lanes allpass (Lanes alpha, Lanes input, Lanes& state) noexcept
{
    const Lanes output = alpha * input + state;
    state = input - alpha * output;
    return output;
}

// Frame i of each channel into the direct lanes (and frame i + delayedOffset into the delayed
// ones), and back.
template <int numChannels>
inline Lanes read (const Frames& frames, int i, int delayedOffset) noexcept
{
    Lanes x {};
    for (size_t c = 0; c < numChannels; ++c)
    {
        x[c] = frames.channel[c][i * frames.step];
        x[delayedLane + c] = frames.channel[c][(i + delayedOffset) * frames.step];
    }
    return x;
}

template <int numChannels>
inline void write (const Frames& frames, int i, Lanes x, size_t firstLane) noexcept
{
    for (size_t c = 0; c < numChannels; ++c)
        frames.channel[c][i * frames.step] = x[firstLane + c];
}

// A filter's sections as numDirect slots of four lanes, the delayed path one slot short when
// the direct path has a section more; their states in locals for a block. The states go back,
// snapped to zero when tiny as JUCE does after each block, when the object goes.
template <int numChannels, int numSections>
struct RunningPaths
{
    static constexpr int numDirect = numSections - numSections / 2;
    static constexpr int numDelayed = numSections / 2;

    explicit RunningPaths (HalfBandFilter& f) noexcept : filter (f)
    {
        for (int n = 0; n < numDirect; ++n)
        {
            for (size_t c = 0; c < numChannels; ++c)
            {
                alpha[n][c] = filter.coefficients[(size_t) n];
                state[n][c] = filter.states[c][(size_t) n];

                if (n < numDelayed)
                {
                    alpha[n][delayedLane + c] = filter.coefficients[(size_t) (numDirect + n)];
                    state[n][delayedLane + c] = filter.states[c][(size_t) (numDirect + n)];
                }
            }
        }
    }

    ~RunningPaths()
    {
        for (int n = 0; n < numDirect; ++n)
        {
            for (size_t c = 0; c < numChannels; ++c)
            {
                keep (state[n][c], filter.states[c][(size_t) n]);

                if (n < numDelayed)
                    keep (state[n][delayedLane + c], filter.states[c][(size_t) (numDirect + n)]);
            }
        }
    }

    RunningPaths (const RunningPaths&) = delete;
    RunningPaths& operator= (const RunningPaths&) = delete;

    // Tiny states become zero, as JUCE's filters make them after each block, so that silence
    // never runs on in denormals.
    static void keep (float running, float& kept) noexcept
    {
        kept = running;
        if (! (kept < -1.0e-8f || kept > 1.0e-8f))
            kept = 0.0f;
    }

    // Both paths' sections on lanes holding both paths' inputs; gives both paths' outputs.
    inline Lanes run (Lanes x) noexcept
    {
        for (int n = 0; n < numDirect; ++n)
        {
            const auto output = allpass (alpha[n], x, state[n]);
            x = n < numDelayed ? output : directOnly (output, x);
        }

        return x;
    }

    HalfBandFilter& filter;
    Lanes alpha[(size_t) numDirect] {};
    Lanes state[(size_t) numDirect] {};
};

// Each input frame becomes two: the direct path's output, then the delayed path's.
// Each pass is a function of its own: inlined together, GCC spilled some passes' states to the
// stack, which lengthened their recursions by a store and a load.
template <int numChannels, int numSections>
[[gnu::noinline]] void upPass (HalfBandStage& stage, const Frames& in, const Frames& out, int numFrames) noexcept
{
    RunningPaths<numChannels, numSections> paths (stage.up);

    for (int i = 0; i < numFrames; ++i)
    {
        const auto y = paths.run (read<numChannels> (in, i, 0));
        write<numChannels> (out, 2 * i, y, 0);
        write<numChannels> (out, 2 * i + 1, y, delayedLane);
    }
}

// Every two input frames become one: the mean of the direct path's output and the delayed
// path's from the frame before.
template <int numChannels, int numSections>
[[gnu::noinline]] void downPass (HalfBandStage& stage, const Frames& in, const Frames& out, int numFrames) noexcept
{
    RunningPaths<numChannels, numSections> paths (stage.down);

    Lanes held {};
    for (size_t c = 0; c < numChannels; ++c)
        held[c] = stage.heldDelayedOutput[c];

    for (int i = 0; i < numFrames; ++i)
    {
        const auto y = paths.run (read<numChannels> (in, 2 * i, 1));
        write<numChannels> (out, i, (held + y) * 0.5f, 0);
        held = delayedInDirectLanes (y);
    }

    for (size_t c = 0; c < numChannels; ++c)
        stage.heldDelayedOutput[c] = held[c];
}

// Calls pass with the channel and section counts as compile-time constants, so that the
// sections unroll and their states live in registers.
template <int numChannels, int count = maxSections, typename Pass>
void withSections (int numSections, Pass&& pass) noexcept
{
    if constexpr (count > 1)
    {
        if (numSections < count)
            return withSections<numChannels, count - 1> (numSections, pass);
    }

    pass (std::integral_constant<int, numChannels> {}, std::integral_constant<int, count> {});
}

template <typename Pass>
void withCounts (int numChannels, int numSections, Pass&& pass) noexcept
{
    if (numChannels >= 2)
        withSections<2> (numSections, pass);
    else
        withSections<1> (numSections, pass);
}

}
