/*
 * Checks the editor's painted pixels: background gradient, frame, rules, logo, divider, footer
 * dashes, and the texts' colours, typefaces and horizontal placement. Every test runs twice
 * through EditorDrawnAtTwiceItsSize, once rendered at scale 2 and once zoomed to 200 % and
 * rendered through the editor's own transform, and both must meet the same expectations. Sample
 * points given to drawn.at are in the editor's 735 x 504 units, so a quarter-unit offset such as
 * 39.75 picks a single pixel of the doubled image. backgroundAt models the painted gradient, and
 * expectText compares a box's strongest ink with a colour and its ink extent with the laid-out
 * glyphs.
 */
#include "EditorTestUtils.h"
#include "PixelTestUtils.h"
#include "QuorinAudio/Colors.h"
#include "QuorinAudio/FontLoader.h"
#include "QuorinAudio/Fonts.h"

namespace
{
using namespace QuorinAudio;
using PixelTest::colourNear;

// Footer dash colour, checked with a tolerance of 1 in the ornament test.
const juce::Colour ornament { 0xff121c26 };

class EditorPaint : public EditorDrawnAtTwiceItsSize
{
protected:
    // Magenta fills everything outside the editor's shape, so a pixel cut away by a rounded corner
    // reads back as exactly magenta.
    PixelTest::Render draw() { return drawEditor (juce::Colours::magenta); }

    // The background gradient at a height: top, middle stop at 0.6, bottom.
    static juce::Colour backgroundAt (float y)
    {
        // For example, y 300 gives t ≈ 0.595, just below the stop, so the result is about 99 % of
        // the way from the top colour to the middle one. y 480 gives t ≈ 0.952, which is 88 % of
        // the way from the middle colour to the bottom one.
        const auto t = y / 504.0f;
        return t < 0.6f ? PixelTest::mix (Colors::bgShellTop, Colors::bgShellMid, t / 0.6f)
                        : PixelTest::mix (Colors::bgShellMid, Colors::bgShellBottom, (t - 0.6f) / 0.4f);
    }

