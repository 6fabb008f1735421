/*
 * Paints undo and redo as the look-and-feel's button background under a filled curved arrow whose
 * colour shows whether the button is enabled.
 */
#include "HistoryButton.h"

#include "QuorinAudio/Colors.h"

namespace
{
// A half turn over the top with the head at its left end; mirrored for redo.
juce::Path curvedArrow (juce::Rectangle<float> area, bool forward)
{
    const auto centre = area.getCentre().translated (0.0f, 1.5f);
    const auto radius = area.getWidth() * 0.3f;

    juce::Path arrow;
    // Arc angles run clockwise from twelve o'clock, so this starts just below nine o'clock and
    // ends at three, over the top; the head at its left end points down.
    arrow.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, -juce::MathConstants<float>::halfPi * 1.1f,
                         juce::MathConstants<float>::halfPi, true);

    const auto tip = juce::Point<float> (centre.x - radius * 1.05f, centre.y + 1.5f);
    juce::Path head;
    head.addTriangle (tip.x - 3.0f, tip.y - 2.5f, tip.x + 3.0f, tip.y - 2.5f, tip.x, tip.y + 1.5f);

    juce::Path shape;
    // The arc becomes an outline 1.4 px wide, so that stroke and head fill together as one path.
    juce::PathStrokeType (1.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded).createStrokedPath (shape, arrow);
    shape.addPath (head);

    if (forward)
        shape.applyTransform (juce::AffineTransform::scale (-1.0f, 1.0f, centre.x, centre.y));

    return shape;
}
}

HistoryButton::HistoryButton (Direction d, const juce::String& tooltip)
    : direction (d)
{
    setColour (juce::TextButton::buttonColourId, QuorinAudio::Colors::bgShellMid);
    setTooltip (tooltip);
}

void HistoryButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // Hover and press reach the background only while enabled, so a disabled button keeps its
    // resting look.
    getLookAndFeel().drawButtonBackground (g, *this, findColour (juce::TextButton::buttonColourId), highlighted && isEnabled(),
                                           down && isEnabled());
    g.setColour (isEnabled() ? QuorinAudio::Colors::textLabel : QuorinAudio::Colors::textMuted.withAlpha (0.5f));
    g.fillPath (curvedArrow (getLocalBounds().toFloat(), direction == Direction::forward));
}
