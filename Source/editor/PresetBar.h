#pragma once

#include "AudioStopWatch.h"
#include "HistoryButton.h"
#include "KeyHints.h"
#include "presets/EditSession.h"
#include "presets/PresetFolder.h"
#include "processor/SharedWithEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

// The preset bar of the header: previous and next buttons, the current preset's name with a
// mark while any setting differs from it, then undo and redo; a press on the name opens the
// preset menu. It follows the processor with a light timer, so a host's restore shows up too.
class PresetBar : public juce::Component,
                  private juce::Timer
{
public:
    // What the bar works on.
    struct Links
    {
        juce::AudioProcessorValueTreeState& parameters;
        SessionState& state;
        EditSession& session;
        const SharedWithEditor& shared;
        bool standalone = false;
        // Tells the host that the program changed.
        std::function<void()> programChanged;
        // The editor's undo and redo, which its keys take too.
        std::function<void()> undo, redo;
    };

    explicit PresetBar (Links);
    ~PresetBar() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

    // Called on the message thread after the processor's preset or state changed.
    std::function<void()> onProcessorChange;

    // Loads a preset, or shows why it cannot.
    void choose (const PresetEntry& preset);
    // Loads the preset one step along the list, wrapping around at its ends.
    void step (int direction);
    // Saves the present settings under a name, asking before it replaces a file.
    void saveAs (const juce::String& name);
    // Deletes the current preset's file after asking, if it is a user preset.
    void deleteCurrent();

    // What the bar shows in place of the name after a failure; empty otherwise.
    const juce::String& getMessage() const { return message; }
    // What the bar says in place of the name while something keeps audio from running, shown
    // when no message is; empty otherwise.
    const juce::String& getStatus() const { return status; }
    // A message or status as the bar draws it in place of the name: on one line, or on two in
    // smaller type when one is too short, so that it is read whole.
    juce::GlyphArrangement noticeLayout (const juce::String& notice) const;
    // Looks at the processor now, as the timer does ten times a second.
    void refresh();

    juce::TextButton previousButton { "<" };
    juce::TextButton nextButton { ">" };
    HistoryButton undoButton { HistoryButton::Direction::back, "Undo (" + KeyHints::command() + "+Z)" };
    HistoryButton redoButton { HistoryButton::Direction::forward, "Redo (" + KeyHints::command() + "+Shift+Z)" };

private:
    void timerCallback() override;
    juce::Result load (const PresetEntry& preset);
    void showMenu();
    void giveKeyboardBackToTheEditor();
    void askForName (const juce::String& name, const juce::String& problem);
    void show (const juce::Result& result);
    juce::Component* dialogOwner();
    int currentEntryIndex() const;
    void watchAudio();
    void showHistory();
    juce::Rectangle<int> nameArea() const;
    const juce::String& notice() const;
    void showNotice();

    Links links;
    std::vector<PresetEntry> entries;
    juce::String message;
    juce::String status;
    juce::uint32 shownChangeCount = 0;
    juce::uint32 shownEditCount = 0;
    int messageTicks = 0;
    AudioStopWatch audioStopWatch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBar)
};
