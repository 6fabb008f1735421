/*
 * Tests SoftwareLookAndFeel by rendering its drawing methods into images with the PixelTest
 * helpers and checking the colours read back at chosen points against the palette in Colors. Knob
 * reproduces the radii and angles the expected knob drawing is built from. Its draw() paints one
 * rotary slider through a fresh look-and-feel, so that a test can ask for the pixel at a given
 * radius and angle. The parameterised KnobAtSize suite runs every knob check at three sizes. The
 * remaining tests draw buttons, toggles, a combo box, popup menu items, a menu background and a
 * label, and compare the look-and-feel's colour table with the palette.
 */
#include "PixelTestUtils.h"
#include "QuorinAudio/Colors.h"
#include "QuorinAudio/Fonts.h"
#include "QuorinAudio/SoftwareLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
using namespace QuorinAudio;

constexpr float pi = juce::MathConstants<float>::pi;
// Every knob is rendered at four times its size, so that strokes one or two pixels wide cover
// whole pixels; points are still given in unscaled coordinates.
constexpr float scale = 4.0f;
// The colour each render is filled with before drawing. A point the look-and-feel leaves unpainted
// reads back as this, which the centre-tick, toggle and degenerate-knob tests rely on.
const juce::Colour backdrop { 0xFF808080 };

// One knob drawn at a size, with the radii and angles its drawing is built from.
struct Knob
{
    // Width and height of the drawing in unscaled pixels, and the base every radius is a fraction
    // of.
    float size;
    // Proportion of the slider's travel, 0 to 1, passed straight to drawRotarySlider.
    float sliderPos;
    // When set, draw() puts a "bipolar" property on the slider, which makes the arc grow from
    // twelve o'clock instead of from the start end.
    bool bipolar;
    // Set as the slider's rotarySliderFillColourId; a default juce::Colour() is used to check the
    // teal fallback.
    juce::Colour fill;

    // Radii as fractions of size. At size 48 the track lies at 19.68, the body at 14.88 and the
    // cap at 11.52.
    float trackRadius() const { return 0.41f * size; }
    float bodyRadius() const { return 0.31f * size; }
    float capRadius() const { return 0.24f * size; }
    // Midway between 0.1 * size and 2.5 px inside the body's rim. At size 48 that is (4.8 + 12.38)
    // / 2 = 8.59, a point on the pointer stroke clear of both ends.
    float pointerMidRadius() const { return (0.1f * size + bodyRadius() - 2.5f) / 2.0f; }
    // Maps the position linearly onto a sweep of -120 to +120 degrees. For example, 0.25 gives
    // -120 + 60 = -60 degrees and 0.875 gives -120 + 210 = +90 degrees.
    float valueAngle() const { return -2.0f * pi / 3.0f + sliderPos * 4.0f * pi / 3.0f; }
    juce::Point<float> centre() const { return { size / 2.0f, size / 2.0f }; }
    // JUCE measures this angle clockwise from twelve o'clock, so 0 is straight up and -pi/2 is to
    // the left of the centre.
    juce::Point<float> at (float radius, float angle) const { return centre().getPointOnCircumference (radius, angle); }

    // Builds a new look-and-feel and slider on each call, so that no state carries from one
    // drawing to the next.
    PixelTest::Render draw() const
    {
        SoftwareLookAndFeel lookAndFeel;
        juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
        slider.setColour (juce::Slider::rotarySliderFillColourId, fill);
        if (bipolar)
            slider.getProperties().set ("bipolar", true);

        // Truncates the size to whole pixels; the sizes used are already whole.
        const auto s = (int) size;
        // The rotary start and end angles passed are 1 and 2 radians. Every expected point,
        // however, uses the fixed ±2π/3 sweep from valueAngle, so these checks hold only while the
        // drawing takes its sweep from elsewhere.
        return PixelTest::render (s, s, scale, backdrop, [&] (juce::Graphics& g)
                                  { lookAndFeel.drawRotarySlider (g, 0, 0, s, s, sliderPos, 1.0f, 2.0f, slider); });
    }
};

