#pragma once

#include "presets/EditSession.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A/B compare in the header: A and B choose the slot in use; the two copy buttons copy one
// slot's settings into the other. Every press is one undo step.
class CompareBar : public juce::Component
{
public:
    explicit CompareBar (EditSession&);

    void resized() override;

    // Lights the slot in use, as the session has it now.
    void refresh();

    juce::TextButton slotAButton { "A" };
    juce::TextButton slotBButton { "B" };
    juce::TextButton copyAToBButton;
    juce::TextButton copyBToAButton;

private:
    void choose (EditSession::Slot slot);

    EditSession& session;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CompareBar)
};
