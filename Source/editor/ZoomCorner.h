#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The grip in the editor's bottom-right corner. Dragging it resizes the editor; it is drawn
// only while the pointer is over it or dragging, so the resting editor looks as designed.
//
// It also sees that the window it sits in is painted whole after the window changes size. On
// X11, JUCE 7 repaints a window that grows before its native window knows the new size, which
// reaches only the part it had before; where no window manager makes the system repaint the
// rest (a plain X server, or a slow or tiling manager that configures first and exposes late),
// that part stays unpainted until something under the pointer repaints. The Standalone's window
// opens at 100 % and grows to a remembered zoom right after it is shown.
class ZoomCorner : public juce::Component,
                   private juce::ComponentListener
{
public:
    ZoomCorner();
    ~ZoomCorner() override;

    void parentHierarchyChanged() override;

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
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentBeingDeleted (juce::Component&) override;
    void watchWindow (juce::Component* window);

    bool dragging = false;
    juce::Component* watchedWindow = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZoomCorner)
};
