#pragma once

#include "settings/EditorZoomRange.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

// The user's choice of editor size, as a zoom of the designed 735 x 504 layout: the layout
// never changes, the whole editor is drawn scaled.
namespace EditorZoom
{
inline constexpr int designWidth = 735;
inline constexpr int designHeight = 504;

// The sizes the settings offer.
inline constexpr std::array<float, 5> choices { 0.75f, 1.0f, 1.25f, 1.5f, 2.0f };

// The zoom at which the editor fills a window of this size (in the same pixels as the host's
// scale), keeping its aspect ratio: the larger of the two ratios wins, to the nearest 1/64.
float forWindowSize (juce::Point<float> windowSize, float hostScale);

// Where a window that has grown from its top-left corner goes so that it lies in the screen's
// usable area: moved back as little as possible, and to the area's top-left edge where it is
// larger than the area.
juce::Point<int> topLeftKeepingOnScreen (juce::Rectangle<int> window, juce::Rectangle<int> usableArea);

// "150 %".
juce::String displayText (float zoom);

// The per-user settings file beside the preset folder, and the zoom remembered in it.
juce::File userSettingsFile();
float remembered();
void remember (float zoom);
} // namespace EditorZoom
