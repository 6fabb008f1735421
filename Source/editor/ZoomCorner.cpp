/*
 * A bottom-right resize handle that reports drag offsets in screen coordinates through
 * onDragStart, onDrag and onDragEnd, and draws its strokes only while hovered or dragged. It also
 * listens to its top-level component, so after each resize the window repaints on a later message
 * loop pass.
 */
#include "ZoomCorner.h"

#include "QuorinAudio/Colors.h"

ZoomCorner::ZoomCorner()
{
    setMouseCursor (juce::MouseCursor::BottomRightCornerResizeCursor);
}

ZoomCorner::~ZoomCorner()
{
    watchWindow (nullptr);
}

void ZoomCorner::parentHierarchyChanged()
{
    // Follows whichever top-level component the corner now sits in; with no parent it stops
    // watching.
    watchWindow (getParentComponent() != nullptr ? getTopLevelComponent() : nullptr);
}

void ZoomCorner::watchWindow (juce::Component* window)
{
    if (window == watchedWindow)
        return;

    // Detaches from the old window before attaching to the new one, so at most one window holds
    // this listener; the destructor passes nullptr for the same reason.
    if (watchedWindow != nullptr)
        watchedWindow->removeComponentListener (this);

    watchedWindow = window;

    if (watchedWindow != nullptr)
        watchedWindow->addComponentListener (this);
}

// Once the message loop runs again the native window has its new size, and the whole of it is
// painted.
void ZoomCorner::componentMovedOrResized (juce::Component& window, bool, bool wasResized)
{
    if (! wasResized)
        return;

    // The SafePointer skips the repaint if the window is deleted before the queued call runs.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<juce::Component> (&window)]
    {
        if (safe != nullptr)
            safe->repaint();
    });
}

void ZoomCorner::componentBeingDeleted (juce::Component& window)
{
    // Forgets a deleted window, so no later call removes a listener from it.
    if (&window == watchedWindow)
        watchedWindow = nullptr;
}

void ZoomCorner::mouseEnter (const juce::MouseEvent&)
{
    repaint();
}

void ZoomCorner::mouseExit (const juce::MouseEvent&)
{
    repaint();
}

void ZoomCorner::mouseDown (const juce::MouseEvent&)
{
    dragging = true;
    if (onDragStart)
        onDragStart();
}

void ZoomCorner::mouseDrag (const juce::MouseEvent& event)
{
    if (onDrag)
        onDrag (localPointToGlobal (event.position) - localPointToGlobal (event.mouseDownPosition));
}

void ZoomCorner::mouseUp (const juce::MouseEvent&)
{
    dragging = false;
    repaint();
    if (onDragEnd)
        onDragEnd();
}

// Three diagonal strokes, shortest nearest the corner.
void ZoomCorner::paint (juce::Graphics& g)
{
    // mouseEnter, mouseExit and mouseUp repaint to switch between drawn and hidden.
    if (! dragging && ! isMouseOver())
        return;

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    g.setColour (QuorinAudio::Colors::textLabel);

    for (const auto inset : { 4.0f, 8.0f, 12.0f })
        g.drawLine (w - inset, h - 2.0f, w - 2.0f, h - inset, 1.0f);
}
