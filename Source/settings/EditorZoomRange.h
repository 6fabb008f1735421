#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

// The editor zooms a session may keep, as a scale of the designed layout. The saved state
// brings a stored zoom into this range; the editor offers its choices within it.
namespace EditorZoom
{
inline constexpr float smallest = 0.75f;
inline constexpr float largest = 2.0f;
inline constexpr float standard = 1.0f;

// Brings any zoom into the range; anything that is not a number becomes the standard.
inline float limited (float zoom)
{
    return std::isfinite (zoom) ? juce::jlimit (smallest, largest, zoom) : standard;
}
} // namespace EditorZoom
