/*
 * Follows the level of each block on the audio thread and publishes it for the editor through
 * relaxed atomics. prepare turns the ballistics into per-sample logarithms for a sample rate.
 * measureBlock takes each channel's peak and sum of squares in one vector pass, advances the peak,
 * held peak and mean square kept in LevelMeter, and stores the results in LevelReadings.
 * readMeters copies the published values into a MeterSnapshot; each load is separate, so one
 * snapshot may mix two blocks.
 */
#include "Metering.h"
#include "GainMatching.h"
#include "../dsp/CohesionEngine.h"
#include "../dsp/LaneVectors.h"
#include "../dsp/WarmthCompressor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>

namespace
{
// At 48000 Hz the hold lasts 72000 samples and the peak falls 24 dB each second, about 0.26 dB per
// 512-sample block.
constexpr double peakHoldSeconds = 1.5;
constexpr double peakReleaseDbPerSecond = 24.0;
constexpr double rmsTimeConstantSeconds = 0.3;

void publish (std::atomic<float>& target, float value) noexcept
{
    target.store (value, std::memory_order_relaxed);
}

float read (const std::atomic<float>& source) noexcept
{
    return source.load (std::memory_order_relaxed);
}

MeterSnapshot::Levels readLevels (const LevelReadings& readings) noexcept
{
    MeterSnapshot::Levels levels;
    for (size_t c = 0; c < 2; ++c)
    {
        levels.peak[c] = read (readings.peak[c]);
        levels.heldPeak[c] = read (readings.heldPeak[c]);
        levels.rms[c] = read (readings.rms[c]);
    }
    levels.numChannels = readings.numChannels.load (std::memory_order_relaxed);
    levels.clipped = readings.clipped.load (std::memory_order_relaxed);
    return levels;
}

struct BlockLevel
{
    float peak = 0.0f;
    float sumOfSquares = 0.0f;
};

using Lanes = LaneVectors::Float4;
using LaneMask = LaneVectors::Int4;
constexpr int laneCount = 4;

Lanes lanewiseMax (Lanes a, Lanes b) noexcept
{
    // Takes a where the comparison marks it greater and b elsewhere, by masking bits rather than
    // branching; where b is NaN the comparison fails, so the NaN is taken.
    const LaneMask aIsGreater = a > b;
    return (Lanes) (((LaneMask) a & aIsGreater) | ((LaneMask) b & ~aIsGreater));
}

// The peak comes from the largest square, so the one product per sample serves both. The
// samples run in vector registers of independent sums, several at once: a single running sum
// would have to be added in sample order, each addition waiting for the one before.
BlockLevel peakAndSumOfSquares (const float* samples, int numSamples) noexcept
{
    // The loop takes sixteen samples per pass, four per register; of 100 samples it takes 96 and
    // the scalar tail the last 4.
    constexpr int registers = 4, step = registers * laneCount;
    std::array<Lanes, registers> largestSquares {}, sums {};
    int i = 0;

    for (; i + step <= numSamples; i += step)
        for (size_t r = 0; r < (size_t) registers; ++r)
        {
            Lanes x;
            std::memcpy (&x, samples + i + (int) r * laneCount, sizeof (x));
            const auto squares = x * x;
            largestSquares[r] = lanewiseMax (largestSquares[r], squares);
            sums[r] += squares;
        }

    // The sixteen partial sums are added in another order than sample order, so the total may
    // differ from a plain loop's in the last bits.
    float largestSquare = 0.0f, sumOfSquares = 0.0f;
    for (size_t r = 0; r < (size_t) registers; ++r)
        for (size_t k = 0; k < (size_t) laneCount; ++k)
        {
            largestSquare = std::max (largestSquare, largestSquares[r][k]);
            sumOfSquares += sums[r][k];
        }

    for (; i < numSamples; ++i)
    {
        const auto square = samples[i] * samples[i];
        largestSquare = std::max (largestSquare, square);
        sumOfSquares += square;
    }

    return { std::sqrt (largestSquare), sumOfSquares };
}

// The peak falls at a steady rate in dB; the held peak waits before it follows.
void followPeak (LevelMeter& meter, size_t c, float blockPeak, float release, int numSamples) noexcept
{
    // The peak either rises to the block's at once or decays by the block's release factor,
    // whichever is higher.
    meter.peak[c] = std::max (blockPeak, meter.peak[c] * release);

    if (blockPeak >= meter.heldPeak[c])
    {
        meter.heldPeak[c] = blockPeak;
        meter.holdSamplesLeft[c] = meter.holdSamples;
    }
    else if (meter.holdSamplesLeft[c] > 0)
    {
        // The counter goes down by whole blocks, so it may go below zero; release starts with the
        // block after it reaches zero or below.
        meter.holdSamplesLeft[c] -= numSamples;
    }
    else
    {
        // The held peak falls at the same rate but never below the running peak.
        meter.heldPeak[c] = std::max (meter.peak[c], meter.heldPeak[c] * release);
    }
}
} // namespace

