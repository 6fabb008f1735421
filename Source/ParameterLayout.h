/*
 * Declares the parameter ID strings and the layout builder. The processor, the editor and the
 * layout code all look parameters up by these strings.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace ParameterLayout
{
    // These IDs are stored in host sessions and preset files: they must never change.
    namespace IDs
    {
        // Because these are static, each source file that includes this header gets its own
        // copies. The references kept in the layout and knob tables point at the including file's
        // copy.
        static const juce::String inputGain { "inputGain" };
        static const juce::String outputGain { "outputGain" };
        static const juce::String mix { "mix" };
        static const juce::String warmth { "warmth" };
        static const juce::String character { "character" };
        static const juce::String transientSoftness { "transientSoftness" };
        static const juce::String attackSmooth { "attackSmooth" };
        static const juce::String spectralTilt { "spectralTilt" };
        static const juce::String presence { "presence" };
        static const juce::String cohesion { "cohesion" };
        static const juce::String stereoFocus { "stereoFocus" };
        static const juce::String oversampling { "oversampling" };
    }

    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
}
