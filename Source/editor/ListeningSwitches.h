#pragma once

#include "processor/SharedWithEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>

// BYPASS and DELTA, beside the A/B bar: the two ways to hear what the plug-in does. BYPASS is
// the bypass parameter, which a VST3 host's bypass sets too; it also lights while an LV2 host
// bypasses through its own enable port. DELTA plays only what the processing adds; it is a
// listening aid of this editor's, not a setting. Neither is an undo step. While BYPASS is on,
// DELTA is dimmed: the bypass is what is heard.
class ListeningSwitches : public juce::Component
{
public:
    ListeningSwitches (juce::AudioParameterBool& bypass, SharedWithEditor& shared);

    void resized() override;

    // Shows the switches as the processor has them now.
    void refresh();

    juce::TextButton bypassButton;
    juce::TextButton deltaButton;

    // How DELTA shows while the bypass overrides it.
    static constexpr float overriddenAlpha = 0.4f;

private:
    void setUp (juce::TextButton&, const juce::String& componentId, const juce::String& text, juce::Colour lit, const juce::String& tooltip);

    juce::AudioParameterBool& bypass;
    SharedWithEditor& shared;
    juce::ParameterAttachment bypassFollower;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ListeningSwitches)
};