// Largest difference in any one channel allowed for a point sampled on a stroke.
constexpr int strokeTolerance = 6;

// Parameterised on the knob's size; the sizes are listed in INSTANTIATE_TEST_SUITE_P below.
class KnobAtSize : public ::testing::TestWithParam<float>
{
};

// At position 0 the arc has no length, so points at ±30 and ±100 degrees show only the bare track.
// At 0.5 the value angle is 0, so the fill colour covers the left half of the track (-110 to -10
// degrees) and not the right half.
TEST_P (KnobAtSize, UnipolarKnobShowsNoArcAtItsMinimumAndGrowsFromTheStartEnd)
{
    const Knob atMinimum { GetParam(), 0.0f, false, Colors::rose };
    const auto minimum = atMinimum.draw();
    for (const auto angle : { -100.0f, -30.0f, 30.0f, 100.0f })
        EXPECT_TRUE (PixelTest::colourNear (minimum.at (atMinimum.at (atMinimum.trackRadius(), angle * pi / 180.0f)), Colors::knobTrackDeep, strokeTolerance)) << angle;

    const Knob halfway { GetParam(), 0.5f, false, Colors::rose };
    const auto half = halfway.draw();
    for (const auto angle : { -110.0f, -60.0f, -10.0f })
        EXPECT_TRUE (PixelTest::colourNear (half.at (halfway.at (halfway.trackRadius(), angle * pi / 180.0f)), Colors::rose, strokeTolerance)) << angle;
    for (const auto angle : { 10.0f, 60.0f, 110.0f })
        EXPECT_TRUE (PixelTest::colourNear (half.at (halfway.at (halfway.trackRadius(), angle * pi / 180.0f)), Colors::knobTrackDeep, strokeTolerance)) << angle;
}

// At 0.5 the value angle is 0, where a bipolar arc starts, so nothing is filled on either side. At
// 0.25 (-60 degrees) only the span between -60 and 0 is filled, so -30 is filled while -90 and +30
// are not. At 0.875 (+90 degrees) the filled span runs from 0 to 90, so +60 is filled while -30
// and +110 are not.
TEST_P (KnobAtSize, BipolarKnobGrowsItsArcFromTwelveOClock)
{
    const Knob centred { GetParam(), 0.5f, true, Colors::warm };
    const auto atCentre = centred.draw();
    for (const auto angle : { -30.0f, 30.0f })
        EXPECT_TRUE (PixelTest::colourNear (atCentre.at (centred.at (centred.trackRadius(), angle * pi / 180.0f)), Colors::knobTrackDeep, strokeTolerance)) << angle;

    const Knob below { GetParam(), 0.25f, true, Colors::warm }; // value angle -60 degrees
    const auto belowCentre = below.draw();
    EXPECT_TRUE (PixelTest::colourNear (belowCentre.at (below.at (below.trackRadius(), -30.0f * pi / 180.0f)), Colors::warm, strokeTolerance));
    EXPECT_TRUE (PixelTest::colourNear (belowCentre.at (below.at (below.trackRadius(), -90.0f * pi / 180.0f)), Colors::knobTrackDeep, strokeTolerance));
    EXPECT_TRUE (PixelTest::colourNear (belowCentre.at (below.at (below.trackRadius(), 30.0f * pi / 180.0f)), Colors::knobTrackDeep, strokeTolerance));

    const Knob above { GetParam(), 0.875f, true, Colors::warm }; // value angle +90 degrees
    const auto aboveCentre = above.draw();
    EXPECT_TRUE (PixelTest::colourNear (aboveCentre.at (above.at (above.trackRadius(), 60.0f * pi / 180.0f)), Colors::warm, strokeTolerance));
    EXPECT_TRUE (PixelTest::colourNear (aboveCentre.at (above.at (above.trackRadius(), -30.0f * pi / 180.0f)), Colors::knobTrackDeep, strokeTolerance));
    EXPECT_TRUE (PixelTest::colourNear (aboveCentre.at (above.at (above.trackRadius(), 110.0f * pi / 180.0f)), Colors::knobTrackDeep, strokeTolerance));
}

