#pragma once

#include <juce_graphics/juce_graphics.h>

// The two embedded typefaces, each parsed once per process on first use.
namespace QuorinAudio::FontLoader
{
juce::Typeface::Ptr getDMSansTypeface();
juce::Typeface::Ptr getInstrumentSansTypeface();
} // namespace QuorinAudio::FontLoader
