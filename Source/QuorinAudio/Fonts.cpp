/*
 * Builds each named interface font from one of the two embedded typefaces, at a fixed height and
 * letter spacing. Every one goes through fromTypeface, so each carries its typeface directly.
 */
#include "Fonts.h"

#include "FontLoader.h"

namespace QuorinAudio::Fonts
{
juce::Font fromTypeface (const juce::Typeface::Ptr& typeface, float height, float extraKerning)
{
#if JUCE_MAJOR_VERSION >= 8
    juce::Font font { juce::FontOptions { typeface } };
#else
    juce::Font font { typeface };
#endif
    // The height is set first. The extra kerning factor is a proportion of the height, so 0.12 at
    // 12 px adds about 1.4 px between letters.
    font.setHeight (height);
    return font.withExtraKerningFactor (extraKerning);
}

juce::Font label() { return fromTypeface (FontLoader::getDMSansTypeface(), 12.0f, 0.12f); }
juce::Font labelLarge() { return fromTypeface (FontLoader::getDMSansTypeface(), 13.0f, 0.12f); }
juce::Font sectionTitle() { return fromTypeface (FontLoader::getDMSansTypeface(), 13.0f, 0.22f); }
juce::Font brand() { return fromTypeface (FontLoader::getDMSansTypeface(), 13.0f, 0.2f); }
juce::Font button() { return fromTypeface (FontLoader::getDMSansTypeface(), 13.0f, 0.06f); }
// version and title pass no kerning, so they take the default of 0.
juce::Font version() { return fromTypeface (FontLoader::getDMSansTypeface(), 12.0f); }
juce::Font value() { return fromTypeface (FontLoader::getDMSansTypeface(), 15.0f, -0.01f); }
juce::Font valueLarge() { return fromTypeface (FontLoader::getDMSansTypeface(), 17.0f, -0.01f); }
juce::Font title() { return fromTypeface (FontLoader::getInstrumentSansTypeface(), 30.0f); }
} // namespace QuorinAudio::Fonts
