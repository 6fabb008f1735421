#pragma once

#include <juce_graphics/juce_graphics.h>

// Pictures are written as PNG only, and named so.
juce::Result checkPngName (const juce::File& png);

// The name, and whether the picture's folder exists and takes files: checked before a picture
// is measured or painted, so that a wrong path is said at once.
juce::Result checkPngTarget (const juce::File& png);

// Written to a temporary file first, which replaces the target only once it is complete.
juce::Result writePng (const juce::Image& image, const juce::File& png);
