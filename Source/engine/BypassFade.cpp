/*
 * Keeps a ring of the raw host input so that bypass can play it back delayed by delaySamples, and
 * fades between that and the processed block through crossfadeToward. storeInput has to run on
 * each block before the chain overwrites the channels, and applyBypass after, because the delayed
 * read ends at the span that was just pushed.
 */
#include "BypassFade.h"
#include "Crossfade.h"
#include "DelayRing.h"

namespace
{
constexpr double fadeSeconds = 0.01;
}

void prepare (BypassFade& fade, int numChannels, int blockSize, int longestDelay, double sampleRate)
{
    // The ring holds a whole block plus the longest delay plus one sample, so the span read
    // delaySamples late is still there after the block is pushed.
    fade.inputRing.setSize (numChannels, blockSize + longestDelay + 1);
    fade.inputRing.clear();
    fade.delayedInput.setSize (numChannels, blockSize);
    fade.writePos = 0;
    fade.position = 0.0f;
    // At 48 kHz the fade lasts 480 samples, a step of 1/480; the jmax keeps the step at most 1 for
    // rates under 100 Hz.
    fade.step = (float) (1.0 / juce::jmax (1.0, fadeSeconds * sampleRate));
}

void startAt (BypassFade& fade, bool bypassed) noexcept
{
    fade.position = bypassed ? 1.0f : 0.0f;
}

void storeInput (BypassFade& fade, const float* const* channels, int numChannels, int numSamples) noexcept
{
    pushToRing (fade.inputRing, fade.writePos, channels, numChannels, numSamples);
}

void applyBypass (BypassFade& fade, bool bypassed, float* const* channels, int numChannels, int numSamples) noexcept
{
    // Fully processed and not heading to bypass, there is nothing to blend; the ring keeps being
    // fed by storeInput, so a later bypass finds current input.
    if (! bypassed && fade.position <= 0.0f)
        return;

    auto* const* delayed = fade.delayedInput.getArrayOfWritePointers();
    readDelayedFromRing (fade.inputRing, fade.writePos, fade.delaySamples, delayed, numChannels, numSamples);

    crossfadeToward (fade.position, fade.step, bypassed, channels, delayed, numChannels, numSamples);
}
