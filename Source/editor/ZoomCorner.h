#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The grip in the editor's bottom-right corner. Dragging it resizes the editor; it is drawn
// only while the pointer is over it or dragging, so the resting editor looks as designed.
class ZoomCorner : public juce::Component
{
public:
    ZoomCorner();

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // Called on the press, on every drag with how far the pointer has moved since the press,
    // in screen pixels (the editor grows under the pointer, so its own are no use), and on
    // the release.
    std::function<void()> onDragStart;
    std::function<void (juce::Point<float>)> onDrag;
    std::function<void()> onDragEnd;

private:
    bool dragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZoomCorner)
};
