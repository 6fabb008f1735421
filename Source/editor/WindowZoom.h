#pragma once

#include "ZoomCorner.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

// The user's zoom of the whole editor, drawn at the host's display scale times the zoom while
// the layout keeps its designed size. A session's own zoom wins over the user's; choosing a
// zoom remembers it for the user's new editors and for this session.
class WindowZoom
{
public:
    WindowZoom (juce::AudioProcessorEditor&, std::atomic<float>& sessionZoom);

    // Shows the session's zoom, or the user's, and lets the corner drag the size.
    void start (ZoomCorner&);

    void setHostScale (float);
    void choose (float zoom);
    float current() const noexcept { return zoom; }

    // Told every zoom shown, chosen or not.
    std::function<void (float)> onShown;

private:
    void show (float newZoom);

    juce::AudioProcessorEditor& editor;
    std::atomic<float>& sessionZoom;
    float hostScale = 1.0f;
    float zoom = 1.0f;
    float zoomAtDragStart = 1.0f;
};
