#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Paints a processor's editor in-process, with no window and no display, and writes the
// picture as a PNG file at the size of the editor's window (its layout times its zoom). With a
// parameter ID, the knob of that parameter shows its readout, as while the user presses it.
juce::Result writeEditorSnapshot (juce::AudioProcessor& processor, const juce::File& png,
                                  const juce::String& readoutParameterId = {});

// Plays the start of the demo phrase through the processor and leaves it prepared, as a host
// that is playing does, so that a snapshot taken next shows its meters at work.
void playDemoPhraseForMeters (juce::AudioProcessor& processor);