bool operator== (const MeterSnapshot::Levels& a, const MeterSnapshot::Levels& b) noexcept
{
    return std::tie (a.peak, a.heldPeak, a.rms, a.numChannels, a.clipped)
           == std::tie (b.peak, b.heldPeak, b.rms, b.numChannels, b.clipped);
}

bool operator== (const MeterSnapshot& a, const MeterSnapshot& b) noexcept
{
    return a.input == b.input && a.output == b.output
           && std::tie (a.warmthGain, a.cohesionGain, a.gainMatchingGain, a.gainMatchingOn)
                  == std::tie (b.warmthGain, b.cohesionGain, b.gainMatchingGain, b.gainMatchingOn);
}

MeterSnapshot readMeters (const MeterValues& values) noexcept
{
    MeterSnapshot snapshot;
    snapshot.input = readLevels (values.input);
    snapshot.output = readLevels (values.output);
    snapshot.warmthGain = read (values.warmthGain);
    snapshot.cohesionGain = read (values.cohesionGain);
    snapshot.gainMatchingGain = read (values.gainMatchingGain);
    snapshot.gainMatchingOn = values.gainMatchingOn.load (std::memory_order_relaxed);
    return snapshot;
}

// clipped is mutable, so a reader holding the readings as const can still clear it.
void acknowledgeClip (const LevelReadings& readings) noexcept
{
    readings.clipped.store (false, std::memory_order_relaxed);
}

void prepare (LevelMeter& meter, double sampleRate) noexcept
{
    // Assigning a fresh LevelMeter empties the peaks, averages and hold counters before the
    // ballistics are set.
    meter = LevelMeter {};
    meter.holdSamples = (int) (peakHoldSeconds * sampleRate);
    meter.releasePerSample = (float) (-peakReleaseDbPerSecond / sampleRate * std::log (10.0) / 20.0);
    // At 48000 Hz this is about -6.94e-5 per sample, so a 512-sample block keeps about 96.5% of
    // the previous mean square.
    meter.rmsSmoothingPerSample = (float) (-1.0 / (rmsTimeConstantSeconds * sampleRate));
}

void measureBlock (LevelMeter& meter, LevelReadings& readings, const float* const* channels, int numChannels,
                   int numSamples) noexcept
{
    // Each per-sample factor is raised to the block length as the exponential of its logarithm
    // times numSamples, so the ballistics do not depend on block size.
    const auto release = std::exp (meter.releasePerSample * (float) numSamples);
    const auto keep = std::exp (meter.rmsSmoothingPerSample * (float) numSamples);

    for (size_t c = 0; c < (size_t) numChannels; ++c)
    {
        const auto [blockPeak, sumOfSquares] = peakAndSumOfSquares (channels[c], numSamples);

        // The non-finite test is on the sum, not the peak: std::max keeps its first argument when
        // the other is NaN, so a NaN can vanish from the peak but never from the sum.
        if (blockPeak >= 1.0f || ! std::isfinite (sumOfSquares))
            readings.clipped.store (true, std::memory_order_relaxed);

        // A non-finite block would stay in the readings for good: it only lights the clip mark.
        if (! std::isfinite (sumOfSquares))
            continue;

        followPeak (meter, c, blockPeak, release, numSamples);
        // The block's mean square enters the running average with weight 1 - keep.
        meter.meanSquare[c] = keep * meter.meanSquare[c] + (1.0f - keep) * sumOfSquares / (float) numSamples;

        publish (readings.peak[c], meter.peak[c]);
        publish (readings.heldPeak[c], meter.heldPeak[c]);
        publish (readings.rms[c], std::sqrt (meter.meanSquare[c]));
    }

    readings.numChannels.store (numChannels, std::memory_order_relaxed);
}

void publishStageGains (MeterValues& values, const WarmthCompressor& warmth, const CohesionEngine& cohesion,
                        const GainMatching& matching, bool gainMatchingOn) noexcept
{
    // A reduction meter: where the stage makes the signal louder, it reduces nothing.
    publish (values.warmthGain, std::min (1.0f, audibleGain (warmth)));
    publish (values.cohesionGain, std::min ({ cohesion.lowBandGain, cohesion.midBandGain, cohesion.highBandGain }));
    publish (values.gainMatchingGain, (float) matching.autoGainValue);
    values.gainMatchingOn.store (gainMatchingOn, std::memory_order_relaxed);
}

void publishSilence (MeterValues& values) noexcept
{
    // Only levels and gains are zeroed; each clipped flag and numChannels keep their values.
    for (auto* readings : { &values.input, &values.output })
        for (size_t c = 0; c < 2; ++c)
        {
            publish (readings->peak[c], 0.0f);
            publish (readings->heldPeak[c], 0.0f);
            publish (readings->rms[c], 0.0f);
        }

    publish (values.warmthGain, 1.0f);
    publish (values.cohesionGain, 1.0f);
    publish (values.gainMatchingGain, 1.0f);
}