// Samples the pointer stroke at the value angle and at the other two of the minimum, centre and
// maximum angles. The pointer must show up only where the value is.
TEST_P (KnobAtSize, PointerFollowsTheValueFromMinimumThroughCentreToMaximum)
{
    for (const auto position : { 0.0f, 0.5f, 1.0f })
    {
        const Knob knob { GetParam(), position, true, Colors::mint };
        const auto drawn = knob.draw();
        EXPECT_TRUE (PixelTest::colourNear (drawn.at (knob.at (knob.pointerMidRadius(), knob.valueAngle())), Colors::mint, strokeTolerance))
            << "position " << position;

        for (const auto otherAngle : { -2.0f * pi / 3.0f, 0.0f, 2.0f * pi / 3.0f })
        {
            // Skips the angle the value sits on. A margin of 0.1 rad is used, not equality,
            // because valueAngle is computed in floats.
            if (std::abs (otherAngle - knob.valueAngle()) > 0.1f)
            {
                // A distance above 40 in some channel means no pointer stroke lies there.
                EXPECT_GT (PixelTest::channelDistance (drawn.at (knob.at (knob.pointerMidRadius(), otherAngle)), Colors::mint), 40)
                    << "position " << position << ", angle " << otherAngle;
            }
        }
    }

    // A unipolar knob at its maximum fills its whole track, so points near both ends and at the
    // top all show the fill.
    const Knob atMaximum { GetParam(), 1.0f, false, Colors::mint };
    const auto full = atMaximum.draw();
    for (const auto angle : { -110.0f, 0.0f, 110.0f })
        EXPECT_TRUE (PixelTest::colourNear (full.at (atMaximum.at (atMaximum.trackRadius(), angle * pi / 180.0f)), Colors::mint, strokeTolerance)) << angle;
}

// A default colour is not taken as the fill. At 0.75 the value angle is +60 degrees, so the track
// point at 0 degrees lies inside the arc and must be teal, as must the pointer.
TEST_P (KnobAtSize, KnobWithoutAFillColourIsDrawnInTeal)
{
    const Knob knob { GetParam(), 0.75f, false, juce::Colour() };
    const auto drawn = knob.draw();
    EXPECT_TRUE (PixelTest::colourNear (drawn.at (knob.at (knob.trackRadius(), 0.0f)), Colors::teal, strokeTolerance));
    EXPECT_TRUE (PixelTest::colourNear (drawn.at (knob.at (knob.pointerMidRadius(), knob.valueAngle())), Colors::teal, strokeTolerance));
}

// Ticks sit at 0.475 * size, outside the track at 0.41. The ones at ±120 degrees are drawn in both
// modes; at 0 degrees a unipolar knob must leave the backdrop showing. The tolerance of 12 is
// looser because ticks are small.
TEST_P (KnobAtSize, EndTicksAlwaysAndACentreTickOnlyWhenBipolar)
{
    for (const auto bipolar : { false, true })
    {
        const Knob knob { GetParam(), 0.5f, bipolar, Colors::teal };
        const auto drawn = knob.draw();
        const auto tickRadius = 0.475f * knob.size;

        EXPECT_TRUE (PixelTest::colourNear (drawn.at (knob.at (tickRadius, -2.0f * pi / 3.0f)), Colors::tickMark, 12));
        EXPECT_TRUE (PixelTest::colourNear (drawn.at (knob.at (tickRadius, 2.0f * pi / 3.0f)), Colors::tickMark, 12));
        EXPECT_TRUE (PixelTest::colourNear (drawn.at (knob.at (tickRadius, 0.0f)), bipolar ? Colors::tickMark : backdrop, 12))
            << (bipolar ? "bipolar" : "unipolar");
    }
}

