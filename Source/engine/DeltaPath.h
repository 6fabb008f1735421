#pragma once

#include "dsp/DcBlocker.h"
#include "HalfBandOversampler.h"
#include "OnePoleSmoother.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

// Listening to what the processed path adds. Where the mix meets the processed and the aligned
// dry signal (under oversampling, at the oversampled rate), their difference takes its own copy
// of everything after the mix: the down-sampling filter, the gain matching's gains, the DC
// blocker and the output gain. All of that is linear, so the delta plus the dry signal taken the
// same way is the normal output, to the rounding, at every rate and mix. The path runs all the
// time, so that its filters are settled whenever the user switches to it; the output glides
// between the normal signal and the delta in 10 ms.
struct DeltaPath
{
    HalfBandOversampler down2x, down4x;   // designed as the chain's own
    DcBlocker dcBlocker;
    juce::AudioBuffer<float> block;       // the delta of the piece in work, at the host rate
    std::vector<float> gainMatchingGains; // the gain matching's gain at each sample of the piece
    float position = 0.0f;                // 0 the normal output, 1 the delta
    float step = 0.0f;                    // per sample, along the glide
};

// Sizes everything for pieces of up to blockSize host samples and starts at the normal output.
void prepare (DeltaPath& delta, int numChannels, int blockSize, double sampleRate);

// Starts the down-sampling filters from rest, as a mode change does for the chain's own.
void clearResampling (DeltaPath& delta) noexcept;

bool hasFiniteState (const DeltaPath& delta) noexcept;
void clearState (DeltaPath& delta) noexcept;

// Starts listening to the delta, or not, without a glide, as the first block after preparation does.
void startAt (DeltaPath& delta, bool listening) noexcept;

// Takes the difference of the mixed and the aligned dry piece, numSamples host samples long,
// given at the oversampled rate of `factor` (1, 2 or 4) and down-sampled to the host rate.
void takeDifference (DeltaPath& delta, const float* const* mixed, const float* const* alignedDry, int numChannels, int numSamples,
                     int factor) noexcept;

// The steps after the mix, as the chain's own output takes them: the gain matching's gains
// (when it runs), the DC blocker and the output gain (a copy of the output's smoother, as it was
// before the output took its gain).
void scaleByGainMatching (DeltaPath& delta, int numChannels, int numSamples) noexcept;
void blockDc (DeltaPath& delta, int numChannels, int numSamples) noexcept;
void applyOutputGain (DeltaPath& delta, OnePoleSmoother outputGainBeforeTheOutput, int numChannels, int numSamples) noexcept;

// Moves toward the delta or the normal output and blends the output piece with the delta.
void listen (DeltaPath& delta, bool listening, float* const* channels, int numChannels, int numSamples) noexcept;
