#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Undo or redo in the preset bar: a button with a curved arrow, pointing back for undo and
// forward for redo, dimmed while there is nothing to take back or do again.
class HistoryButton : public juce::TextButton
{
public:
    enum class Direction
    {
        back,
        forward
    };

    HistoryButton (Direction, const juce::String& tooltip);

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    Direction direction;
};