// The body and the cap are radial gradients; a point of each, away from the pointer and
// the gleam, shows where the gradients sit and which colours they run through.
TEST_P (KnobAtSize, BodyAndCapShadeFromTheirOffsetCentres)
{
    // A unipolar knob at 0.5 points straight up, so the sample to the left of the centre and the
    // centre itself stay off the pointer. The centre is also inside 0.1 * size, where the pointer
    // stroke starts.
    const Knob knob { GetParam(), 0.5f, false, Colors::teal };
    const auto drawn = knob.draw();

    // Left of the centre, halfway between cap and rim: 0.7584 of the body gradient.
    const auto ringRadius = (knob.capRadius() + knob.bodyRadius()) / 2.0f;
    // This expectation takes the body gradient to run from knobBodyMid at 0.6 to knobBodyDark at
    // 1.0. The point's 0.7584 is therefore (0.7584 - 0.6) / 0.4 = 0.396 of the way from mid to
    // dark.
    const auto bodyColour = PixelTest::mix (Colors::knobBodyMid, Colors::knobBodyDark, (0.7584f - 0.6f) / 0.4f);
    EXPECT_TRUE (PixelTest::colourNear (drawn.at (knob.at (ringRadius, -pi / 2.0f)), bodyColour, 3));

    // The centre lies 0.278 along the cap gradient.
    const auto capColour = PixelTest::mix (Colors::knobInnerLight, Colors::knobInnerDark, 0.278f);
    EXPECT_TRUE (PixelTest::colourNear (drawn.at (knob.centre()), capColour, 3));
}

// Each TEST_P above runs once per size, three times in all.
INSTANTIATE_TEST_SUITE_P (LookAndFeel, KnobAtSize, ::testing::Values (48.0f, 62.0f, 84.0f));

// A 1 × 1 knob in a 4 × 4 image at scale 1. A tolerance of 0 and a count of all 16 pixels mean not
// a single pixel may change.
TEST (LookAndFeel, DegenerateKnobDrawsNothing)
{
    SoftwareLookAndFeel lookAndFeel;
    juce::Slider slider;
    const auto drawn = PixelTest::render (4, 4, 1.0f, backdrop, [&] (juce::Graphics& g)
                                          { lookAndFeel.drawRotarySlider (g, 1, 1, 1, 1, 0.3f, 0.0f, 1.0f, slider); });
    EXPECT_EQ (PixelTest::countNear (drawn, { 0.0f, 0.0f, 4.0f, 4.0f }, backdrop, 0), 16);
}

// Expected pressed fill: each channel divided by 1.15 and truncated. For example, 100 becomes
// 86.96, read back as 86.
juce::uint8 darkened (juce::uint8 c) { return (juce::uint8) ((float) c / 1.15f); }
// Expected hovered fill: each channel's distance from 255 divided by 1.08. For example, 100
// becomes 255 - 155 / 1.08 = 111.48, read back as 111.
juce::uint8 brightened (juce::uint8 c) { return (juce::uint8) (255.0f - (255.0f - (float) c) / 1.08f); }

TEST (LookAndFeel, ButtonFillAndOutlineFollowHoverAndPress)
{
    SoftwareLookAndFeel lookAndFeel;
    juce::TextButton button ("RESET");
    button.setLookAndFeel (&lookAndFeel);
    button.setColour (juce::TextButton::buttonColourId, Colors::bgShellMid);
    // At scale 4, x = 3 reads pixel 12, well inside the fill. x = 1.3 reads pixel 5, which lies on
    // the outline's inner half.
    button.setBounds (0, 0, 48, 24);

    const auto base = Colors::bgShellMid;
    const juce::Colour hovered (brightened (base.getRed()), brightened (base.getGreen()), brightened (base.getBlue()));
    const juce::Colour pressed (darkened (base.getRed()), darkened (base.getGreen()), darkened (base.getBlue()));
    // Hovered and pressed outlines are this translucent teal painted over the fill colour of that
    // state.
    const auto faintTeal = Colors::teal.withAlpha ((juce::uint8) 0x26);

    struct Case
    {
        juce::Button::ButtonState state;
        juce::Colour fill, outline;
    };

    const Case cases[] = {
        { juce::Button::buttonNormal, base, Colors::borderButton },
        { juce::Button::buttonOver, hovered, PixelTest::over (hovered, faintTeal) },
        { juce::Button::buttonDown, pressed, PixelTest::over (pressed, faintTeal) },
    };

    for (const auto& c : cases)
    {
        // setState forces each visual state directly, without any mouse events.
        button.setState (c.state);
        const auto drawn = PixelTest::renderComponent (button, scale, backdrop);
        EXPECT_TRUE (PixelTest::colourNear (drawn.at (3.0f, 12.0f), c.fill, 1)) << "state " << c.state;
        // The outline's inner half lies over the fill.
        EXPECT_TRUE (PixelTest::colourNear (drawn.at (1.3f, 12.0f), c.outline, 2)) << "state " << c.state;
    }

    button.setLookAndFeel (nullptr);
}

