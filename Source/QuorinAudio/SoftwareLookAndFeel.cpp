/*
 * Draws the interface's standard controls in its own colours and typefaces. Free helpers in the
 * anonymous namespace each paint one piece of a knob, and drawRotarySlider layers them from the
 * back: tick marks, track, value arc, body, cap, gleam, then pointer. The constructor registers
 * the colour ids that components look up through findColour, and several overrides read those ids
 * back for their text and accent colours. Two slider properties change the drawing: "bipolar"
 * moves the arc's rest point to 12 o'clock, and "readoutBelow" places the value popup.
 */
#include "SoftwareLookAndFeel.h"

#include "Colors.h"
#include "Fonts.h"

namespace QuorinAudio
{
namespace
{
// Every knob sweeps 240 degrees through 12 o'clock, whatever angles the slider asks for.
constexpr float knobStartAngle = -2.0f * juce::MathConstants<float>::pi / 3.0f;
// Angles use JUCE's convention: 0 is 12 o'clock and angles grow clockwise, so the start sits at
// about 8 o'clock and the end at about 4 o'clock. The sweep between them, knobEndAngle -
// knobStartAngle = 4π/3, is what drawRotarySlider scales sliderPos by.
constexpr float knobEndAngle = 2.0f * juce::MathConstants<float>::pi / 3.0f;

// getPointOnCircumference gives centre + (r·sin a, −r·cos a), so radius 10 at angle π/2 lands 10
// px to the right of centre.
juce::Point<float> pointOnCircle (juce::Point<float> centre, float radius, float angle)
{
    return centre.getPointOnCircumference (radius, angle);
}

// A spoke along one angle between two radii. It serves for the tick marks and for the pointer.
void drawRadialLine (juce::Graphics& g, juce::Point<float> centre, float angle, float innerRadius, float outerRadius, float thickness)
{
    g.drawLine ({ pointOnCircle (centre, innerRadius, angle), pointOnCircle (centre, outerRadius, angle) }, thickness);
}

void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float fromAngle, float toAngle, float thickness)
{
    juce::Path arc;
    // Stroked with rounded caps, the arc reaches half its thickness past each end angle.
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, fromAngle, toAngle, true);
    g.strokePath (arc, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

juce::Rectangle<float> circle (juce::Point<float> centre, float radius)
{
    // The square that bounds the circle, for fillEllipse and drawEllipse: radius 5 at (20, 20)
    // gives x and y from 15 to 25.
    return juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre);
}

juce::Colour orTealIfUnset (juce::Colour colour)
{
    // A colour whose ARGB is 0, fully transparent black, is replaced by teal, so the accent always
    // stays visible.
    return colour.getARGB() == 0 ? Colors::teal : colour;
}

void drawValueArc (juce::Graphics& g, juce::Point<float> centre, float radius, float valueAngle, bool bipolar, juce::Colour accent)
{
    // Unipolar arcs run from the knob's start to its value; bipolar ones run between 12 o'clock
    // and the value on whichever side it lies. At sliderPos 0.25 the value angle is −π/3: bipolar
    // draws −π/3…0, unipolar −2π/3…−π/3.
    const auto from = bipolar ? juce::jmin (valueAngle, 0.0f) : knobStartAngle;
    const auto to = bipolar ? juce::jmax (valueAngle, 0.0f) : valueAngle;
    const auto distanceFromRest = bipolar ? std::abs (valueAngle) : std::abs (valueAngle - knobStartAngle);

    // Within 0.02 rad (about 1.1°) of the rest angle nothing is drawn, so a knob at rest shows
    // only the bare track.
    if (distanceFromRest <= 0.02f)
        return;

    // A wide, faint stroke (alpha 0x18 of 255) goes down first, then the narrow full-colour one on
    // top, which gives a soft glow around the arc.
    g.setColour (accent.withAlpha ((juce::uint8) 0x18));
    strokeArc (g, centre, radius, from, to, 5.5f);
    g.setColour (accent);
    strokeArc (g, centre, radius, from, to, 2.5f);
}

void drawKnobBody (juce::Graphics& g, juce::Point<float> centre, float radius)
{
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x59));
    // A shadow: the same disc shifted 1 px down, drawn first so the body hides all but its lower
    // rim.
    g.fillEllipse (circle (centre.translated (0.0f, 1.0f), radius));

    // The final true makes the gradient radial. It is lit from up-left of centre and turns dark
    // toward the lower right, with the mid colour at 0.6 of the way.
    juce::ColourGradient body (Colors::knobBodyLight, centre.translated (-0.16f * radius, -0.3f * radius),
                               Colors::knobBodyDark, centre.translated (0.5f * radius, 0.5f * radius), true);
    body.addColour (0.6, Colors::knobBodyMid);
    g.setGradientFill (body);
    g.fillEllipse (circle (centre, radius));

    g.setColour (Colors::knobStroke);
    g.drawEllipse (circle (centre, radius), 0.8f);
}

