/*
 * Pins down the theme: each palette colour's exact ARGB value, and both embedded typefaces loaded
 * once and reused. It also checks each named font's typeface, height and kerning, and exact-name
 * lookup in the embedded resource table. An off-screen render shows the named fonts draw with the
 * embedded glyphs rather than a system font found by family name.
 */
#include "PixelTestUtils.h"
#include "QuorinAudio/Colors.h"
#include "QuorinAudio/FontLoader.h"
#include "QuorinAudio/Fonts.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <cstring>

namespace
{
using namespace QuorinAudio;

// One palette entry: its name for failure messages and the translucency check, the colour under
// test, and the expected ARGB.
struct NamedColour
{
    const char* name;
    juce::Colour colour;
    juce::uint32 argb;
};

const NamedColour palette[] = {
    { "bgDeep", Colors::bgDeep, 0xFF080E14 },
    { "bgShellTop", Colors::bgShellTop, 0xFF162430 },
    { "bgShellMid", Colors::bgShellMid, 0xFF101A24 },
    { "bgShellBottom", Colors::bgShellBottom, 0xFF0C141E },
    { "bgInput", Colors::bgInput, 0xFF162430 },
    { "borderShell", Colors::borderShell, 0xFF1E2E3C },
    { "borderSection", Colors::borderSection, 0xFF1A2A38 },
    { "borderHeader", Colors::borderHeader, 0xFF18242E },
    { "borderDivider", Colors::borderDivider, 0xFF243848 },
    { "borderButton", Colors::borderButton, 0xFF243848 },
    { "dividerInner", Colors::dividerInner, 0xFF141E28 },
    { "teal", Colors::teal, 0xFF4BB8E0 },
    { "warm", Colors::warm, 0xFFE0913E },
    { "rose", Colors::rose, 0xFFCC5670 },
    { "mint", Colors::mint, 0xFF38C898 },
    { "knobBodyLight", Colors::knobBodyLight, 0xFF2E4258 },
    { "knobBodyMid", Colors::knobBodyMid, 0xFF1A2C3A },
    { "knobBodyDark", Colors::knobBodyDark, 0xFF101C28 },
    { "knobInnerLight", Colors::knobInnerLight, 0xFF243848 },
    { "knobInnerDark", Colors::knobInnerDark, 0xFF0E1820 },
    { "knobTrack", Colors::knobTrack, 0xFF0C1620 },
    { "knobTrackDeep", Colors::knobTrackDeep, 0xFF060C14 },
    { "knobStroke", Colors::knobStroke, 0xFF0A1420 },
    { "knobHighlight", Colors::knobHighlight, 0x0BFFFFFF },
    { "tickMark", Colors::tickMark, 0xFF1A2838 },
    { "textTitle", Colors::textTitle, 0xFFC8D8EA },
    { "textValue", Colors::textValue, 0xFFC0D0E2 },
    { "textLabel", Colors::textLabel, 0xFF7A9AB0 },
    { "textUnit", Colors::textUnit, 0xFF6888A0 },
    { "textBrand", Colors::textBrand, 0xFF5A7A92 },
    { "textMuted", Colors::textMuted, 0xFF3A5268 },
    { "logoFill", Colors::logoFill, 0xFF4A6A82 },
    { "litButtonText", Colors::litButtonText, 0xFF080E14 },
};

TEST (Theme, PaletteHasExactValuesAndOnlyTheHighlightIsTranslucent)
{
    for (const auto& entry : palette)
    {
        EXPECT_EQ (entry.colour.getARGB(), entry.argb) << entry.name;
        // Every entry must be opaque except the one named knobHighlight, which must not be.
        EXPECT_EQ (entry.colour.isOpaque(), std::strcmp (entry.name, "knobHighlight") != 0) << entry.name;
    }
}

TEST (Theme, EachTypefaceIsParsedOnceAndKeptForEveryCall)
{
    const auto dmSans = FontLoader::getDMSansTypeface();
    const auto instrumentSans = FontLoader::getInstrumentSansTypeface();

    ASSERT_NE (dmSans, nullptr);
    ASSERT_NE (instrumentSans, nullptr);
    // Equal raw pointers on a second call show the loader returns the same typeface object instead
    // of parsing again.
    EXPECT_EQ (FontLoader::getDMSansTypeface().get(), dmSans.get());
    EXPECT_EQ (FontLoader::getInstrumentSansTypeface().get(), instrumentSans.get());
    EXPECT_EQ (dmSans->getName(), "DM Sans");
    EXPECT_EQ (instrumentSans->getName(), "Instrument Sans");
}

// A font factory with the typeface flag, height and extra kerning it must produce.
struct NamedFont
{
    const char* name;
    juce::Font (*make)();
    bool instrumentSans;
    float height;
    float extraKerning;
};

TEST (Theme, NamedFontsUseTheirTypefaceHeightAndKerning)
{
    const NamedFont fonts[] = {
        { "label", Fonts::label, false, 12.0f, 0.12f },
        { "labelLarge", Fonts::labelLarge, false, 13.0f, 0.12f },
        { "sectionTitle", Fonts::sectionTitle, false, 13.0f, 0.22f },
        { "brand", Fonts::brand, false, 13.0f, 0.2f },
        { "button", Fonts::button, false, 13.0f, 0.06f },
        { "version", Fonts::version, false, 12.0f, 0.0f },
        { "value", Fonts::value, false, 15.0f, -0.01f },
        { "valueLarge", Fonts::valueLarge, false, 17.0f, -0.01f },
        { "title", Fonts::title, true, 30.0f, 0.0f },
    };

    for (const auto& entry : fonts)
    {
        const auto font = entry.make();
        // The flag picks which loader's typeface the font must share. Pointer equality means the
        // font holds that object itself, not one matched by name.
        const auto expectedTypeface = entry.instrumentSans ? FontLoader::getInstrumentSansTypeface()
                                                           : FontLoader::getDMSansTypeface();
        EXPECT_EQ (font.getTypefacePtr().get(), expectedTypeface.get()) << entry.name;
        EXPECT_FLOAT_EQ (font.getHeight(), entry.height) << entry.name;
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), entry.extraKerning) << entry.name;
        // Every named font must be plain: no bold, italic or underline.
        EXPECT_FALSE (font.isBold() || font.isItalic() || font.isUnderlined()) << entry.name;
    }
}