// The off colour is transparent, so an unlit button shows the backdrop. The on colour fills a lit
// button, and its text turns to the same dark colour the colour table gives textColourOnId.
TEST (LookAndFeel, LitTogglingButtonIsFilledWithItsOnColourAndDarkText)
{
    SoftwareLookAndFeel lookAndFeel;
    juce::TextButton button ("GAIN MATCH");
    button.setLookAndFeel (&lookAndFeel);
    button.setClickingTogglesState (true);
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    button.setColour (juce::TextButton::buttonOnColourId, Colors::mint);
    button.setBounds (0, 0, 96, 24);

    button.setToggleState (true, juce::dontSendNotification);
    const auto lit = PixelTest::renderComponent (button, scale, backdrop);
    EXPECT_TRUE (PixelTest::colourNear (lit.at (3.0f, 12.0f), Colors::mint, 1));
    // strongestInk picks the pixel in the text area farthest from the fill, which is a fully
    // covered pixel of a glyph.
    EXPECT_TRUE (PixelTest::colourNear (PixelTest::strongestInk (lit, { 10.0f, 4.0f, 76.0f, 16.0f }, Colors::mint), juce::Colour (0xff080e14), 4));

    button.setToggleState (false, juce::dontSendNotification);
    const auto unlit = PixelTest::renderComponent (button, scale, backdrop);
    EXPECT_TRUE (PixelTest::colourNear (unlit.at (3.0f, 12.0f), backdrop, 1));
    EXPECT_TRUE (PixelTest::colourNear (PixelTest::strongestInk (unlit, { 10.0f, 4.0f, 76.0f, 16.0f }, backdrop), Colors::textLabel, 4));

    button.setLookAndFeel (nullptr);
}

// When on, the toggle's box is teal, with a faint teal halo at its very edge: x = 0.2 reads pixel
// 0. When off, it shows only a borderButton outline around the backdrop.
TEST (LookAndFeel, ToggleButtonLightsWithAHaloWhenOnAndIsOutlinedWhenOff)
{
    SoftwareLookAndFeel lookAndFeel;
    juce::ToggleButton toggle ("ON");
    toggle.setLookAndFeel (&lookAndFeel);
    toggle.setBounds (0, 0, 60, 24);

    toggle.setToggleState (true, juce::dontSendNotification);
    const auto on = PixelTest::renderComponent (toggle, scale, backdrop);
    EXPECT_TRUE (PixelTest::colourNear (on.at (3.0f, 12.0f), Colors::teal, 1));
    // The halo is checked as teal at alpha 0x20 composited over the backdrop, within a tolerance
    // of 2.
    EXPECT_TRUE (PixelTest::colourNear (on.at (0.2f, 12.0f), PixelTest::over (backdrop, Colors::teal.withAlpha ((juce::uint8) 0x20)), 2));
    EXPECT_TRUE (PixelTest::colourNear (PixelTest::strongestInk (on, { 12.0f, 4.0f, 36.0f, 16.0f }, Colors::teal), juce::Colour (0xff080e14), 4));

    toggle.setToggleState (false, juce::dontSendNotification);
    const auto off = PixelTest::renderComponent (toggle, scale, backdrop);
    EXPECT_TRUE (PixelTest::colourNear (off.at (1.0f, 12.0f), Colors::borderButton, 2));
    EXPECT_TRUE (PixelTest::colourNear (off.at (3.0f, 12.0f), backdrop, 1));
    EXPECT_TRUE (PixelTest::colourNear (PixelTest::strongestInk (off, { 12.0f, 4.0f, 36.0f, 16.0f }, backdrop), Colors::textLabel, 4));

    toggle.setLookAndFeel (nullptr);
}