void drawKnobCap (juce::Graphics& g, juce::Point<float> centre, float radius)
{
    // A smaller concentric disc over the body, lit from the same side so the two read as one
    // object.
    g.setGradientFill (juce::ColourGradient (Colors::knobInnerLight, centre.translated (-0.12f * radius, -0.24f * radius),
                                             Colors::knobInnerDark, centre.translated (0.5f * radius, 0.5f * radius), true));
    g.fillEllipse (circle (centre, radius));

    g.setColour (Colors::knobTrack);
    g.drawEllipse (circle (centre, radius), 0.5f);
}

void drawKnobHighlight (juce::Graphics& g, juce::Point<float> centre, float bodyRadius)
{
    juce::Path gleam;
    gleam.startNewSubPath (centre.translated (-0.55f * bodyRadius, -0.78f * bodyRadius));
    // The quadratic's peak lies midway between the end points' y and the control point's y, at
    // −0.93 of the body radius. For a 31 px body that is about 28.8 px above centre, so the gleam
    // stays inside the rim.
    gleam.quadraticTo (centre.translated (0.0f, -1.08f * bodyRadius), centre.translated (0.55f * bodyRadius, -0.78f * bodyRadius));
    g.setColour (Colors::knobHighlight);
    g.strokePath (gleam, juce::PathStrokeType (0.8f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

juce::Colour shiftedForState (juce::Colour colour, bool highlighted, bool down)
{
    // A pressed state wins over hover, so a button that is both is drawn darker, not brighter.
    if (down)
        return colour.darker (0.15f);

    return highlighted ? colour.brighter (0.08f) : colour;
}
} // namespace

SoftwareLookAndFeel::SoftwareLookAndFeel()
{
    setColour (juce::Slider::textBoxTextColourId, Colors::textValue);
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    setColour (juce::Label::textColourId, Colors::textLabel);
    setColour (juce::ComboBox::backgroundColourId, Colors::bgInput);
    setColour (juce::ComboBox::textColourId, Colors::textValue);
    setColour (juce::ComboBox::outlineColourId, Colors::borderButton);
    setColour (juce::ComboBox::arrowColourId, Colors::teal);
    setColour (juce::TextButton::buttonColourId, Colors::bgInput);
    setColour (juce::TextButton::textColourOffId, Colors::textLabel);
    setColour (juce::TextButton::buttonOnColourId, Colors::teal);
    setColour (juce::TextButton::textColourOnId, Colors::litButtonText);
    setColour (juce::ToggleButton::textColourId, Colors::textLabel);
    setColour (juce::ToggleButton::tickColourId, Colors::teal);
    setColour (juce::PopupMenu::backgroundColourId, Colors::bgShellTop);
    setColour (juce::PopupMenu::textColourId, Colors::textValue);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Colors::bgInput);
    setColour (juce::PopupMenu::highlightedTextColourId, Colors::textTitle);
    setColour (juce::AlertWindow::backgroundColourId, Colors::bgShellMid);
    setColour (juce::AlertWindow::textColourId, Colors::textValue);
    setColour (juce::AlertWindow::outlineColourId, Colors::borderShell);
    setColour (juce::TextEditor::backgroundColourId, Colors::bgInput);
    setColour (juce::TextEditor::textColourId, Colors::textValue);
    setColour (juce::TextEditor::outlineColourId, Colors::borderButton);
    setColour (juce::TextEditor::focusedOutlineColourId, Colors::teal);
    setColour (juce::TextEditor::highlightColourId, Colors::teal.withAlpha (0.35f));
    setColour (juce::CaretComponent::caretColourId, Colors::teal);
}

juce::Font SoftwareLookAndFeel::getAlertWindowTitleFont() { return Fonts::title(); }
juce::Font SoftwareLookAndFeel::getAlertWindowMessageFont() { return Fonts::value(); }
juce::Font SoftwareLookAndFeel::getAlertWindowFont() { return Fonts::label(); }

// A message box is a window of its own: without being given this look it takes the default one.
juce::AlertWindow* SoftwareLookAndFeel::createAlertWindow (const juce::String& title, const juce::String& message,
                                                          const juce::String& button1, const juce::String& button2,
                                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                                          int numButtons, juce::Component* associatedComponent)
{
    // The base class builds the window, its buttons and its icon. Only the look it draws with is
    // changed afterwards.
    auto* window = LookAndFeel_V4::createAlertWindow (title, message, button1, button2, button3, iconType, numButtons, associatedComponent);
    window->setLookAndFeel (this);
    return window;
}

SoftwareLookAndFeel::~SoftwareLookAndFeel() = default;

void SoftwareLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                                bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // Shrinking by 1 px keeps the 1 px outline, which is stroked across the rectangle's edge, from
    // being clipped at the component's bounds.
    const auto r = button.getLocalBounds().toFloat().reduced (1.0f);

    g.setColour (shiftedForState (backgroundColour, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown));
    g.fillRoundedRectangle (r, 5.0f);

    // When hovered, the outline turns a faint teal (alpha 0x26); otherwise it uses the plain
    // button border.
    g.setColour (shouldDrawButtonAsHighlighted ? Colors::teal.withAlpha ((juce::uint8) 0x26) : Colors::borderButton);
    g.drawRoundedRectangle (r, 5.0f, 1.0f);
}

