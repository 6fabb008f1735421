#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

// The settings panel over the dimmed editor. It covers the whole editor while visible; a
// press outside its 320 x 280 panel, or the close button, hides it.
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

    // Shows the latency the host compensates, at the rate and oversampling in use.
    void showLatency (int samples, double sampleRate);
    static juce::String latencyText (int samples, double sampleRate);
    const juce::String& getLatencyText() const noexcept { return latency; }

    juce::ComboBox oversamplingBox;
    juce::TextButton resetAllButton;
    juce::TextButton closeButton;
    juce::Label oversamplingLabel;
    juce::ComboBox sizeBox;
    juce::Label sizeLabel;
    juce::String productName;

private:
    juce::String latency;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsOverlay)
};