    // Checks the strongest ink of a text box against its colour, and the ink's extent
    // against the text laid out in its font and centred (or left-aligned) in the box.
    static void expectText (const PixelTest::Render& drawn, const juce::String& text, juce::Rectangle<float> box,
                            juce::Colour colour, const juce::Font& font, bool centred, int tolerance = 4)
    {
        // The background used for finding ink is the modelled gradient at the box's vertical
        // centre.
        const auto background = backgroundAt (box.getCentreY());
        EXPECT_TRUE (colourNear (PixelTest::strongestInk (drawn, box, background), colour, tolerance)) << text;

        const auto ink = PixelTest::inkExtent (drawn, box, background);
        // Centred text is placed by centredInk across the box width; left-aligned text is the
        // glyph ink shifted right by the box's x.
        const auto expected = centred ? PixelTest::centredInk (font, text, box.getX(), box.getWidth())
                                      : PixelTest::glyphInk (font, text) + box.getX();
        EXPECT_NEAR (ink.getStart(), expected.getStart(), 0.75f) << text;
        EXPECT_NEAR (ink.getEnd(), expected.getEnd(), 0.75f) << text;
    }
};

TEST_P (EditorPaint, BackgroundRunsThroughItsGradientInsideTheFrame)
{
    const auto drawn = draw();
    for (const auto y : { 10.0f, 150.0f, 480.0f })
        EXPECT_TRUE (colourNear (drawn.at (400.0f, y), backgroundAt (y), 1)) << "y " << y;
    // x 188 is in the 8-unit gap between the first two section panels (184 to 192), where no panel
    // fill covers the gradient.
    EXPECT_TRUE (colourNear (drawn.at (188.0f, 300.0f), backgroundAt (300.0f), 1));

    // x 7 is inside the frame but left of the first panel, which starts at 14.
    EXPECT_TRUE (colourNear (drawn.at (7.0f, 300.0f), backgroundAt (300.0f), 1));
    // Samples a quarter unit in from the left, right and bottom edges (0.25, 734.75, 503.75) must
    // land on the border stroke.
    EXPECT_TRUE (colourNear (drawn.at (0.25f, 250.0f), Colors::borderShell, 1));
    EXPECT_TRUE (colourNear (drawn.at (734.75f, 250.0f), Colors::borderShell, 1));
    EXPECT_TRUE (colourNear (drawn.at (300.0f, 503.75f), Colors::borderShell, 1));
    // (0.25, 0.25) lies outside the rounded outline, so only the magenta render background shows
    // there, and it is compared exactly.
    EXPECT_EQ (drawn.at (0.25f, 0.25f), juce::Colours::magenta) << "the corners are rounded";
}

TEST_P (EditorPaint, HeaderRuleAndFooterRule)
{
    const auto drawn = draw();
    // Samples at 39.75 and 40.25 straddle y 40, so the header rule must cover both, while y 41 is
    // plain gradient again.
    EXPECT_TRUE (colourNear (drawn.at (400.0f, 39.75f), Colors::borderHeader, 1));
    EXPECT_TRUE (colourNear (drawn.at (400.0f, 40.25f), Colors::borderHeader, 1));
    EXPECT_TRUE (colourNear (drawn.at (400.0f, 41.0f), backgroundAt (41.0f), 1));

    // The footer rule is checked against bgShellMid with zero tolerance, and y 491 already shows
    // the gradient.
    EXPECT_TRUE (colourNear (drawn.at (100.0f, 488.75f), Colors::bgShellMid, 0));
    EXPECT_TRUE (colourNear (drawn.at (100.0f, 489.25f), Colors::bgShellMid, 0));
    EXPECT_TRUE (colourNear (drawn.at (100.0f, 491.0f), backgroundAt (491.0f), 1));
}

TEST_P (EditorPaint, LogoIsTenBarsOfTheirHeightsCentredOnTheHeaderLine)
{
    const auto drawn = draw();
    // Each bar is checked at its middle, just inside its top and bottom ends, just above it, and
    // in the gap after it.
    const float heights[] = { 4.75f, 8.3125f, 13.0625f, 17.8125f, 15.4375f, 10.6875f, 14.25f, 9.5f, 5.9375f, 3.5625f };

    for (int i = 0; i < 10; ++i)
    {
        // Bars step 3.1 units from 20.465. x + 0.85 probes inside a bar and x + 2.4 probes the
        // gap; for bar 0 these are 21.315 and 22.865.
        const auto x = 20.465f + 3.1f * (float) i;
        // Bars are centred on y 20, so bar 0, which is 4.75 high, spans 17.625 to 22.375.
        const auto top = 20.0f - heights[i] / 2.0f;
        EXPECT_TRUE (colourNear (drawn.at (x + 0.85f, 20.0f), Colors::logoFill, 1)) << "bar " << i;
        EXPECT_TRUE (colourNear (drawn.at (x + 0.85f, top + 0.75f), Colors::logoFill, 1)) << "bar " << i;
        EXPECT_TRUE (colourNear (drawn.at (x + 0.85f, top + heights[i] - 0.75f), Colors::logoFill, 1)) << "bar " << i;
        EXPECT_TRUE (colourNear (drawn.at (x + 0.85f, top - 0.75f), backgroundAt (top), 1)) << "bar " << i;
        EXPECT_TRUE (colourNear (drawn.at (x + 2.4f, 20.0f), backgroundAt (20.0f), 1)) << "gap after bar " << i;
    }
}

TEST_P (EditorPaint, SectionDividerFadesInFromBothEnds)
{
    const auto drawn = draw();
    // The fully faded colour is read from the render just below the divider rather than from
    // backgroundAt.
    const auto background = drawn.at (367.0f, 213.0f);
    // Maps a proportion along the divider's 695-unit span from x 20: 0.5 gives 367.5 and 0.175
    // gives about 141.6.
    const auto fadedAt = [] (float proportion) { return 20.0f + proportion * 695.0f; };

    EXPECT_TRUE (colourNear (drawn.at (fadedAt (0.5f), 210.0f), Colors::borderDivider, 1));
    EXPECT_TRUE (colourNear (drawn.at (fadedAt (0.36f), 209.75f), Colors::borderDivider, 1));
    // At 0.175 and 0.825 of the span the divider must be half blended with the background, so the
    // fade is symmetric about the middle.
    EXPECT_TRUE (colourNear (drawn.at (fadedAt (0.175f), 210.0f), PixelTest::mix (background, Colors::borderDivider, 0.5f), 2));
    EXPECT_TRUE (colourNear (drawn.at (fadedAt (0.825f), 210.0f), PixelTest::mix (background, Colors::borderDivider, 0.5f), 2));
    // Half a unit inside each end, the divider has faded fully into the background.
    EXPECT_TRUE (colourNear (drawn.at (20.5f, 210.0f), background, 1));
    EXPECT_TRUE (colourNear (drawn.at (714.5f, 210.0f), background, 1));
    EXPECT_TRUE (colourNear (drawn.at (fadedAt (0.5f), 211.0f), background, 1));
}

TEST_P (EditorPaint, FooterOrnamentIsThreeDashesAroundTheMiddle)
{
    const auto drawn = draw();
    // Three dashes centred on x 354, 367 and 380, 13 apart; each is sampled on both sides of y 496
    // and just above it.
    for (const auto x : { 354.0f, 367.0f, 380.0f })
    {
        EXPECT_TRUE (colourNear (drawn.at (x, 495.75f), ornament, 1)) << x;
        EXPECT_TRUE (colourNear (drawn.at (x, 496.25f), ornament, 1)) << x;
        EXPECT_TRUE (colourNear (drawn.at (x, 494.5f), backgroundAt (494.5f), 1)) << x;
    }

    // The gap samples fall halfway between neighbouring dash centres.
    for (const auto gap : { 360.5f, 373.5f })
        EXPECT_TRUE (colourNear (drawn.at (gap, 496.0f), backgroundAt (496.0f), 1)) << gap;
}

// The title's glyph boxes, without surrounding whitespace: the version is placed from them.
float titleGlyphBoxWidth()
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (Fonts::title(), "Norvane", 0.0f, 0.0f);
    // Start 0 with count −1 covers every glyph of the title.
    return glyphs.getBoundingBox (0, -1, false).getWidth();
}

