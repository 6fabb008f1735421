#pragma once

#include "ZoomCorner.h"
#include "settings/SessionState.h"

#include <functional>

// The user's zoom of the whole editor, drawn at the host's display scale times the zoom while
// the layout keeps its designed size. A session's own zoom wins over the user's; choosing a
// zoom remembers it for the user's new editors and for this session.
class WindowZoom
{
public:
    explicit WindowZoom (SessionState& session);

    // Shows the session's zoom, or the user's, and lets the corner drag the size.
    void start (ZoomCorner&);

    void setHostScale (float);
    void choose (float zoom);
    float current() const noexcept { return zoom; }

    // Told every zoom shown, chosen or not, with the scale the editor is to be drawn at.
    std::function<void (float zoom, float scale)> onShown;

private:
    void show (float newZoom);

    SessionState& session;
    float hostScale = 1.0f;
    float zoom = 1.0f;
    float zoomAtDragStart = 1.0f;
};
