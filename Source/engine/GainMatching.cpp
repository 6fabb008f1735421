/*
 * Measures the RMS of the reference and of the output over a sliding window of squared channel
 * means, then moves a gain toward their ratio one sample at a time and applies it. Each running
 * sum drops the oldest square and adds the newest, so the work per sample stays constant whatever
 * the window length. prepare must run first, since it sizes the rings and sets the coefficient;
 * clearState returns to unity gain with empty rings.
 */
#include "GainMatching.h"
#include "../dsp/Biquad.h"

#include <algorithm>
#include <cmath>

void prepare (GainMatching& matching, double sampleRate)
{
    // 4000 ms of samples, which is 192000 at 48 kHz; the max keeps the window at least one sample
    // long.
    matching.autoGainWindowLength = std::max ((size_t) 1, (size_t) (sampleRate * 4000.0 * 0.001));
    matching.autoGainInputPowers.resize (matching.autoGainWindowLength);
    matching.autoGainOutputPowers.resize (matching.autoGainWindowLength);
    // A one-pole coefficient for a two-second time constant, exp(-1 / 96000) at 48 kHz.
    matching.autoGainCoeff = std::exp (-1.0 / (2.0 * sampleRate));
    clearState (matching);
}

void clearState (GainMatching& matching) noexcept
{
    std::fill (matching.autoGainInputPowers.begin(), matching.autoGainInputPowers.end(), 0.0f);
    std::fill (matching.autoGainOutputPowers.begin(), matching.autoGainOutputPowers.end(), 0.0f);
    matching.autoGainIndex = 0;
    matching.autoGainInputSum = 0.0;
    matching.autoGainOutputSum = 0.0;
    matching.autoGainValue = 1.0;
}

bool hasFiniteState (const GainMatching& matching) noexcept
{
    return allFinite (matching.autoGainInputSum, matching.autoGainOutputSum, matching.autoGainValue);
}

void applyGainMatching (GainMatching& matching, const float* const* reference, float* const* channels, int numChannels, int numSamples,
                        float* appliedGains) noexcept
{
    // Before prepare the rings are empty and could not be indexed, so the block passes through
    // untouched.
    if (matching.autoGainWindowLength == 0)
        return;

    constexpr double floor = 0.0001;
    // 10^0.6 is about 3.98, the amplitude ratio of +12 dB.
    const auto maxGain = std::pow (10.0, 0.6);
    auto& m = matching;

    for (int i = 0; i < numSamples; ++i)
    {
        float outSum = 0.0f, inSum = 0.0f;
        for (int c = 0; c < numChannels; ++c)
        {
            outSum += channels[c][i];
            inSum += reference[c][i];
        }

        // The channels are averaged before squaring, so channels at 0.5 and -0.5 give a mean of 0
        // and a power of 0.
        const auto outMean = outSum / (float) numChannels;
        const auto inMean = inSum / (float) numChannels;

        // The oldest square leaves each sum and the new one enters it at the same index. The max
        // with 0 below stops a tiny negative sum from reaching sqrt.
        m.autoGainInputSum -= m.autoGainInputPowers[m.autoGainIndex];
        m.autoGainOutputSum -= m.autoGainOutputPowers[m.autoGainIndex];
        m.autoGainInputPowers[m.autoGainIndex] = inMean * inMean;
        m.autoGainOutputPowers[m.autoGainIndex] = outMean * outMean;
        m.autoGainInputSum += m.autoGainInputPowers[m.autoGainIndex];
        m.autoGainOutputSum += m.autoGainOutputPowers[m.autoGainIndex];
        if (++m.autoGainIndex == m.autoGainWindowLength)
            m.autoGainIndex = 0;

        const auto window = (double) m.autoGainWindowLength;
        const auto rmsIn = std::sqrt (std::max (m.autoGainInputSum, 0.0) / window);
        const auto rmsOut = std::sqrt (std::max (m.autoGainOutputSum, 0.0) / window);
        // If either RMS is at or below 0.0001 the target is unity. Otherwise rmsIn 0.2 and rmsOut
        // 0.05 give a ratio of 4, clamped to about 3.98.
        const auto target = rmsIn > floor && rmsOut > floor ? std::clamp (rmsIn / rmsOut, 1.0 / maxGain, maxGain) : 1.0;

        m.autoGainValue = m.autoGainCoeff * m.autoGainValue + (1.0 - m.autoGainCoeff) * target;

        for (int c = 0; c < numChannels; ++c)
            channels[c][i] *= (float) m.autoGainValue;

        // Writing out each sample's gain lets another path be scaled by exactly the same curve
        // later.
        if (appliedGains != nullptr)
            appliedGains[i] = (float) m.autoGainValue;
    }
}
