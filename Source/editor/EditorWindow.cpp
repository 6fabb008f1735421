#include "EditorWindow.h"

#include "EditorZoom.h"
#include "QuorinAudio/Colors.h"
#include "QuorinAudio/Fonts.h"

namespace EditorWindow
{
namespace
{
using namespace QuorinAudio;

constexpr int designWidth = EditorZoom::designWidth;
constexpr int designHeight = EditorZoom::designHeight;

void drawText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Colour colour, const juce::Font& font)
{
    g.setColour (colour);
    g.setFont (font);
    g.drawText (text, area, juce::Justification::centredLeft, true);
}

void drawBackground (juce::Graphics& g, float w, float h)
{
    juce::ColourGradient background (Colors::bgShellTop, 0.0f, 0.0f, Colors::bgShellBottom, 0.0f, h, false);
    background.addColour (0.6, Colors::bgShellMid);
    g.setGradientFill (background);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 12.0f);

    g.setColour (Colors::borderShell);
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), 12.0f, 1.0f);

    g.setColour (Colors::borderHeader);
    g.drawLine (0.0f, 40.0f, w, 40.0f, 1.0f);
}

// Ten bars of a level meter, centred on the header's middle line.
void drawLogo (juce::Graphics& g)
{
    constexpr float barHeights[] = { 0.20f, 0.35f, 0.55f, 0.75f, 0.65f, 0.45f, 0.60f, 0.40f, 0.25f, 0.15f };
    g.setColour (Colors::logoFill);

    for (size_t i = 0; i < std::size (barHeights); ++i)
    {
        const auto height = 23.75f * barHeights[i];
        g.fillRoundedRectangle (20.465f + 3.1f * (float) i, 20.0f - height / 2.0f, 1.705f, height, 0.558f);
    }
}

// The version follows the title 10 px after its last visible glyph, however wide it is.
float versionX (const juce::String& title, const juce::Font& titleFont)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (titleFont, title, 0.0f, 0.0f);
    return (float) (int) glyphs.getBoundingBox (0, -1, false).getWidth() + 30.0f;
}

void drawHeader (juce::Graphics& g)
{
    drawLogo (g);
    drawText (g, "QUORIN AUDIO", { 60.0f, 0.0f, 160.0f, 40.0f }, Colors::textBrand, Fonts::brand());

    const juce::String title = "Norvane";
    const auto titleFont = Fonts::title();
    drawText (g, title, { 20.0f, 56.0f, 300.0f, 24.0f }, Colors::textTitle, titleFont);
    drawText (g, "v1.1", { versionX (title, titleFont), 62.0f, 60.0f, 14.0f }, Colors::textBrand, Fonts::version());
}

// A rule between the top row and the sections that fades in from both ends.
void drawSectionDivider (juce::Graphics& g, float w)
{
    juce::ColourGradient fade (juce::Colours::transparentBlack, 20.0f, 209.5f, juce::Colours::transparentBlack, w - 20.0f, 209.5f, false);
    fade.addColour (0.35, Colors::borderDivider);
    fade.addColour (0.65, Colors::borderDivider);
    g.setGradientFill (fade);
    g.fillRect (juce::Rectangle<float> (20.0f, 209.5f, w - 40.0f, 1.0f));
}

void drawFooter (juce::Graphics& g, int width, int height)
{
    const auto w = (float) width;
    const auto h = (float) height;
    g.setColour (Colors::bgShellMid);
    g.drawLine (0.0f, h - 15.0f, w, h - 15.0f, 1.0f);

    const auto m = (float) (width / 2);
    g.setColour (juce::Colour (0xff121c26));
    for (const auto offset : { -18.0f, -5.0f, 8.0f })
        g.fillRoundedRectangle (m + offset, h - 8.75f, 10.0f, 1.5f, 1.0f);
}
} // namespace

void drawFrame (juce::Graphics& g, int width, int height)
{
    drawBackground (g, (float) width, (float) height);
    drawHeader (g);
    drawSectionDivider (g, (float) width);
    drawFooter (g, width, height);
}

void keepDesignedSize (juce::AudioProcessorEditor& editor)
{
    editor.setResizeLimits (designWidth, designHeight, designWidth, designHeight);
}

// A new transform reaches the wrappers that follow the editor's bounds in their parent, but
// the LV2 wrapper asks its host for a new window size only when the editor reports a resize.
// A resize to one pixel wider and back gives it one. That wrapper fits the editor to its own
// window in between, so the limits let the wider size stand until the editor goes back.
void announceNewSize (juce::AudioProcessorEditor& editor)
{
    editor.setResizeLimits (designWidth, designHeight, designWidth + 1, designHeight);
    editor.setSize (designWidth + 1, designHeight);
    editor.setSize (designWidth, designHeight);
    keepDesignedSize (editor);
}

// The Standalone's window is fitted to the editor by its wrapper first; it is moved once that
// is done.
void keepStandaloneOnScreen (juce::AudioProcessorEditor& editor)
{
    if (editor.processor.wrapperType != juce::AudioProcessor::wrapperType_Standalone)
        return;

    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<juce::Component> (&editor)]
    {
        auto* window = safe != nullptr ? safe->getTopLevelComponent() : nullptr;

        if (window == nullptr || window == safe.getComponent() || ! window->isOnDesktop())
            return;

        if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window->getScreenBounds()))
            window->setTopLeftPosition (EditorZoom::topLeftKeepingOnScreen (window->getScreenBounds(), display->userArea));
    });
}
} // namespace EditorWindow
