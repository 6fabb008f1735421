/*
 * Drives a gain from 0 to 1 on the processed output. fadeOut and fadeIn only set the direction and
 * an optional silent hold, and applySwitchFade moves the gain once per sample as it applies it.
 */
#include "SwitchFade.h"

#include <algorithm>

void prepare (SwitchFade& fade, double sampleRate) noexcept
{
    constexpr double fadeSeconds = 0.005;
    // At 48000 Hz the fade lasts 240 samples, so step is 1/240; the max keeps step at most 1 at
    // very low rates.
    fade.step = (float) (1.0 / std::max (1.0, fadeSeconds * sampleRate));
    fade.gain = 1.0f;
    fade.fadingOut = false;
    fade.silentFor = 0;
}

void fadeOut (SwitchFade& fade) noexcept
{
    fade.fadingOut = true;
}

bool isSilent (const SwitchFade& fade) noexcept
{
    return fade.fadingOut && fade.gain <= 0.0f;
}

void fadeIn (SwitchFade& fade, int afterSamples) noexcept
{
    // The hold is set only when turning back from a fade-out; a fade-in already under way keeps
    // its own.
    if (fade.fadingOut)
        fade.silentFor = afterSamples;
    fade.fadingOut = false;
}

void applySwitchFade (SwitchFade& fade, float* const* channels, int numChannels, int numSamples) noexcept
{
    if (! fade.fadingOut && fade.gain >= 1.0f)
        return;

    const auto step = fade.fadingOut ? -fade.step : fade.step;
    auto gain = fade.gain;

    for (int i = 0; i < numSamples; ++i)
    {
        // The hold counts down at the gain already reached, 0 after a finished fade-out, before
        // any step toward 1.
        if (fade.silentFor > 0)
            --fade.silentFor;
        else
            gain = std::clamp (gain + step, 0.0f, 1.0f);

        for (int c = 0; c < numChannels; ++c)
            channels[c][i] *= gain;
    }

    fade.gain = gain;
}
