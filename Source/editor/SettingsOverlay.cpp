/*
 * Builds and lays out the settings panel that sits over the dimmed editor: labelled combo boxes
 * for oversampling, render quality, saturation and size, a reset button, a close button, and text
 * lines for latency and the product. The owner fills the boxes through the set...Choices calls,
 * and each call resets its box so that item ID i + 1 stands for choice i. The owner passes latency
 * through showLatency, which repaints only on a change. Every position is a fixed offset inside a
 * 320 x 356 panel centred by getPanelBounds, so paint and resized have to agree with it and with
 * each other.
 */
#include "SettingsOverlay.h"

#include "EditorZoom.h"

#include "QuorinAudio/Colors.h"
#include "QuorinAudio/Fonts.h"

namespace
{
using namespace QuorinAudio;

// panelWidth also sets the width of every text line drawn by drawPanelLine, so changing it widens
// the title and latency lines too.
constexpr int panelWidth = 320;
constexpr int panelHeight = 356;

// Draws one centred line across the full panel width, with top measured from the panel's top edge;
// the final true shortens text that does not fit with an ellipsis.
void drawPanelLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> panel, int top, int height,
                    juce::Colour colour, const juce::Font& font)
{
    g.setColour (colour);
    g.setFont (font);
    g.drawText (text, juce::Rectangle<int> (panel.getX(), panel.getY() + top, panelWidth, height).toFloat(),
                juce::Justification::centred, true);
}

// Gives every row label the same font, colour and left alignment; dontSendNotification keeps
// setText from calling the label's listeners.
void setUpRowLabel (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (Fonts::button());
    label.setColour (juce::Label::textColourId, Colors::textValue);
    label.setJustificationType (juce::Justification::centredLeft);
}
} // namespace

SettingsOverlay::SettingsOverlay()
{
    // Both flags are true: the overlay takes presses on the dimmed area itself, so they reach
    // mouseDown, and its children still take their own.
    setInterceptsMouseClicks (true, true);

    closeButton.setButtonText (juce::String::fromUTF8 ("\xc3\x97"));
    closeButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    closeButton.setColour (juce::TextButton::textColourOffId, Colors::textLabel);
    // Closing only hides the overlay; it keeps its box contents for the next showing.
    closeButton.onClick = [this] { setVisible (false); };
    addAndMakeVisible (closeButton);

    setUpRowLabel (oversamplingLabel, "Oversampling");
    addAndMakeVisible (oversamplingLabel);

    addAndMakeVisible (oversamplingBox);

    setUpRowLabel (renderLabel, "Render");
    addAndMakeVisible (renderLabel);
    renderBox.setTooltip ("The oversampling of offline renders and bounces, when it is above the playback choice");
    addAndMakeVisible (renderBox);

    setUpRowLabel (saturationLabel, "Saturation");
    addAndMakeVisible (saturationLabel);
    saturationBox.setTooltip ("Clean keeps the warmth's harmonics from folding back as harshness; Classic is the "
                              "saturation of sessions saved before there was a choice");
    addAndMakeVisible (saturationBox);

    setUpRowLabel (sizeLabel, "Size");
    addAndMakeVisible (sizeLabel);

    // Item IDs are index + 1 because a ComboBox keeps ID 0 for no selection; showZoom selects by
    // that ID, while chosenZoom reads the index directly.
    for (size_t i = 0; i < EditorZoom::choices.size(); ++i)
        sizeBox.addItem (EditorZoom::displayText (EditorZoom::choices[i]), (int) i + 1);
    // Starts on the standard size until the owner calls showZoom with the zoom in use.
    showZoom (EditorZoom::standard);
    addAndMakeVisible (sizeBox);

    resetAllButton.setButtonText ("Reset All Parameters");
    resetAllButton.setColour (juce::TextButton::buttonColourId, Colors::bgInput);
    resetAllButton.setColour (juce::TextButton::textColourOffId, Colors::textLabel);
    resetAllButton.setColour (juce::TextButton::buttonOnColourId, Colors::teal);
    resetAllButton.setColour (juce::TextButton::textColourOnId, Colors::litButtonText);
    addAndMakeVisible (resetAllButton);
}

SettingsOverlay::~SettingsOverlay() = default;

juce::Rectangle<int> SettingsOverlay::getPanelBounds() const
{
    // In an overlay smaller than the panel, x or y comes out negative and the panel is clipped on
    // both sides; e.g. a 1000 x 600 overlay places it at (340, 122).
    return { (getWidth() - panelWidth) / 2, (getHeight() - panelHeight) / 2, panelWidth, panelHeight };
}

void SettingsOverlay::setOversamplingChoices (const juce::StringArray& choices)
{
    // Clearing first makes a repeat call replace the list rather than append to it. Selecting ID 1
    // without notification shows the first choice and does not tell the box's listeners, so a
    // caller that wants another value shown selects it afterwards.
    oversamplingBox.clear (juce::dontSendNotification);
    oversamplingBox.addItemList (choices, 1);
    oversamplingBox.setSelectedId (1, juce::dontSendNotification);
}

void SettingsOverlay::showRendersAreNotMadeHere()
{
    // Replaces the tooltip set in the constructor, and the disabled box takes no selection.
    renderBox.setEnabled (false);
    renderBox.setTooltip ("Not used here: the standalone program plays live and never renders offline");
}

void SettingsOverlay::setRenderChoices (const juce::StringArray& choices)
{
    renderBox.clear (juce::dontSendNotification);
    renderBox.addItemList (choices, 1);
    renderBox.setSelectedId (1, juce::dontSendNotification);
}

