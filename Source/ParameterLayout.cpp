/*
 * Builds the processor's parameter layout from a table of eleven float parameters, each made by
 * makeFloat, followed by the oversampling choice. Parameters are added in table order, and that
 * order is the order the processor's getParameters lists them in.
 */
#include "ParameterLayout.h"

namespace ParameterLayout
{
namespace
{
    struct FloatSpec
    {
        // A reference into the static ID strings. It is only read while makeFloat builds the
        // parameter, so the strings must outlive only that call.
        const juce::String& id;
        // Passed to juce::ParameterID as its version hint. transientSoftness and stereoFocus use
        // 2; all the others use 1.
        int versionHint;
        const char* name;
        float minimum, maximum, step, defaultValue;
        const char* label;
    };

    std::unique_ptr<juce::AudioParameterFloat> makeFloat (const FloatSpec& spec)
    {
        // The skew of 1.0 makes each range linear, and the step snaps values to it. For example,
        // Presence moves from -9.6 to 9.6 dB in 0.1 dB steps.
        return std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { spec.id, spec.versionHint },
            spec.name,
            juce::NormalisableRange<float> { spec.minimum, spec.maximum, spec.step, 1.0f },
            spec.defaultValue,
            juce::AudioParameterFloatAttributes().withLabel (spec.label));
    }
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    const FloatSpec floats[] = {
        { IDs::inputGain,         1, "Input Gain",         -12.0f,  12.0f, 0.1f,   0.0f, "dB" },
        { IDs::outputGain,        1, "Output Gain",        -12.0f,  12.0f, 0.1f,   0.0f, "dB" },
        { IDs::mix,               1, "Mix",                  0.0f, 100.0f, 1.0f, 100.0f, "%"  },
        { IDs::warmth,            1, "Warmth",               0.0f, 100.0f, 1.0f,   0.0f, "%"  },
        { IDs::character,         1, "Type",              -100.0f, 100.0f, 1.0f,   0.0f, ""   },
        { IDs::transientSoftness, 2, "Transient Softness", -100.0f, 100.0f, 1.0f,  0.0f, ""   },
        { IDs::attackSmooth,      1, "Attack Smooth",        0.0f, 100.0f, 1.0f,   0.0f, "%"  },
        { IDs::spectralTilt,      1, "Spectral Tilt",     -100.0f, 100.0f, 1.0f,   0.0f, ""   },
        { IDs::presence,          1, "Presence",            -9.6f,   9.6f, 0.1f,   0.0f, "dB" },
        { IDs::cohesion,          1, "Cohesion",             0.0f, 100.0f, 1.0f,   0.0f, "%"  },
        { IDs::stereoFocus,       2, "Stereo",            -100.0f, 100.0f, 1.0f,   0.0f, ""   },
    };

    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& spec : floats)
        layout.add (makeFloat (spec));

    // Choice indices 0, 1 and 2 stand for Off, 2x and 4x, matching how the processor's
    // oversamplingFactor turns mode 2 into 4 and mode 1 into 2. The default index 0 means no
    // oversampling.
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { IDs::oversampling, 1 },
                                                              "Oversampling",
                                                              juce::StringArray { "Off", "2x", "4x" },
                                                              0));
    return layout;
}
}
