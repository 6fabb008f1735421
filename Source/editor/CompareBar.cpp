/*
 * A/B compare bar: two toggle buttons pick which settings slot the session has active, and two
 * copy buttons ask the session to copy one slot onto the other. Toggle states are only ever set by
 * refresh, from what the session reports.
 */
#include "CompareBar.h"

#include "QuorinAudio/Colors.h"

namespace
{
using namespace QuorinAudio;

void style (juce::TextButton& button, const juce::String& tooltip)
{
    button.setColour (juce::TextButton::buttonColourId, Colors::bgShellMid);
    button.setColour (juce::TextButton::buttonOnColourId, Colors::teal);
    button.setColour (juce::TextButton::textColourOffId, Colors::textLabel);
    button.setColour (juce::TextButton::textColourOnId, Colors::litButtonText);
    button.setTooltip (tooltip);
}
}

CompareBar::CompareBar (EditSession& s)
    : session (s)
{
    const auto arrow = juce::String::fromUTF8 ("\xe2\x86\x92");
    copyAToBButton.setButtonText ("A" + arrow + "B");
    copyBToAButton.setButtonText ("B" + arrow + "A");

    style (slotAButton, "Compare: settings A");
    style (slotBButton, "Compare: settings B");
    style (copyAToBButton, "Copy settings A to B");
    style (copyBToAButton, "Copy settings B to A");

    // The copy buttons do not change which slot is active, so they skip refresh.
    slotAButton.onClick = [this] { choose (EditSession::Slot::a); };
    slotBButton.onClick = [this] { choose (EditSession::Slot::b); };
    copyAToBButton.onClick = [this] { session.copySlot (EditSession::Slot::a); };
    copyBToAButton.onClick = [this] { session.copySlot (EditSession::Slot::b); };

    for (auto* button : { &slotAButton, &slotBButton, &copyAToBButton, &copyBToAButton })
        addAndMakeVisible (button);

    refresh();
}

void CompareBar::choose (EditSession::Slot slot)
{
    // switchSlot takes no slot, so it runs only when the chosen slot is not already active;
    // clicking the active slot changes nothing.
    if (session.activeSlot() != slot)
        session.switchSlot();

    refresh();
}

void CompareBar::refresh()
{
    const auto active = session.activeSlot();
    // Without dontSendNotification, setting the state would fire onClick and re-enter choose.
    slotAButton.setToggleState (active == EditSession::Slot::a, juce::dontSendNotification);
    slotBButton.setToggleState (active == EditSession::Slot::b, juce::dontSendNotification);
}

void CompareBar::resized()
{
    const auto h = getHeight();
    // The slot buttons sit at the left, 24 px wide with a 2 px gap; the copy buttons are 44 px
    // each, flush against the right edge.
    slotAButton.setBounds (0, 0, 24, h);
    slotBButton.setBounds (26, 0, 24, h);
    copyAToBButton.setBounds (getWidth() - 92, 0, 44, h);
    copyBToAButton.setBounds (getWidth() - 44, 0, 44, h);
}
