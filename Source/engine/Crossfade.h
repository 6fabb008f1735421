#pragma once

// A linear crossfade from the signal in place to another, position 0 the signal, 1 the other,
// moving one step per sample toward the side asked for. At either end it costs nothing or a
// copy. The bypass and the delta glide with it.
void crossfadeToward (float& position, float step, bool towardOther, float* const* channels, const float* const* other,
                      int numChannels, int numSamples) noexcept;
