#include "WindowZoom.h"

#include "EditorWindow.h"
#include "EditorZoom.h"

WindowZoom::WindowZoom (juce::AudioProcessorEditor& zoomedEditor, std::atomic<float>& zoomOfTheSession)
    : editor (zoomedEditor), sessionZoom (zoomOfTheSession)
{
}

void WindowZoom::start (ZoomCorner& corner)
{
    corner.onDragStart = [this] { zoomAtDragStart = zoom; };
    corner.onDrag = [this] (juce::Point<float> moved)
    {
        const auto windowAtStart = juce::Point<float> ((float) EditorZoom::designWidth, (float) EditorZoom::designHeight)
                                   * (zoomAtDragStart * hostScale);
        show (EditorZoom::forWindowSize (windowAtStart + moved, hostScale));
    };
    corner.onDragEnd = [this] { choose (zoom); };

    EditorWindow::keepDesignedSize (editor);
    const auto zoomOfTheSession = sessionZoom.load (std::memory_order_relaxed);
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
    sessionZoom.store (zoom, std::memory_order_relaxed);
    EditorZoom::remember (zoom);
}

// The editor's own setScaleFactor hands the host's scale here; the base's applies the product.
void WindowZoom::show (float newZoom)
{
    zoom = EditorZoom::limited (newZoom);

    if (onShown != nullptr)
        onShown (zoom);

    const auto previousTransform = editor.getTransform();
    editor.juce::AudioProcessorEditor::setScaleFactor (hostScale * zoom);

    if (editor.getTransform() != previousTransform)
    {
        EditorWindow::announceNewSize (editor);
        EditorWindow::keepStandaloneOnScreen (editor);
    }
}
