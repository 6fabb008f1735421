#pragma once

#include <juce_graphics/juce_graphics.h>

// Pictures are written as PNG only, and named so.
juce::Result checkPngName (const juce::File& png);

// Written to a temporary file first, which replaces the target only once it is complete.
juce::Result writePng (const juce::Image& image, const juce::File& png);
