/*
 * Draws the header's settings gear as one filled path and calls onClick on the press. The outline
 * is rebuilt on every paint from the smaller side, so the gear stays round and centred in any
 * bounds, and the hover handlers only repaint so that paint can pick its colour from isMouseOver.
 */
#include "GearButton.h"

#include "QuorinAudio/Colors.h"

namespace
{
constexpr int numTeeth = 8;
constexpr float toothHalfWidth = 0.21991149f; // 12.6 degrees
constexpr int segmentsPerArc = 4;

// Angles here are screen angles: 0 points right, positive turns clockwise.
juce::Point<float> polar (juce::Point<float> centre, float radius, float angle)
{
    return { centre.x + radius * std::cos (angle), centre.y + radius * std::sin (angle) };
}

// Approximates the arc with straight lines from the path's current point, which must already sit
// at fromAngle; across a 25.2 degree tooth each of the four steps turns 6.3 degrees.
void addArcAsSegments (juce::Path& path, juce::Point<float> centre, float radius, float fromAngle, float toAngle)
{
    for (int i = 1; i <= segmentsPerArc; ++i)
        path.lineTo (polar (centre, radius, fromAngle + (toAngle - fromAngle) * (float) i / (float) segmentsPerArc));
}

// Eight teeth with radial flanks around a root circle.
juce::Path gearOutline (juce::Point<float> centre, float outerRadius, float rootRadius)
{
    constexpr auto pitch = juce::MathConstants<float>::twoPi / (float) numTeeth;
    juce::Path gear;
    gear.startNewSubPath (polar (centre, outerRadius, -toothHalfWidth));

    for (int k = 0; k < numTeeth; ++k)
    {
        const auto tooth = (float) k * pitch;
        const auto nextTooth = tooth + pitch;
        addArcAsSegments (gear, centre, outerRadius, tooth - toothHalfWidth, tooth + toothHalfWidth);
        gear.lineTo (polar (centre, rootRadius, tooth + toothHalfWidth));
        addArcAsSegments (gear, centre, rootRadius, tooth + toothHalfWidth, nextTooth - toothHalfWidth);
        // For the last tooth nextTooth is a full turn, so this lands back on the starting point
        // and closeSubPath adds no visible edge.
        gear.lineTo (polar (centre, outerRadius, nextTooth - toothHalfWidth));
    }

    gear.closeSubPath();
    return gear;
}
} // namespace

GearButton::GearButton() = default;
GearButton::~GearButton() = default;

void GearButton::mouseEnter (const juce::MouseEvent&)
{
    repaint();
}

void GearButton::mouseExit (const juce::MouseEvent&)
{
    repaint();
}

void GearButton::mouseDown (const juce::MouseEvent&)
{
    if (onClick)
        onClick();
}

void GearButton::paint (juce::Graphics& g)
{
    // With 40 x 30 bounds s is 30: outer radius 13.2, root 8.4, hole 3.9, all inside the 15 px
    // half of the shorter side.
    const auto s = (float) juce::jmin (getWidth(), getHeight());
    const juce::Point<float> centre { (float) getWidth() / 2.0f, (float) getHeight() / 2.0f };

    g.setColour (isMouseOver() ? QuorinAudio::Colors::textLabel : juce::Colour (0xff2e4454));
    g.fillPath (gearOutline (centre, 0.44f * s, 0.28f * s));

    // The hole shows the header's colour rather than being cut out of the gear.
    const auto holeRadius = 0.13f * s;
    g.setColour (QuorinAudio::Colors::bgShellTop);
    g.fillEllipse (juce::Rectangle<float> (2.0f * holeRadius, 2.0f * holeRadius).withCentre (centre));
}
