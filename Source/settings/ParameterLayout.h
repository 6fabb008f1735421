#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace ParameterLayout
{
    // These IDs are stored in host sessions and preset files: they must never change.
    namespace IDs
    {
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

    // The names of the parameter tree as the framework writes it into the plug-in state, and as
    // preset files hold it: a root of this type with one child per parameter.
    namespace Tree
    {
        static const juce::Identifier type { "Parameters" };
        static const juce::Identifier parameterType { "PARAM" };
        static const juce::Identifier idProperty { "id" };
        static const juce::Identifier valueProperty { "value" };
    }

    juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    // The bypass: the host's (VST3, AU) and the editor's switch, one state. It is not one of the
    // parameters above, which make the sound: presets, the A/B slots and undo leave it alone, and
    // only the session's state keeps it. Its ID gives the VST3 parameter number that hosts knew
    // the framework's own bypass by, 'byps', so their automation and saved values of the bypass
    // still reach it.
    std::unique_ptr<juce::AudioParameterBool> createBypassParameter();
}
