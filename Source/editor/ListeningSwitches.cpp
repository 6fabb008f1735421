/*
 * Keeps BYPASS and DELTA in step with the processor. BYPASS writes the bypass parameter and DELTA
 * writes an atomic flag in the shared state. refresh reads both back, together with the host's
 * bypass flag. bypassFollower calls refresh whenever the parameter moves; any other change shows
 * only when the owner calls refresh. Toggles are set without notification, so a refresh never
 * fires onClick and writes back.
 */
#include "ListeningSwitches.h"

#include "EditorParts.h"
#include "QuorinAudio/Colors.h"

namespace Colors = QuorinAudio::Colors;

// Members are built in declaration order, so both buttons, bypass and shared exist before
// bypassFollower can call refresh.
ListeningSwitches::ListeningSwitches (juce::AudioParameterBool& bypassParameter, SharedWithEditor& sharedWithEditor)
    : bypass (bypassParameter),
      shared (sharedWithEditor),
      bypassFollower (bypassParameter, [this] (float) { refresh(); })
{
    setUp (bypassButton, EditorParts::bypass, "BYPASS", Colors::rose,
           "Bypass - hear the input untouched, delayed to stay in time. It is the host's bypass too");
    setUp (deltaButton, EditorParts::delta, "DELTA",  Colors::warm,
           "Delta - hear only what the processing adds: the output minus the dry signal");

    // The bypass is not one of the sound's parameters, so it takes no gesture: one click sets it,
    // as a host's bypass button does.
    bypassButton.onClick = [this] { bypass.setValueNotifyingHost (bypassButton.getToggleState() ? 1.0f : 0.0f); };
    // The flag is read back by refresh with the same relaxed order.
    deltaButton.onClick = [this] { shared.listeningToDelta.store (deltaButton.getToggleState(), std::memory_order_relaxed); };

    // setUp leaves both toggles off; this shows the processor's actual state from the start.
    refresh();
}

void ListeningSwitches::setUp (juce::TextButton& button, const juce::String& componentId, const juce::String& text, juce::Colour lit,
                               const juce::String& tooltip)
{
    button.setComponentID (componentId);
    button.setButtonText (text);
    button.setTooltip (tooltip);
    button.setClickingTogglesState (true);
    button.setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
    button.setColour (juce::TextButton::buttonOnColourId, lit);
    button.setColour (juce::TextButton::textColourOffId, Colors::textLabel);
    button.setColour (juce::TextButton::textColourOnId, Colors::litButtonText);
    addAndMakeVisible (button);
}

void ListeningSwitches::refresh()
{
    // The button lights when either the parameter or the host's own bypass is on, so an LV2 host's
    // bypass lights it while the parameter stays off.
    const auto bypassed = bypass.get() || shared.bypassedByHost.load (std::memory_order_relaxed);
    bypassButton.setToggleState (bypassed, juce::dontSendNotification);
    deltaButton.setToggleState (shared.listeningToDelta.load (std::memory_order_relaxed), juce::dontSendNotification);

    // The bypass is what is heard while it is on: DELTA shows as overridden, and can still be set.
    deltaButton.setAlpha (bypassed ? overriddenAlpha : 1.0f);
}

void ListeningSwitches::resized()
{
    // BYPASS sits at the left edge and DELTA at the right; in the 104 px the editor gives, that
    // leaves 104 - 52 - 46 = 6 px between them.
    bypassButton.setBounds (0, 0, 52, getHeight());
    deltaButton.setBounds (getWidth() - 46, 0, 46, getHeight());
}