// The combo box's button area spans x = 110 to 140, so the arrow is sampled at its middle, x =
// 125. The four arrow checks require teal from 1.4 above to 1.6 below that point, but input fill
// at 2 above and at 3 to the right, which pins down the arrow's size.
TEST (LookAndFeel, ComboBoxIsAFilledBoxWithATealArrowInItsButtonArea)
{
    SoftwareLookAndFeel lookAndFeel;
    juce::ComboBox box;
    const auto drawn = PixelTest::render (140, 24, scale, backdrop, [&] (juce::Graphics& g)
                                          { lookAndFeel.drawComboBox (g, 140, 24, true, 110, 0, 30, 24, box); });

    const juce::Point<float> arrow { 125.0f, 12.0f };
    EXPECT_TRUE (PixelTest::colourNear (drawn.at (arrow), Colors::teal, 1));
    EXPECT_TRUE (PixelTest::colourNear (drawn.at (arrow.translated (0.0f, -1.4f)), Colors::teal, 1));
    EXPECT_TRUE (PixelTest::colourNear (drawn.at (arrow.translated (0.0f, 1.6f)), Colors::teal, 1));
    EXPECT_TRUE (PixelTest::colourNear (drawn.at (arrow.translated (0.0f, -2.0f)), Colors::bgInput, 1));
    EXPECT_TRUE (PixelTest::colourNear (drawn.at (arrow.translated (3.0f, 1.5f)), Colors::bgInput, 1));
    EXPECT_TRUE (PixelTest::colourNear (drawn.at (60.0f, 12.0f), Colors::bgInput, 1));
    EXPECT_TRUE (PixelTest::colourNear (drawn.at (0.5f, 12.0f), Colors::borderButton, 1));
}

// The arguments mark the item as active, not highlighted, with no submenu, shortcut or icon; only
// the ticked flag varies. Across both cases, teal may appear only in the right-hand tick zone, and
// the text keeps the textValue colour.
TEST (LookAndFeel, TickedMenuItemShowsATealTickAtItsRightEnd)
{
    SoftwareLookAndFeel lookAndFeel;
    const juce::Rectangle<int> area (0, 0, 200, 24);
    const juce::Rectangle<float> tickZone (176.0f, 4.0f, 20.0f, 16.0f);
    const juce::Rectangle<float> textZone (0.0f, 0.0f, 176.0f, 24.0f);

    for (const auto ticked : { true, false })
    {
        const auto drawn = PixelTest::render (200, 24, 2.0f, Colors::bgShellTop, [&] (juce::Graphics& g)
                                              { lookAndFeel.drawPopupMenuItem (g, area, false, true, false, ticked, false, "4x", {}, nullptr, nullptr); });

        // More than 10 near-teal pixels counts as a tick. This must hold when the item is ticked
        // and fail when it is not.
        EXPECT_EQ (PixelTest::countNear (drawn, tickZone, Colors::teal, 8) > 10, ticked);
        EXPECT_EQ (PixelTest::countNear (drawn, textZone, Colors::teal, 40), 0);
        EXPECT_TRUE (PixelTest::colourNear (PixelTest::strongestInk (drawn, textZone, Colors::bgShellTop), Colors::textValue, 6));
    }
}