// A font that only names its family is resolved by name and lands on a system font; the
// named fonts must draw with the embedded glyphs.
TEST (Theme, TextDrawnInANamedFontHasTheEmbeddedTypefacesWidth)
{
    const juce::String text = "QUORIN AUDIO";
    const auto ours = Fonts::brand();
    const auto byNameOnly = PixelTest::nameOnlyFont (ours.getTypefaceName(), ours.getHeight(), ours.getExtraKerningFactor());

    const auto oursWidth = PixelTest::glyphInk (ours, text).getLength();
    // Guards the test itself. Unless the name-only font differs by more than 3 px, a match below
    // would prove nothing.
    ASSERT_GT (std::abs (PixelTest::glyphInk (byNameOnly, text).getLength() - oursWidth), 3.0f)
        << "the fallback font measures like ours, so this test could not tell them apart";

    const auto drawn = PixelTest::render (200, 40, 1.0f, juce::Colours::black, [&] (juce::Graphics& g)
    {
        g.setColour (juce::Colours::white);
        g.setFont (ours);
        // White on black, so the ink measured against black spans exactly the drawn glyphs.
        g.drawText (text, juce::Rectangle<float> (10.0f, 0.0f, 190.0f, 40.0f), juce::Justification::centredLeft, false);
    });

    EXPECT_NEAR (PixelTest::inkExtent (drawn, { 0.0f, 0.0f, 200.0f, 40.0f }, juce::Colours::black).getLength(), oursWidth, 1.0f);
}

TEST (Theme, ResourcesAreFoundByNameAndNothingElse)
{
    struct Resource
    {
        const char* name;
        const char* data;
        int size;
        const char* file;
    };

    const Resource resources[] = {
        { "DMSans_ttf", BinaryData::DMSans_ttf, BinaryData::DMSans_ttfSize, "DMSans.ttf" },
        { "InstrumentSans_ttf", BinaryData::InstrumentSans_ttf, BinaryData::InstrumentSans_ttfSize, "InstrumentSans.ttf" },
    };

    // Exactly two resources, so the loop covers the whole list in order.
    ASSERT_EQ (BinaryData::namedResourceListSize, 2);

    for (int i = 0; i < 2; ++i)
    {
        const auto& resource = resources[i];
        // size starts at -1 so the checks also prove the lookup wrote to it.
        int size = -1;
        EXPECT_EQ (BinaryData::getNamedResource (resource.name, size), resource.data);
        EXPECT_EQ (size, resource.size);
        EXPECT_GT (size, 10000);
        EXPECT_EQ (juce::ByteOrder::bigEndianInt (resource.data), 0x00010000u) << "not a TrueType font";
        // The index-based lists must hold the same names and original filenames, in the same order
        // as the lookups.
        EXPECT_STREQ (BinaryData::namedResourceList[i], resource.name);
        EXPECT_STREQ (BinaryData::originalFilenames[i], resource.file);
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (resource.name), resource.file);
    }

    // Lookup needs the exact, case-sensitive name: a lower-case name, the original filename, a
    // prefix and a suffixed name all miss.
    for (const char* miss : { "", "dmsans_ttf", "DMSans.ttf", "DMSans_tt", "InstrumentSans_ttf2" })
    {
        int size = -1;
        EXPECT_EQ (BinaryData::getNamedResource (miss, size), nullptr) << miss;
        // A miss returns nullptr and sets size to 0.
        EXPECT_EQ (size, 0) << miss;
        EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (miss), nullptr) << miss;
    }

    int size = -1;
    // A null name is a miss too, with size set to 0.
    EXPECT_EQ (BinaryData::getNamedResource (nullptr, size), nullptr);
    EXPECT_EQ (size, 0);
}
} // namespace