juce::Font SoftwareLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return Fonts::button();
}

void SoftwareLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    g.setFont (Fonts::button());
    // The hover and pressed flags are ignored here. Only the toggle state picks between the on and
    // off text colours.
    g.setColour (button.findColour (button.getToggleState() ? juce::TextButton::textColourOnId
                                                            : juce::TextButton::textColourOffId));
    g.drawText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, true);
}

void SoftwareLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    // The accent is read from TextButton's on-colour id, even though the control is a
    // ToggleButton.
    const auto accent = orTealIfUnset (button.findColour (juce::TextButton::buttonOnColourId));
    const auto r = button.getLocalBounds().toFloat().reduced (1.0f);

    if (button.getToggleState())
    {
        g.setColour (accent);
        g.fillRoundedRectangle (r, 5.0f);
        g.setColour (accent.withAlpha ((juce::uint8) 0x20));
        // A halo 2 px wider on every side, with its corner radius grown by the same 2 px (5 to 7),
        // so it follows the fill's outline.
        g.fillRoundedRectangle (r.expanded (2.0f), 7.0f);
        g.setColour (Colors::litButtonText);
    }
    else
    {
        g.setColour (Colors::borderButton);
        g.drawRoundedRectangle (r, 5.0f, 1.0f);
        g.setColour (Colors::textLabel);
    }

    g.setFont (Fonts::button());
    g.drawText (button.getButtonText(), r, juce::Justification::centred, true);
}

// A menu's window is opaque where the desktop has no compositor, and inside the editor: every
// pixel of it is painted, the corners too, or they show what was there before (white, in a
// window of its own).
void SoftwareLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (Colors::bgShellTop);
    g.setColour (Colors::borderShell);
    g.drawRect (0, 0, width, height, 1);
}

void SoftwareLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                             bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                             const juce::String& text, const juce::String&,
                                             const juce::Drawable*, const juce::Colour*)
{
    if (isSeparator)
    {
        g.setColour (Colors::dividerInner);
        // A 1 px rule inset 8 px from each side. jmax stops the width going negative in items
        // narrower than 16 px.
        g.fillRect (area.getX() + 8, area.getY(), juce::jmax (area.getWidth() - 16, 0), 1);
        return;
    }

    const auto r = area.reduced (4);

    if (isHighlighted)
    {
        g.setColour (Colors::bgInput);
        g.fillRoundedRectangle (r.toFloat(), 4.0f);
    }

    g.setFont (Fonts::button());
    g.setColour (isActive ? Colors::textValue : Colors::textMuted);
    // Text sits 12 px in from each side of the item (4 + 8). A ticked item gives up another 14 px
    // on the right so the text does not run under the tick. A 200 px item leaves 176 px for text,
    // or 162 px when ticked.
    g.drawText (text, r.reduced (8, 0).withTrimmedRight (isTicked ? 14 : 0), juce::Justification::centredLeft, true);

    // Drawn as a stroke: the interface's typefaces have no tick glyph. 10 x 8 px at the right
    // end, as tall as the text's capitals, in full teal.
    if (isTicked)
    {
        const auto box = juce::Rectangle<float> (10.0f, 8.0f).withCentre ({ (float) r.getRight() - 12.0f, (float) r.getCentreY() });
        juce::Path tick;
        // The stroke starts at 55% of the box's height on its left edge, drops to the bottom at
        // 35% of the width, and then rises to the top-right corner.
        tick.startNewSubPath (box.getX(), box.getY() + 0.55f * box.getHeight());
        tick.lineTo (box.getX() + 0.35f * box.getWidth(), box.getBottom());
        tick.lineTo (box.getRight(), box.getY());
        g.setColour (Colors::teal);
        g.strokePath (tick, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
    }

    if (hasSubMenu)
    {
        const auto x = (float) r.getRight() - 14.0f;
        const auto y = (float) r.getCentreY();
        juce::Path arrow;
        // The arrow points right: 5 px wide and 8 px tall, with its flat side 14 px in from the
        // highlighted area's right edge.
        arrow.addTriangle (x, y - 4.0f, x, y + 4.0f, x + 5.0f, y);
        g.setColour (isActive ? Colors::teal : Colors::textMuted);
        g.fillPath (arrow);
    }
}

void SoftwareLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool,
                                        int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&)
{
    g.setColour (Colors::bgInput);
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 5.0f);
    g.setColour (Colors::borderButton);
    // The 0.5 px offset, with 1 px less width and height, puts the 1 px stroke fully inside the
    // box. jmax guards boxes of zero size.
    g.drawRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (width - 1, 0), (float) juce::jmax (height - 1, 0), 5.0f, 1.0f);

    const auto ax = (float) buttonX + (float) buttonW / 2.0f;
    const auto ay = (float) buttonY + (float) buttonH / 2.0f;
    juce::Path arrow;
    // A downward triangle 8 px wide and 4 px tall, centred on the area the combo box reserves for
    // its button.
    arrow.addTriangle (ax - 4.0f, ay - 1.6f, ax + 4.0f, ay - 1.6f, ax, ay + 2.4f);
    g.setColour (Colors::teal);
    g.fillPath (arrow);
}

juce::Font SoftwareLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return Fonts::button();
}

juce::Font SoftwareLookAndFeel::getLabelFont (juce::Label&)
{
    return Fonts::label();
}

int SoftwareLookAndFeel::getSliderPopupPlacement (juce::Slider& slider)
{
    // Any property value that converts to true sends the readout below. Absent, it falls back to
    // the base placement.
    if ((bool) slider.getProperties().getWithDefault ("readoutBelow", false))
        return juce::BubbleComponent::below;

    return LookAndFeel_V4::getSliderPopupPlacement (slider);
}

void SoftwareLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                            float sliderPos, float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    // The inset keeps the track's ends 7 px from the bounds, the same as the thumb ring's radius,
    // so at either extreme the ring reaches the edge.
    constexpr float inset = 7.0f;
    const auto bounds = juce::Rectangle<int> (x, y, width, height).toFloat();
    const auto horizontal = slider.isHorizontal();

    const auto start = horizontal ? juce::Point<float> (bounds.getX() + inset, bounds.getCentreY())
                                  : juce::Point<float> (bounds.getCentreX(), bounds.getBottom() - inset);
    const auto end = horizontal ? juce::Point<float> (bounds.getRight() - inset, bounds.getCentreY())
                                : juce::Point<float> (bounds.getCentreX(), bounds.getY() + inset);
    const auto thumb = horizontal ? juce::Point<float> (juce::jlimit (start.x, end.x, sliderPos), start.y)
                                  : juce::Point<float> (start.x, juce::jlimit (end.y, start.y, sliderPos));

    g.setColour (Colors::knobTrack);
    g.drawLine ({ start, end }, 3.0f);
    g.setColour (Colors::teal);
    g.drawLine ({ start, thumb }, 3.0f);
    g.setColour (Colors::textValue);
    g.drawEllipse (circle (thumb, 7.0f), 2.0f);
}

void SoftwareLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                            float sliderPos, float, float, juce::Slider& slider)
{
    // A knob of one pixel or less would show only stray parts of its pointer.
    if (juce::jmin (width, height) < 2)
        return;

    // Every radius scales with the shorter side. For a 100 × 80 knob, size is 80: tick marks span
    // 36.8–39.2 px, the track 32.8, the body 24.8, the cap 19.2, and the pointer runs from 8 px
    // out to 22.3 px.
    const auto size = (float) juce::jmin (width, height);
    const juce::Point<float> centre { (float) x + (float) width / 2.0f, (float) y + (float) height / 2.0f };
    const auto accent = orTealIfUnset (slider.findColour (juce::Slider::rotarySliderFillColourId));
    // A bipolar knob also gets a tick mark at 12 o'clock, its resting point.
    const auto bipolar = (bool) slider.getProperties().getWithDefault ("bipolar", false);

    g.setColour (Colors::tickMark);
    drawRadialLine (g, centre, knobStartAngle, 0.46f * size, 0.49f * size, 0.8f);
    drawRadialLine (g, centre, knobEndAngle, 0.46f * size, 0.49f * size, 0.8f);
    if (bipolar)
        drawRadialLine (g, centre, 0.0f, 0.46f * size, 0.49f * size, 0.8f);

    const auto trackRadius = 0.41f * size;
    g.setColour (Colors::knobTrack);
    // A wider track stroke with a narrower, deeper one on top draws the track as a groove.
    strokeArc (g, centre, trackRadius, knobStartAngle, knobEndAngle, 3.5f);
    g.setColour (Colors::knobTrackDeep);
    strokeArc (g, centre, trackRadius, knobStartAngle, knobEndAngle, 1.5f);

    // sliderPos 0 maps to the start angle, 0.5 to 12 o'clock and 1 to the end angle.
    const auto valueAngle = knobStartAngle + sliderPos * (knobEndAngle - knobStartAngle);
    drawValueArc (g, centre, trackRadius, valueAngle, bipolar, accent);

    const auto bodyRadius = 0.31f * size;
    drawKnobBody (g, centre, bodyRadius);
    drawKnobCap (g, centre, 0.24f * size);
    drawKnobHighlight (g, centre, bodyRadius);

    g.setColour (accent);
    // Drawn last, over the cap, the pointer stops 2.5 px short of the body's rim and follows the
    // value angle.
    drawRadialLine (g, centre, valueAngle, 0.1f * size, bodyRadius - 2.5f, 2.0f);
}
} // namespace QuorinAudio
