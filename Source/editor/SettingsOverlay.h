#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// The settings panel over the dimmed editor. It covers the whole editor while visible; a
// press outside its 320 x 356 panel, or the close button, hides it.
class SettingsOverlay : public juce::Component
{
public:
    SettingsOverlay();
    ~SettingsOverlay() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // The panel, centred in the overlay.
    juce::Rectangle<int> getPanelBounds() const;

    // Lists the oversampling parameter's choices, item ID i + 1 for choice i, the first shown.
    void setOversamplingChoices (const juce::StringArray& choices);

    // Shows a zoom in the size box: its item when it is one of the offered sizes, otherwise
    // its percentage as text (a size reached with the resize corner).
    void showZoom (float zoom);

    // The zoom of the size box's selected item, or nothing when the box shows another size.
    std::optional<float> chosenZoom() const;

    // Lists the render qualities, item ID i + 1 for choice i, the first shown.
    void setRenderChoices (const juce::StringArray& choices);
    // Greys the render quality where nothing renders offline (the Standalone), and says why.
    void showRendersAreNotMadeHere();

    // Lists the saturations, item ID i + 1 for choice i, the first shown.
    void setSaturationChoices (const juce::StringArray& choices);

    // Shows the latency the host compensates, at the rate and oversampling in use, and, while
    // renders run at a higher oversampling whose latency playback is held to, playback's own.
    void showLatency (int samples, int playbackAloneSamples, double sampleRate);
    static juce::String latencyText (int samples, double sampleRate);
    static juce::String playbackAloneText (int samples, double sampleRate);
    const juce::String& getLatencyText() const noexcept { return latency; }
    const juce::String& getPlaybackAloneText() const noexcept { return playbackAlone; }

    juce::ComboBox oversamplingBox;
    juce::Label renderLabel;
    juce::ComboBox renderBox;
    juce::Label saturationLabel;
    juce::ComboBox saturationBox;
    juce::TextButton resetAllButton;
    juce::TextButton closeButton;
    juce::Label oversamplingLabel;
    juce::ComboBox sizeBox;
    juce::Label sizeLabel;
    juce::String productName;

private:
    juce::String latency;
    juce::String playbackAlone;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsOverlay)
};