TEST_P (EditorPaint, HeaderTextsInTheirColoursAndTypefaces)
{
    const auto drawn = draw();
    expectText (drawn, "QUORIN AUDIO", { 60.0f, 2.0f, 160.0f, 36.0f }, Colors::textBrand, Fonts::brand(), false);
    expectText (drawn, "Norvane", { 20.0f, 56.0f, titleGlyphBoxWidth() + 5.0f, 24.0f }, Colors::textTitle, Fonts::title(), false);

    // The version starts 10 px after the end of the title's glyph boxes.
    const auto versionLeft = 20.0f + (float) (int) titleGlyphBoxWidth() + 10.0f;
    // The cast truncates the title width before adding. For example, a width of 101.7 places the
    // version at 20 + 101 + 10 = 131.
    expectText (drawn, "v1.1", { versionLeft, 62.0f, 60.0f, 14.0f }, Colors::textBrand, Fonts::version(), false);
}

TEST_P (EditorPaint, TitleIsDrawnInTheEmbeddedTypefaceNotAFallback)
{
    const auto drawn = draw();
    const auto ink = PixelTest::inkExtent (drawn, { 20.0f, 56.0f, titleGlyphBoxWidth() + 5.0f, 24.0f }, backgroundAt (68.0f));
    const auto ours = PixelTest::glyphInk (Fonts::title(), "Norvane").getLength();
    // The same text in a font requested by name only shows the width a substituted typeface would
    // give.
    const auto fallback = PixelTest::glyphInk (PixelTest::nameOnlyFont ("Instrument Sans", 30.0f), "Norvane").getLength();

    // The two widths must differ by more than 3, or the 1-unit check below could not tell the
    // embedded face from a substitute.
    ASSERT_GT (std::abs (ours - fallback), 3.0f);
    EXPECT_NEAR (ink.getLength(), ours, 1.0f);
}

TEST_P (EditorPaint, TopRowLabelsAndValuesWithUnits)
{
    const auto drawn = draw();
    expectText (drawn, "IN", { 11.0f, 90.0f, 80.0f, 12.0f }, Colors::textLabel, Fonts::label(), true);
    expectText (drawn, "OUT", { 570.0f, 90.0f, 80.0f, 12.0f }, Colors::textLabel, Fonts::label(), true);
    expectText (drawn, "DRY / WET", { 644.0f, 90.0f, 80.0f, 12.0f }, Colors::textLabel, Fonts::label(), true);
    expectText (drawn, "0.0 dB", { 15.0f, 170.0f, 72.0f, 13.0f }, Colors::textValue, Fonts::value(), true);
    expectText (drawn, "0.0 dB", { 574.0f, 170.0f, 72.0f, 13.0f }, Colors::textValue, Fonts::value(), true);
    expectText (drawn, "100 %", { 648.0f, 170.0f, 72.0f, 13.0f }, Colors::textValue, Fonts::value(), true);

    // Values set through the host parameters must reach the painted texts on the next render. The
    // negative gain is expected with the UTF-8 sign string written below, and the positive gain
    // with a plus.
    setFromHost (ParameterLayout::IDs::mix, 0.0f);
    setFromHost (ParameterLayout::IDs::inputGain, -3.5f);
    setFromHost (ParameterLayout::IDs::outputGain, 12.0f);
    const auto changed = draw();
    expectText (changed, "0 %", { 648.0f, 170.0f, 72.0f, 13.0f }, Colors::textValue, Fonts::value(), true);
    expectText (changed, juce::String::fromUTF8 ("\xe2\x88\x92" "3.5 dB"), { 15.0f, 170.0f, 72.0f, 13.0f }, Colors::textValue, Fonts::value(), true);
    expectText (changed, "+12.0 dB", { 574.0f, 170.0f, 72.0f, 13.0f }, Colors::textValue, Fonts::value(), true);
}

