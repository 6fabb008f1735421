#pragma once

#include "KnobTable.h"
#include "KnobValueEntry.h"
#include "presets/EditSession.h"
#include "QuorinAudio/SectionPanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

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

// The eleven knobs bound to their parameters, the four section panels they sit in, the texts
// under and over them, and the field that types a value. It lies over the whole editor and
// takes no press itself. Every drag, double-click, typed value, menu reset and burst of wheel
// steps is one undo step.
class KnobPanel : public juce::Component
{
public:
    // Readouts and menus open in the popup layer, above every other control.
    KnobPanel (juce::AudioProcessorValueTreeState&, EditSession&, juce::Component& popupLayer);
    ~KnobPanel() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    Knob& knobFor (const juce::String& parameterId);

    // Ends a burst of wheel steps now rather than once the wheel has rested, so that its step
    // is in the history.
    void finishWheelBurst();

    // Every text the panel draws, with the box it is drawn in, for checks of the layout.
    struct TextBox
    {
        juce::String text;
        juce::Rectangle<float> area;
        juce::Font font;
        juce::Colour colour;
    };
    std::vector<TextBox> drawnTexts();

    // The value under a knob at rest: the parameter's own text with its unit, and a true
    // minus sign: "+2.0 dB", "40 %", "\u2212" "10".
    static juce::String valueText (juce::Slider& knob);

private:
    // A burst of wheel steps is one edit; it ends once the wheel has rested this long.
    struct WheelBurst : juce::Timer
    {
        std::function<void()> onEnd;
        void timerCallback() override;
    };
    static constexpr int wheelRestMilliseconds = 400;

    void setUpKnob (Knob&, const KnobDescription&);
    void bindKnobs();
    void recordEdits (Knob&);
    void mouseDown (const juce::MouseEvent&) override;
    juce::RangedAudioParameter& parameterOf (const juce::Slider& knob);
    Knob& knobOf (const KnobDescription&);
    void layOutTopRow();
    void layOutSections();
    void drawSectionDividers (juce::Graphics&);

    juce::AudioProcessorValueTreeState& parameters;
    EditSession& session;
    juce::Component& popupLayer;

    std::array<Knob, knobCount> knobs;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>, knobCount> attachments;
    std::array<QuorinAudio::SectionPanel, sectionCount> sectionPanels;
    KnobValueEntry valueEntry { session };
    WheelBurst wheelBurst;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobPanel)
};
