#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's controls carry these component IDs (a knob carries its parameter's ID), so that
// tools and checks can find them in the component tree as the user sees it.
namespace EditorParts
{
inline const juce::String gainMatch { "gainMatch" };
inline const juce::String reset { "reset" };
inline const juce::String bypass { "bypass" };
inline const juce::String delta { "delta" };

// The first component in the tree under root, depth first in child order, that is a T and, if
// an ID is given, carries it.
template <typename T>
T* find (juce::Component& root, const juce::String& componentId = {})
{
    for (auto* child : root.getChildren())
    {
        if (auto* match = dynamic_cast<T*> (child); match != nullptr && (componentId.isEmpty() || child->getComponentID() == componentId))
            return match;

        if (auto* below = find<T> (*child, componentId))
            return below;
    }

    return nullptr;
}
} // namespace EditorParts