void SettingsOverlay::setSaturationChoices (const juce::StringArray& choices)
{
    saturationBox.clear (juce::dontSendNotification);
    saturationBox.addItemList (choices, 1);
    saturationBox.setSelectedId (1, juce::dontSendNotification);
}

void SettingsOverlay::showZoom (float zoom)
{
    // Matches by displayed text rather than by float equality, so two zooms that display the same
    // text count as the same size.
    for (size_t i = 0; i < EditorZoom::choices.size(); ++i)
        if (EditorZoom::displayText (EditorZoom::choices[i]) == EditorZoom::displayText (zoom))
        {
            sizeBox.setSelectedId ((int) i + 1, juce::dontSendNotification);
            return;
        }

    // When no offered size matches, the box shows the zoom's own text with no item selected, and
    // chosenZoom then returns nothing.
    sizeBox.setText (EditorZoom::displayText (zoom), juce::dontSendNotification);
}

std::optional<float> SettingsOverlay::chosenZoom() const
{
    // The index is -1 while the box shows free text or nothing; otherwise index i maps back to
    // EditorZoom::choices[i], because the items were added in that order.
    const auto index = sizeBox.getSelectedItemIndex();
    if (index < 0)
        return std::nullopt;

    return EditorZoom::choices[(size_t) index];
}

namespace
{
// E.g. 64 samples at 48000 Hz gives "64 samples (1.33 ms)"; a rate of 0 leaves the milliseconds
// out, and a count of 1 takes the singular.
juce::String samplesText (int samples, double sampleRate)
{
    const auto text = juce::String (samples) + (samples == 1 ? " sample" : " samples");
    return sampleRate > 0.0 ? text + " (" + juce::String (1000.0 * samples / sampleRate, 2) + " ms)" : text;
}
} // namespace

juce::String SettingsOverlay::latencyText (int samples, double sampleRate)
{
    return "Latency " + samplesText (samples, sampleRate);
}

juce::String SettingsOverlay::playbackAloneText (int samples, double sampleRate)
{
    return "Playback alone " + samplesText (samples, sampleRate);
}

void SettingsOverlay::showLatency (int samples, int playbackAloneSamples, double sampleRate)
{
    const auto text = latencyText (samples, sampleRate);
    // Left empty when it equals the reported latency, so paint draws nothing in that slot.
    const auto alone = playbackAloneSamples != samples ? playbackAloneText (playbackAloneSamples, sampleRate) : juce::String();

    // Repaints only when a string changed, so frequent calls with the same values cost no redraw.
    if (text != latency || alone != playbackAlone)
    {
        latency = text;
        playbackAlone = alone;
        repaint();
    }
}

void SettingsOverlay::mouseDown (const juce::MouseEvent& event)
{
    // Presses inside the panel that miss every child land here and are ignored; only a press on
    // the dimmed surround hides the overlay.
    if (! getPanelBounds().contains (event.getPosition()))
        setVisible (false);
}

void SettingsOverlay::paint (juce::Graphics& g)
{
    g.fillAll (Colors::bgDeep.withAlpha ((juce::uint8) 0xb2));

    const auto panel = getPanelBounds();
    g.setColour (Colors::bgShellTop);
    g.fillRoundedRectangle (panel.toFloat(), 8.0f);
    g.setColour (Colors::borderShell);
    g.drawRoundedRectangle (panel.toFloat(), 8.0f, 1.0f);

    // Tops are offsets from the panel's top and interleave with the child rows set in resized: the
    // latency lines at 140 and 156 fall between the saturation row (110 to 134) and the reset
    // button (176), and the divider at 246 lies under the size row (212 to 236).
    drawPanelLine (g, "SETTINGS", panel, 14, 20, Colors::textTitle, Fonts::label());
    drawPanelLine (g, latency, panel, 140, 16, Colors::textLabel, Fonts::label());
    drawPanelLine (g, playbackAlone, panel, 156, 16, Colors::textLabel, Fonts::label());

    g.setColour (Colors::borderSection);
    // Runs from 20 to 300, leaving a 20-pixel margin on each side of the 320-wide panel.
    g.drawLine ((float) panel.getX() + 20.0f, (float) panel.getY() + 246.0f,
                (float) panel.getX() + 300.0f, (float) panel.getY() + 246.0f, 1.0f);

    drawPanelLine (g, "QUORIN AUDIO", panel, 258, 18, Colors::textBrand, Fonts::brand());
    drawPanelLine (g, productName, panel, 280, 16, Colors::textTitle, Fonts::button());
    drawPanelLine (g, "v1.1", panel, 298, 14, Colors::textBrand, Fonts::version());
    drawPanelLine (g, "Interface design by Quorin Audio", panel, 314, 14, Colors::textLabel, Fonts::label());
}

void SettingsOverlay::resized()
{
    const auto panel = getPanelBounds();
    // Positions are relative to the panel, so the children follow it when a resize re-centres it.
    const auto place = [panel] (juce::Component& child, int x, int y, int w, int h)
    { child.setBounds (panel.getX() + x, panel.getY() + y, w, h); };

    place (closeButton, 290, 8, 22, 22);
    place (oversamplingLabel, 24, 50, 110, 24);
    place (oversamplingBox, 140, 50, 140, 24);
    place (renderLabel, 24, 80, 110, 24);
    place (renderBox, 140, 80, 140, 24);
    place (saturationLabel, 24, 110, 110, 24);
    place (saturationBox, 140, 110, 140, 24);
    // The size row sits below the reset button (176 to 206) rather than under saturation, which
    // leaves 140 to 172 free for the two painted latency lines.
    place (sizeLabel, 24, 212, 110, 24);
    place (sizeBox, 140, 212, 140, 24);
    place (resetAllButton, 65, 176, 190, 30);
}
