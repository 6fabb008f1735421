#pragma once

// A change the chain can only make from rest, made without a click: the saturation, whose
// choice changes the latency. The processed output fades out over a few milliseconds in the old
// setting, the chain starts again from rest in the new one, and the output fades back in once
// the new setting's signal has come through the latency.
struct SwitchFade
{
    float gain = 1.0f; // on the processed output
    float step = 0.0f; // per sample, along the fade
    bool fadingOut = false;
    int silentFor = 0; // samples to stay silent before fading in
};

// Five milliseconds each way at this rate; starts at full gain.
void prepare (SwitchFade& fade, double sampleRate) noexcept;

// Fades out from where it is, unless it already does.
void fadeOut (SwitchFade& fade) noexcept;

// Whether the output has faded out, so that the chain may start again from rest.
bool isSilent (const SwitchFade& fade) noexcept;

// Fades back in from where it is, after staying silent for the given number of samples.
void fadeIn (SwitchFade& fade, int afterSamples = 0) noexcept;

// Moves the gain toward its end, one step per sample, and applies it. At full gain it costs
// nothing.
void applySwitchFade (SwitchFade& fade, float* const* channels, int numChannels, int numSamples) noexcept;
