#pragma once

#include <juce_core/juce_core.h>

// The key that undo, redo and the fine drag take, as each platform names it: the framework's
// command modifier, Cmd on macOS and Ctrl elsewhere (a ctrl-click is a right-click on macOS).
namespace KeyHints
{
inline juce::String command()
{
   #if JUCE_MAC
    return "Cmd";
   #else
    return "Ctrl";
   #endif
}
} // namespace KeyHints
