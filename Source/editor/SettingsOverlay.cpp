#include "SettingsOverlay.h"

#include "EditorZoom.h"

#include "QuorinAudio/Colors.h"
#include "QuorinAudio/Fonts.h"

namespace
{
using namespace QuorinAudio;

constexpr int panelWidth = 320;
constexpr int panelHeight = 280;

void drawPanelLine (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> panel, int top, int height,
                    juce::Colour colour, const juce::Font& font)
{
    g.setColour (colour);
    g.setFont (font);
    g.drawText (text, juce::Rectangle<int> (panel.getX(), panel.getY() + top, panelWidth, height).toFloat(),
                juce::Justification::centred, true);
}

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
    setInterceptsMouseClicks (true, true);

    closeButton.setButtonText (juce::String::fromUTF8 ("\xc3\x97"));
    closeButton.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    closeButton.setColour (juce::TextButton::textColourOffId, Colors::textLabel);
    closeButton.onClick = [this] { setVisible (false); };
    addAndMakeVisible (closeButton);

    setUpRowLabel (oversamplingLabel, "Oversampling");
    addAndMakeVisible (oversamplingLabel);

    addAndMakeVisible (oversamplingBox);

    setUpRowLabel (sizeLabel, "Size");
    addAndMakeVisible (sizeLabel);

    for (size_t i = 0; i < EditorZoom::choices.size(); ++i)
        sizeBox.addItem (EditorZoom::displayText (EditorZoom::choices[i]), (int) i + 1);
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
    return { (getWidth() - panelWidth) / 2, (getHeight() - panelHeight) / 2, panelWidth, panelHeight };
}

void SettingsOverlay::setOversamplingChoices (const juce::StringArray& choices)
{
    oversamplingBox.clear (juce::dontSendNotification);
    oversamplingBox.addItemList (choices, 1);
    oversamplingBox.setSelectedId (1, juce::dontSendNotification);
}

void SettingsOverlay::showZoom (float zoom)
{
    for (size_t i = 0; i < EditorZoom::choices.size(); ++i)
        if (EditorZoom::displayText (EditorZoom::choices[i]) == EditorZoom::displayText (zoom))
        {
            sizeBox.setSelectedId ((int) i + 1, juce::dontSendNotification);
            return;
        }

    sizeBox.setText (EditorZoom::displayText (zoom), juce::dontSendNotification);
}

std::optional<float> SettingsOverlay::chosenZoom() const
{
    const auto index = sizeBox.getSelectedItemIndex();
    if (index < 0)
        return std::nullopt;

    return EditorZoom::choices[(size_t) index];
}

juce::String SettingsOverlay::latencyText (int samples, double sampleRate)
{
    const auto text = "Latency " + juce::String (samples) + (samples == 1 ? " sample" : " samples");
    return sampleRate > 0.0 ? text + " (" + juce::String (1000.0 * samples / sampleRate, 2) + " ms)" : text;
}

void SettingsOverlay::showLatency (int samples, double sampleRate)
{
    const auto text = latencyText (samples, sampleRate);

    if (text != latency)
    {
        latency = text;
        repaint();
    }
}

void SettingsOverlay::mouseDown (const juce::MouseEvent& event)
{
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

    drawPanelLine (g, "SETTINGS", panel, 14, 20, Colors::textTitle, Fonts::label());
    drawPanelLine (g, latency, panel, 78, 16, Colors::textLabel, Fonts::label());

    g.setColour (Colors::borderSection);
    g.drawLine ((float) panel.getX() + 20.0f, (float) panel.getY() + 170.0f,
                (float) panel.getX() + 300.0f, (float) panel.getY() + 170.0f, 1.0f);

    drawPanelLine (g, "QUORIN AUDIO", panel, 182, 18, Colors::textBrand, Fonts::brand());
    drawPanelLine (g, productName, panel, 204, 16, Colors::textTitle, Fonts::button());
    drawPanelLine (g, "v1.1", panel, 222, 14, Colors::textBrand, Fonts::version());
    drawPanelLine (g, "Interface design by Quorin Audio", panel, 238, 14, Colors::textLabel, Fonts::label());
}

void SettingsOverlay::resized()
{
    const auto panel = getPanelBounds();
    const auto place = [panel] (juce::Component& child, int x, int y, int w, int h)
    { child.setBounds (panel.getX() + x, panel.getY() + y, w, h); };

    place (closeButton, 290, 8, 22, 22);
    place (oversamplingLabel, 24, 50, 110, 24);
    place (oversamplingBox, 140, 50, 140, 24);
    place (sizeLabel, 24, 136, 110, 24);
    place (sizeBox, 140, 136, 140, 24);
    place (resetAllButton, 65, 100, 190, 30);
}
