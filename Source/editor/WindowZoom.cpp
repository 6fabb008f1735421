/*
 * Keeps the editor's zoom, clamped by EditorZoom::limited, and reports every change through
 * onShown with the draw scale, hostScale times zoom; a corner drag previews sizes and its release
 * commits one through choose.
 */
#include "WindowZoom.h"

#include "EditorZoom.h"

WindowZoom::WindowZoom (SessionState& sessionState)
    : session (sessionState)
{
}

void WindowZoom::start (ZoomCorner& corner)
{
    corner.onDragStart = [this] { zoomAtDragStart = zoom; };
    corner.onDrag = [this] (juce::Point<float> moved)
    {
        // The design size times the full scale at drag start, plus the drag offset, is turned back
        // into a zoom.
        const auto windowAtStart = juce::Point<float> ((float) EditorZoom::designWidth, (float) EditorZoom::designHeight)
                                   * (zoomAtDragStart * hostScale);
        show (EditorZoom::forWindowSize (windowAtStart + moved, hostScale));
    };
    corner.onDragEnd = [this] { choose (zoom); };

    const auto zoomOfTheSession = session.editorZoom();
    // A session zoom of 0 or less counts as unset.
    show (zoomOfTheSession > 0.0f ? zoomOfTheSession : EditorZoom::remembered());
}

void WindowZoom::setHostScale (float newScale)
{
    hostScale = newScale;
    show (zoom);
}

void WindowZoom::choose (float newZoom)
{
    show (newZoom);
    session.setEditorZoom (zoom);
    EditorZoom::remember (zoom);
}

void WindowZoom::show (float newZoom)
{
    zoom = EditorZoom::limited (newZoom);

    if (onShown != nullptr)
        onShown (zoom, hostScale * zoom);
}