// At the editor's default size, in an item of a menu's own height (22 px), the tick is as
// large as the text's capitals, about 10 x 8 px, and some of it is full teal, not a faint blur.
TEST (LookAndFeel, MenuTickIsLargeAndClearAtTheDefaultSize)
{
    SoftwareLookAndFeel lookAndFeel;
    int width = 0, height = 0;
    // A standard height of 0 leaves the item height to the look-and-feel. ASSERT stops the test
    // there if it is not 22, since the sizes below assume it.
    lookAndFeel.getIdealPopupMenuItemSize ("150 %", false, 0, width, height);
    ASSERT_EQ (height, 22);

    const juce::Rectangle<int> item (0, 0, 160, height);
    const auto drawn = PixelTest::render (item.getWidth(), item.getHeight(), 1.0f, Colors::bgShellTop, [&] (juce::Graphics& g)
    { lookAndFeel.drawPopupMenuItem (g, item, false, true, false, true, false, "150 %", {}, nullptr, nullptr); });

    // The bounds start inverted so the first ink pixel sets them. The scan begins at x = 120 so
    // that the text's ink stays out of the tick's bounds.
    int left = item.getWidth(), right = -1, top = item.getHeight(), bottom = -1, fullTeal = 0;
    for (int y = 0; y < item.getHeight(); ++y)
        for (int x = 120; x < item.getWidth(); ++x)
            if (const auto pixel = drawn.image.getPixelAt (x, y); PixelTest::channelDistance (pixel, Colors::bgShellTop) > 24)
            {
                left = juce::jmin (left, x), right = juce::jmax (right, x);
                top = juce::jmin (top, y), bottom = juce::jmax (bottom, y);
                fullTeal += PixelTest::colourNear (pixel, Colors::teal, 12) ? 1 : 0;
            }

    // The +1 counts both end pixels: ink at columns 140 to 149 is 10 wide.
    EXPECT_GE (right - left + 1, 10) << "wide";
    EXPECT_GE (bottom - top + 1, 8) << "tall";
    EXPECT_GE (fullTeal, 8) << "clear";
}

// A menu's background covers its whole window, corners included: an opaque window shows white
// wherever nothing is painted.
TEST (LookAndFeel, MenuBackgroundCoversItsCorners)
{
    // The image is filled with white first, so any corner the background leaves unpainted reads
    // back as white instead of borderShell.
    SoftwareLookAndFeel lookAndFeel;
    const auto drawn = PixelTest::render (120, 60, 1.0f, juce::Colours::white, [&] (juce::Graphics& g)
                                          { lookAndFeel.drawPopupMenuBackground (g, 120, 60); });

    for (const auto& corner : { juce::Point<float> (0.0f, 0.0f), { 119.0f, 0.0f }, { 0.0f, 59.0f }, { 119.0f, 59.0f } })
        EXPECT_TRUE (PixelTest::colourNear (drawn.at (corner), Colors::borderShell, 2)) << corner.toString();
    // A point one pixel in from the corner must already be the fill, so the border is at most one
    // pixel wide.
    for (const auto& inside : { juce::Point<float> (1.0f, 1.0f), { 118.0f, 58.0f }, { 60.0f, 30.0f } })
        EXPECT_TRUE (PixelTest::colourNear (drawn.at (inside), Colors::bgShellTop, 2)) << inside.toString();
}

// The label holds a serif font 30 px high. Its ink length must still match that of Fonts::label()
// within 1 px, so the look-and-feel draws with its own font.
TEST (LookAndFeel, LabelsAreDrawnInTheLabelFontWhateverFontTheyHold)
{
    SoftwareLookAndFeel lookAndFeel;
    juce::Label label ({}, "OVERSAMPLING");
    label.setLookAndFeel (&lookAndFeel);
    label.setFont (PixelTest::nameOnlyFont ("DejaVu Serif", 30.0f));
    label.setJustificationType (juce::Justification::centredLeft);
    // Removes the label's inset so that the whole text fits inside the 200 px area that inkExtent
    // scans.
    label.setBorderSize ({});
    label.setBounds (0, 0, 200, 24);

    const auto drawn = PixelTest::renderComponent (label, 2.0f, backdrop);
    EXPECT_NEAR (PixelTest::inkExtent (drawn, { 0.0f, 0.0f, 200.0f, 24.0f }, backdrop).getLength(),
                 PixelTest::glyphInk (Fonts::label(), "OVERSAMPLING").getLength(), 1.0f);
    EXPECT_TRUE (PixelTest::colourNear (PixelTest::strongestInk (drawn, { 0.0f, 0.0f, 200.0f, 24.0f }, backdrop), Colors::textLabel, 4));

    label.setLookAndFeel (nullptr);
}
} // namespace

