#pragma once

#include "CompareBar.h"
#include "GearButton.h"
#include "processor/PluginProcessor.h"
#include "PresetBar.h"
#include "QuorinAudio/SectionPanel.h"
#include "QuorinAudio/SoftwareLookAndFeel.h"
#include "SettingsOverlay.h"
#include "ZoomCorner.h"
#include "StageMeters.h"

#include <array>
#include <memory>
#include <vector>

// A knob that says when a turn of the mouse wheel is about to move it, so that a burst of
// wheel steps can become one undo step that starts before the first of them.
class Knob : public juce::Slider
{
public:
    std::function<void()> onWheel;

    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override
    {
        if (onWheel != nullptr)
            onWheel();

        juce::Slider::mouseWheelMove (event, wheel);
    }
};

// The plug-in window: eleven knobs bound to their parameters, GAIN MATCH bound to the
// processor's auto-gain flag, RESET, undo and redo, A/B compare, four section panels, the
// meters and the settings overlay. It repaints whenever a knob changes; the meters follow the
// audio on their own. The keyboard belongs to the host: no control keeps the focus after a
// click, and the editor takes only its own shortcuts, undo and redo.
class NorvaneEditor : public juce::AudioProcessorEditor,
                      private juce::Timer
{
public:
    explicit NorvaneEditor (NorvaneProcessor&);
    ~NorvaneEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

    // Shows what the editor follows of the engine beyond the parameters (the latency, the A/B
    // slot in use) as it is now, as its timer does five times a second.
    void followProcessor();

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

    // The value under a knob at rest: the parameter's own text with its unit, and a true
    // minus sign: "+2.0 dB", "40 %", "\u2212" "10".
    static juce::String valueText (juce::Slider& knob);

    // Every text the editor draws itself, with the box it is drawn in, for checks of the layout.
    struct TextBox
    {
        juce::String text;
        juce::Rectangle<float> area;
        juce::Font font;
        juce::Colour colour;
    };
    std::vector<TextBox> drawnTexts();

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
        Knob NorvaneEditor::*slider;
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

    Knob inputGainSlider;
    Knob outputGainSlider;
    Knob mixSlider;
    Knob warmthSlider;
    Knob characterSlider;
    Knob transientSoftnessSlider;
    Knob attackSmoothSlider;
    Knob spectralTiltSlider;
    Knob presenceSlider;
    Knob cohesionSlider;
    Knob stereoFocusSlider;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, 11> sliderAttachments;

    juce::TextButton gainMatchButton;
    StageMeters stageMeters { norvaneProcessor.meters() };
    std::array<QuorinAudio::SectionPanel, 4> sectionPanels;
    GearButton gearButton;
    PresetBar presetBar { norvaneProcessor };
    CompareBar compareBar { norvaneProcessor.session };
    juce::TextButton resetButton { "RESET" };
    ZoomCorner zoomCorner;
    SettingsOverlay settingsOverlay;
    std::unique_ptr<juce::ParameterAttachment> oversamplingAttachment;
    juce::TooltipWindow tooltipWindow { this, 2000 };
    std::vector<KnobConfig> knobConfigs;

    // A burst of wheel steps is one edit; it ends once the wheel has rested this long.
    struct WheelBurst : juce::Timer
    {
        std::function<void()> onEnd;
        void timerCallback() override;
    };
    WheelBurst wheelBurst;
    static constexpr int wheelRestMilliseconds = 400;

private:
    Knob& knobOf (const KnobDescription&);
    void timerCallback() override;
    void keepKeyboardForTheHost (juce::Component&);
    void recordEdits (Knob&);
    void bindOversamplingChoice();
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
