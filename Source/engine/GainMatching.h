#pragma once

#include <cstddef>
#include <vector>

// Automatic gain matching: scales the output so that its level follows the level of the
// signal that entered the chain, within +-12 dB. Both levels are RMS values of the channel
// mean over 4-second rings with running sums; the gain moves toward their ratio with a
// 2-second time constant. The sums and the gain are kept in double precision: float sums keep
// the rounding residue of a loud passage for good, and a float one-pole this slow stalls short
// of its target.
struct GainMatching
{
    std::vector<float> autoGainInputPowers;
    std::vector<float> autoGainOutputPowers;
    size_t autoGainWindowLength = 0;
    size_t autoGainIndex = 0;
    double autoGainInputSum = 0.0;
    double autoGainOutputSum = 0.0;
    double autoGainValue = 1.0;
    double autoGainCoeff = 0.0;
};

// Sizes the rings for four seconds at the host rate and restarts from unity gain.
void prepare (GainMatching& matching, double sampleRate);

// Empties the rings and returns to unity gain.
void clearState (GainMatching& matching) noexcept;

bool hasFiniteState (const GainMatching& matching) noexcept;

// Scales the block so its level follows the level of `reference`, the chain's input. The gain
// of each sample also goes to appliedGains, when given, for a path that must be scaled alike.
void applyGainMatching (GainMatching& matching, const float* const* reference, float* const* channels, int numChannels, int numSamples,
                        float* appliedGains = nullptr) noexcept;