// Standard controls with no colour of their own take the palette from the look-and-feel.
TEST (LookAndFeel, ColourTableGivesStandardControlsThePalette)
{
    // The same dark colour the lit-button tests expect for lit text.
    const juce::Colour litButtonText { 0xff080e14 };
    const std::pair<int, juce::Colour> table[] = {
        { juce::Slider::textBoxTextColourId, Colors::textValue },
        { juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack },
        { juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack },
        { juce::Label::textColourId, Colors::textLabel },
        { juce::ComboBox::backgroundColourId, Colors::bgInput },
        { juce::ComboBox::textColourId, Colors::textValue },
        { juce::ComboBox::outlineColourId, Colors::borderButton },
        { juce::ComboBox::arrowColourId, Colors::teal },
        { juce::TextButton::buttonColourId, Colors::bgInput },
        { juce::TextButton::textColourOffId, Colors::textLabel },
        { juce::TextButton::buttonOnColourId, Colors::teal },
        { juce::TextButton::textColourOnId, litButtonText },
        { juce::ToggleButton::textColourId, Colors::textLabel },
        { juce::ToggleButton::tickColourId, Colors::teal },
        { juce::PopupMenu::backgroundColourId, Colors::bgShellTop },
        { juce::PopupMenu::textColourId, Colors::textValue },
        { juce::PopupMenu::highlightedBackgroundColourId, Colors::bgInput },
        { juce::PopupMenu::highlightedTextColourId, Colors::textTitle },
    };

    SoftwareLookAndFeel lookAndFeel;
    // Compares exact colours from the look-and-feel itself. The ID is printed in hex on failure
    // because JUCE colour IDs are hex constants.
    for (const auto& [colourId, colour] : table)
        EXPECT_EQ (lookAndFeel.findColour (colourId), colour) << "colour ID 0x" << juce::String::toHexString (colourId);
}

// A ticked menu item shows a tick, not the empty box of a glyph the typeface lacks: its ink has
// no solid top or bottom edge, and it is there.
TEST (LookAndFeel, TickedMenuItemShowsATick)
{
    SoftwareLookAndFeel lookAndFeel;
    const juce::Rectangle<int> item (0, 0, 160, 24);
    const auto drawn = PixelTest::render (item.getWidth(), item.getHeight(), scale, backdrop, [&] (juce::Graphics& g)
    { lookAndFeel.drawPopupMenuItem (g, item, false, true, false, true, false, "150 %", {}, nullptr, nullptr); });

    // The last 24 px of the item, where a tick is drawn at its right end.
    const auto tickArea = juce::Rectangle<float> (136.0f, 0.0f, 24.0f, 24.0f);
    const auto ink = PixelTest::countNear (drawn, tickArea, Colors::teal, 40);
    EXPECT_GT (ink, 40) << "no tick drawn";

    int topRowInk = 0, widest = 0;
    for (int y = 0; y < drawn.image.getHeight(); ++y)
    {
        int rowInk = 0;
        // Starts at the tick area's left edge in image pixels, 136 × 4 = 544.
        for (int x = (int) (tickArea.getX() * scale); x < drawn.image.getWidth(); ++x)
            rowInk += PixelTest::colourNear (drawn.image.getPixelAt (x, y), Colors::teal, 40) ? 1 : 0;

        // Only the first row with any teal sets topRowInk; later rows leave it as it is.
        if (rowInk > 0 && topRowInk == 0)
            topRowInk = rowInk;
        widest = juce::jmax (widest, rowInk);
    }

    // A missing-glyph box starts with a solid top edge as wide as its widest row. A tick's first
    // row is narrow, under half the widest.
    EXPECT_LT (topRowInk, widest / 2) << "the ink starts with a solid edge, as a box does";
}
