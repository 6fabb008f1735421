#pragma once

#include "GearButton.h"
#include "plugin/PluginProcessor.h"
#include "PresetBar.h"
#include "QuorinAudio/SectionPanel.h"
#include "QuorinAudio/SoftwareLookAndFeel.h"
#include "SettingsOverlay.h"
#include "ZoomCorner.h"
#include "StageMeters.h"

#include <array>
#include <memory>
#include <vector>

// The plug-in window: eleven knobs bound to their parameters, GAIN MATCH bound to the
// processor's auto-gain flag, RESET, four section panels, the meters and the settings
// overlay. It repaints whenever a knob changes; the meters follow the audio on their own.
class NorvaneEditor : public juce::AudioProcessorEditor
{
public:
    explicit NorvaneEditor (NorvaneProcessor&);
    ~NorvaneEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // The host's display scale. The editor is drawn at this scale times the user's zoom.
    void setScaleFactor (float newScale) override;

    // The user's zoom of the whole editor; its layout stays at the designed size. Choosing a
    // zoom remembers it for the user's new editors and for this session.
    void chooseZoom (float zoom);
    float getZoom() const noexcept { return zoom; }

    // Returns every parameter of the processor, oversampling included, to its default.
    void resetAllParameters();

    // A knob's right-click menu, and the text field it opens to type the knob's value.
    enum KnobMenuItem
    {
        typeValueItem = 1,
        resetToDefaultItem
    };
    void showKnobMenu (juce::Slider& knob);
    void knobMenuChosen (juce::Slider& knob, int item);
    juce::TextEditor valueEntry;

    // Sets a parameter from typed text as a host does, clamped and snapped to the parameter;
    // text that is not a number leaves it as it was. Says whether the text was a number.
    static bool setFromTypedText (juce::RangedAudioParameter& parameter, const juce::String& text);

    // The value text under a section knob: a whole number when the value is within 0.05 of
    // one (never "-0"), otherwise one decimal place.
    static juce::String knobValueText (double value);
    static juce::String mixValueText (double value);

    // Where a knob sits: the top row, or one of the sections, in the order of their panels.
    enum class KnobGroup
    {
        topRow,
        character,
        transient,
        spectral,
        cohesion
    };

    // A knob's width and height in pixels.
    enum class KnobSize
    {
        topRow = 62,
        large = 84,
        small = 48
    };

    // Everything the editor knows of one knob. The table holds one per knob, in member order.
    struct KnobDescription
    {
        juce::Slider NorvaneEditor::*slider;
        const juce::String& parameterId;
        KnobGroup group;
        KnobSize size;
        const char* label;
        juce::Colour colour;
        bool bipolar;
        const char* tooltip;
    };

    static const std::array<KnobDescription, 11>& knobTable();

    struct KnobConfig
    {
        juce::Slider* slider;
        juce::Colour colour;
        bool bipolar;
    };

    NorvaneProcessor& norvaneProcessor;
    QuorinAudio::SoftwareLookAndFeel lookAndFeel;

    juce::Slider inputGainSlider;
    juce::Slider outputGainSlider;
    juce::Slider mixSlider;
    juce::Slider warmthSlider;
    juce::Slider characterSlider;
    juce::Slider transientSoftnessSlider;
    juce::Slider attackSmoothSlider;
    juce::Slider spectralTiltSlider;
    juce::Slider presenceSlider;
    juce::Slider cohesionSlider;
    juce::Slider stereoFocusSlider;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, 11> sliderAttachments;

    juce::TextButton gainMatchButton;
    StageMeters stageMeters { norvaneProcessor.meters() };
    std::array<QuorinAudio::SectionPanel, 4> sectionPanels;
    GearButton gearButton;
    PresetBar presetBar { norvaneProcessor };
    juce::TextButton resetButton { "RESET" };
    ZoomCorner zoomCorner;
    SettingsOverlay settingsOverlay;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> oversamplingAttachment;
    juce::TooltipWindow tooltipWindow { this, 2000 };
    std::vector<KnobConfig> knobConfigs;

private:
    juce::Slider& knobOf (const KnobDescription&);
    void drawKnobValueAndLabel (juce::Graphics&, juce::Slider&, const juce::String& label, bool isLarge);
    void drawSectionDividers (juce::Graphics&);
    void layOutTopRow();
    void layOutSections();
    void setUpKnobs();
    void setUpValueEntry();
    void mouseDown (const juce::MouseEvent&) override;
    juce::RangedAudioParameter& parameterOf (const juce::Slider& knob);
    juce::Slider* editedKnob = nullptr;
    void setUpGainMatchButton();
    void setUpResetButton();
    void setUpSettingsOverlay();
    void setUpZoom();
    void showZoom (float newZoom);
    void announceNewWindowSize();
    void keepStandaloneWindowOnScreen();

    float hostScale = 1.0f;
    float zoom = 1.0f;
    float zoomAtDragStart = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NorvaneEditor)
};
