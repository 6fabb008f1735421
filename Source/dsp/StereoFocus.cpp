/*
 * Narrows or widens a stereo pair by scaling its mid and side parts, and when narrowing also
 * blends the bass below a one-pole split toward mono. updateControls turns the focus percent into
 * the mid gain, side gain and bass fold share that applyStereoFocus reads, and prepare sets the
 * split coefficient for the rate. Both channels are processed in place, one sample at a time.
 */
#include "StereoFocus.h"

#include "Biquad.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr float bassFoldThreshold = 0.001f;

    void applyWithBassFold (StereoFocus& stage, float* left, float* right, int numSamples) noexcept
    {
        const float fold = stage.bassMono;

        for (int i = 0; i < numSamples; ++i)
        {
            const float inL = left[i];
            const float inR = right[i];

            OnePole::cutoffStep (stage.bassState[0], inL, stage.bassCoeff);
            OnePole::cutoffStep (stage.bassState[1], inR, stage.bassCoeff);
            const float lowL = stage.bassState[0];
            const float lowR = stage.bassState[1];
            // The high part is the input less the low-pass output, so low and high sum back to the
            // input.
            const float highL = inL - lowL;
            const float highR = inR - lowR;

            const float mid = (highL + highR) * 0.5f * stage.midGain;
            const float side = (highL - highR) * 0.5f * stage.sideGain;

            const float monoBass = (lowL + lowR) * 0.5f;
            // Fold 0 keeps each channel's own bass and fold 1 gives both the channel average;
            // updateControls reaches at most 0.4.
            const float foldedL = lowL * (1.0f - fold) + fold * monoBass;
            const float foldedR = lowR * (1.0f - fold) + fold * monoBass;

            left[i] = foldedL + mid + side;
            right[i] = foldedR + mid - side;
        }
    }

    void applyMidSide (const StereoFocus& stage, float* left, float* right, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const float inL = left[i];
            const float inR = right[i];
            const float mid = (inL + inR) * 0.5f * stage.midGain;
            const float side = (inL - inR) * 0.5f * stage.sideGain;
            // With both gains at 1, mid + side gives back inL and mid - side gives back inR.
            left[i] = mid + side;
            right[i] = mid - side;
        }
    }
}

void prepare (StereoFocus& stage, double moduleRate)
{
    stage.sampleRate = moduleRate;
    stage.bassCoeff = OnePole::cutoffCoeff (180.0f, (float) moduleRate);
    clearState (stage);
}

void clearState (StereoFocus& stage) noexcept
{
    stage.bassState.fill (0.0f);
}

bool hasFiniteState (const StereoFocus& stage) noexcept
{
    return isFinite (stage.bassState);
}

void updateControls (StereoFocus& stage, float stereoFocusPercent) noexcept
{
    const float f = std::clamp (stereoFocusPercent / 100.0f, -1.0f, 1.0f);
    stage.focus = f;

    // At -100 %, f = -1 gives side gain 0.4, mid gain 1.08 and fold 0.4; at +100 %, side gain 1.4
    // and mid gain 0.96 with no fold.
    if (f < 0.0f)
    {
        stage.sideGain = 1.0f + 0.6f * f;
        stage.midGain = 1.0f + 0.08f * std::abs (f);
        stage.bassMono = 0.4f * std::abs (f);
    }
    else
    {
        stage.sideGain = 1.0f + 0.4f * f;
        stage.midGain = 1.0f - 0.04f * f;
        stage.bassMono = 0.0f;
    }
}

void applyStereoFocus (StereoFocus& stage, float* left, float* right, int numSamples) noexcept
{
    // The fold path runs only when the focus is below about -0.25 %, where 0.4 |f| exceeds 0.001.
    if (stage.bassMono > bassFoldThreshold)
        applyWithBassFold (stage, left, right, numSamples);
    else
        applyMidSide (stage, left, right, numSamples);
}
