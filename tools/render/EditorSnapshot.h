#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Paints a processor's editor in-process, with no window and no display, and writes the
// picture as a PNG file at the size of the editor's window (its layout times its zoom).
juce::Result writeEditorSnapshot (juce::AudioProcessor& processor, const juce::File& png);
