#pragma once

#include <juce_graphics/juce_graphics.h>

// The interface's named fonts. Each one carries its typeface itself: a font that only
// names a family is resolved through the default look-and-feel and ends up in a system
// font, so never rebuild these by name or restyle them (withStyle, setBold).
namespace QuorinAudio::Fonts
{
juce::Font label();
juce::Font labelLarge();
juce::Font sectionTitle();
juce::Font brand();
juce::Font button();
juce::Font version();
juce::Font value();
juce::Font valueLarge();
juce::Font title();

// A font drawn with exactly this typeface, for the few places that need a size of their own.
juce::Font fromTypeface (const juce::Typeface::Ptr& typeface, float height, float extraKerning = 0.0f);
} // namespace QuorinAudio::Fonts
