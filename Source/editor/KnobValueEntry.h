#pragma once

#include "presets/EditSession.h"

#include <juce_audio_processors/juce_audio_processors.h>

// A knob's right-click menu, and the text field it opens over the knob to type the knob's
// value. A typed value and a reset are each one undo step; Escape or a click elsewhere
// closes the field and changes nothing.
class KnobValueEntry : public juce::TextEditor
{
public:
    explicit KnobValueEntry (EditSession&);

    enum MenuItem
    {
        typeValueItem = 1,
        resetToDefaultItem
    };

    // Opens the menu at a knob, inside a component above every control.
    void showMenu (juce::Slider& knob, juce::RangedAudioParameter& parameter, juce::Component& menuParent);
    void menuChosen (juce::Slider& knob, juce::RangedAudioParameter& parameter, int item);

private:
    void openOver (juce::Slider& knob, juce::RangedAudioParameter& parameter);
    void finish (bool apply);

    EditSession& session;
    juce::RangedAudioParameter* edited = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobValueEntry)
};