TEST_P (EditorPaint, SectionKnobValuesAndLabelsFollowTheKnobs)
{
    setFromHost (ParameterLayout::IDs::warmth, 64.0f);
    setFromHost (ParameterLayout::IDs::character, -12.0f);
    setFromHost (ParameterLayout::IDs::presence, 2.3f);
    setFromHost (ParameterLayout::IDs::stereoFocus, -100.0f);
    const auto drawn = draw();

    // Large knobs' labels use a 13-unit DM Sans font built here with the extra argument 0.12;
    // small knobs' labels use Fonts::label.
    const auto largeLabel = Fonts::fromTypeface (FontLoader::getDMSansTypeface(), 13.0f, 0.12f);
    struct Case
    {
        juce::String value;
        const char* label;
        float cx;
        bool large;
    };

    const auto minus = juce::String::fromUTF8 ("\xe2\x88\x92");
    const Case cases[] = {
        { "64 %", "WARMTH", 99.0f, true }, { minus + "12", "TYPE", 99.0f, false },
        { "0", "SOFTNESS", 277.0f, true }, { "0 %", "ATTACK", 277.0f, false },
        { "0", "TILT", 455.0f, true }, { "+2.3 dB", "PRESENCE", 455.0f, false },
        { "0 %", "COHESION", 633.0f, true }, { minus + "100", "STEREO", 633.0f, false },
    };

    // The section panels' faint fill lies over these texts.
    for (const auto& c : cases)
    {
        // A large knob's value box starts at 348, 4 below the knob's bottom (260 + 84 = 344); a
        // small one's starts at 439, 2 below 389 + 48 = 437. Each label follows 2 below its value
        // box of 15 or 13.
        const auto valueTop = c.large ? 348.0f : 439.0f;
        expectText (drawn, c.value, { c.cx - 36.0f, valueTop, 72.0f, c.large ? 15.0f : 13.0f }, Colors::textValue,
                    c.large ? Fonts::valueLarge() : Fonts::value(), true, 6);
        expectText (drawn, c.label, { c.cx - 40.0f, valueTop + (c.large ? 17.0f : 15.0f), 80.0f, 11.0f }, Colors::textLabel,
                    c.large ? largeLabel : Fonts::label(), true, 6);
    }
}

TEST_P (EditorPaint, InnerDividersSitBetweenTheLargeKnobsLabelAndTheSmallKnob)
{
    const auto drawn = draw();
    for (const auto cx : { 99.0f, 277.0f, 455.0f, 633.0f })
    {
        // The inner divider lies around y 376.25 to 376.5, between the large knob's label (348 +
        // 17 + 11 = 376) and the small knob at 389. It must reach 19 left of centre but stop
        // before 21, and it must not extend to y 377.5.
        EXPECT_TRUE (colourNear (drawn.at (cx, 376.25f), Colors::dividerInner, 2)) << cx;
        EXPECT_TRUE (colourNear (drawn.at (cx - 19.0f, 376.5f), Colors::dividerInner, 2)) << cx;
        EXPECT_GT (PixelTest::channelDistance (drawn.at (cx - 21.0f, 376.5f), Colors::dividerInner), 1) << cx;
        EXPECT_GT (PixelTest::channelDistance (drawn.at (cx, 377.5f), Colors::dividerInner), 1) << cx;
    }
}
// GoogleTest's Bool generator yields false then true, which paramName names Designed and
// Zoomed200.
INSTANTIATE_TEST_SUITE_P (Size, EditorPaint, ::testing::Bool(), EditorDrawnAtTwiceItsSize::paramName);
} // namespace
