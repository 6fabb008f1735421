/*
 * Paints a section frame: a faint vertical white wash, a one-pixel rounded border, and the
 * upper-cased title near the top in the accent colour.
 */
#include "SectionPanel.h"

#include "Colors.h"
#include "Fonts.h"

namespace QuorinAudio
{
SectionPanel::SectionPanel (const juce::String& sectionTitle, juce::Colour sectionAccent)
    : title (sectionTitle), accent (sectionAccent)
{
    setInterceptsMouseClicks (false, false);
}

SectionPanel::~SectionPanel() = default;

void SectionPanel::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.setGradientFill (juce::ColourGradient (juce::Colour (0x04ffffffu), 0.0f, 0.0f, juce::Colour (0x01ffffffu), 0.0f, h, false));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 8.0f);

    g.setColour (Colors::borderSection);
    // The half-pixel inset puts the 1-pixel stroke on whole pixels. jmax stops the size going
    // negative on a panel under 1 pixel wide or high.
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), 8.0f, 1.0f);

    g.setColour (accent.withAlpha ((juce::uint8) 0x8c));
    g.setFont (Fonts::sectionTitle());
    // The title box is 24 px tall from y = 10; text too wide for the panel is shortened with an
    // ellipsis.
    g.drawText (title.toUpperCase(), juce::Rectangle<float> (0.0f, 10.0f, w, 24.0f), juce::Justification::centredTop, true);
}
} // namespace QuorinAudio
