/*
 * Renders SectionPanel off-screen over the mid shell background and samples its pixels. It must
 * let every click through, draw its title upper-case and centred in a translucent accent, and
 * paint an outline and a faint white gradient. A fixed 170 by 245 bounds keeps the sampled points
 * on the panel's edges.
 */
#include "PixelTestUtils.h"
#include "QuorinAudio/Colors.h"
#include "QuorinAudio/FontLoader.h"
#include "QuorinAudio/Fonts.h"
#include "QuorinAudio/SectionPanel.h"

#include <gtest/gtest.h>

namespace
{
using namespace QuorinAudio;

TEST (SectionPanel, LetsEveryClickThroughToWhatItFrames)
{
    SectionPanel panel ("Spectral", Colors::teal);
    bool interceptsItself = true, interceptsChildren = true;
    // Both flags start true, so the test passes only if the call writes false to each.
    panel.getInterceptsMouseClicks (interceptsItself, interceptsChildren);
    EXPECT_FALSE (interceptsItself);
    EXPECT_FALSE (interceptsChildren);
}

TEST (SectionPanel, DrawsItsTitleUpperCaseCentredInTheTranslucentAccent)
{
    const juce::String titles[] = { "Character", "Transient", "Cohesion" };
    const juce::Colour accents[] = { Colors::warm, Colors::rose, Colors::mint };

    // The same checks run for three title and accent pairs, so colour or centring that works for
    // only one word is caught.
    for (int i = 0; i < 3; ++i)
    {
        SectionPanel panel (titles[i], accents[i]);
        panel.setBounds (0, 0, 170, 245);
        const auto drawn = PixelTest::renderComponent (panel, 4.0f, Colors::bgShellMid);
        // The title band spans y 10 to 34 across the full width. Ink is judged against the
        // background sampled near the left edge inside that band, so the panel's own fill is part
        // of the reference.
        const juce::Rectangle<float> titleBox (0.0f, 10.0f, 170.0f, 24.0f);

        // Fully covered glyph pixels: the accent at alpha 0x8c over the panel's faint fill.
        const auto underTitle = drawn.at (4.0f, 20.0f);
        EXPECT_TRUE (PixelTest::colourNear (PixelTest::strongestInk (drawn, titleBox, underTitle),
                                            PixelTest::over (underTitle, accents[i].withAlpha ((juce::uint8) 0x8c)), 2))
            << titles[i];

        const auto titleFont = Fonts::fromTypeface (FontLoader::getDMSansTypeface(), 13.0f, 0.22f);
        const auto ink = PixelTest::inkExtent (drawn, titleBox, underTitle);
        // The text is measured upper-cased because that is how the panel draws it. Each end of the
        // ink must lie within 0.75 px of where the font places it when centred over 0 to 170.
        const auto expected = PixelTest::centredInk (titleFont, titles[i].toUpperCase(), 0.0f, 170.0f);
        EXPECT_NEAR (ink.getStart(), expected.getStart(), 0.75f) << titles[i];
        EXPECT_NEAR (ink.getEnd(), expected.getEnd(), 0.75f) << titles[i];
    }
}

TEST (SectionPanel, IsOutlinedAndLiftsTheBackgroundOnlyFaintly)
{
    SectionPanel panel ("Cohesion", Colors::mint);
    panel.setBounds (0, 0, 170, 245);
    const auto drawn = PixelTest::renderComponent (panel, 2.0f, Colors::bgShellMid);

    EXPECT_TRUE (PixelTest::colourNear (drawn.at (0.5f, 120.0f), Colors::borderSection, 1));
    EXPECT_TRUE (PixelTest::colourNear (drawn.at (169.5f, 120.0f), Colors::borderSection, 1));
    EXPECT_TRUE (PixelTest::colourNear (drawn.at (85.0f, 244.5f), Colors::borderSection, 1));

    // White at alpha 4/255 at the top, fading to 1/255 at the bottom.
    EXPECT_TRUE (PixelTest::colourNear (drawn.at (85.0f, 2.0f), PixelTest::over (Colors::bgShellMid, juce::Colour (0x04ffffffu)), 2));
    EXPECT_TRUE (PixelTest::colourNear (drawn.at (85.0f, 240.0f), PixelTest::over (Colors::bgShellMid, juce::Colour (0x01ffffffu)), 1));
    // The green channel comparison shows the gradient falls from top to bottom, even though both
    // ends only need to be near their targets.
    EXPECT_GT (drawn.at (85.0f, 2.0f).getGreen(), drawn.at (85.0f, 240.0f).getGreen());
}
} // namespace
