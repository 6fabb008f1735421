/*
 * Builds the plug-in's parameter layout: eleven float parameters from a table and one choice. Each
 * is wrapped so that its range's conversion to plain values and its snapping check for NaN first
 * and return the parameter's present value. Any other value goes through the original range as
 * before.
 */
#include "ParameterLayout.h"

#include <cmath>

namespace ParameterLayout
{
namespace
{
    float presentValueOf (const juce::AudioParameterFloat& parameter) { return parameter.get(); }
    // The choice's present value is its index as a float, which is what its range's plain values
    // count.
    float presentValueOf (const juce::AudioParameterChoice& parameter) { return (float) parameter.getIndex(); }

    // The framework passes a host's value on as it is, even when it is not a number. Every
    // value a host sets, normalised or plain, goes through the parameter's range, so the range
    // turns such a value into the parameter's present one: the setting stays as it was.
    template <typename Parameter>
    class KeepsValueOnNaN final : public Parameter
    {
    public:
        template <typename... Args>
        explicit KeepsValueOnNaN (Args&&... args)
            : Parameter (std::forward<Args> (args)...),
              guardedRange (guard (Parameter::getNormalisableRange()))
        {
        }

        const juce::NormalisableRange<float>& getNormalisableRange() const override { return guardedRange; }

    private:
        juce::NormalisableRange<float> guard (const juce::NormalisableRange<float>& plain)
        {
            // The plain range is captured by value and outlives the argument. For Mix (0 to 100,
            // step 1), a normalised 0.5 gives 50, while NaN gives the present Mix, say 80.
            juce::NormalisableRange<float> guarded {
                plain.start, plain.end,
                [this, plain] (float, float, float normalised) { return std::isnan (normalised) ? presentValueOf (*this) : plain.convertFrom0to1 (normalised); },
                [plain] (float, float, float plainValue) { return plain.convertTo0to1 (plainValue); },
                [this, plain] (float, float, float plainValue) { return std::isnan (plainValue) ? presentValueOf (*this) : plain.snapToLegalValue (plainValue); }
            };
            // The lambda constructor does not take these, so they are copied over to keep the
            // original steps and skew.
            guarded.interval = plain.interval;
            guarded.skew = plain.skew;
            guarded.symmetricSkew = plain.symmetricSkew;
            return guarded;
        }

        const juce::NormalisableRange<float> guardedRange;
    };

    struct FloatSpec
    {
        // Held by reference, so a spec is valid only while that string lives; the ParameterID
        // built from it keeps its own copy.
        const juce::String& id;
        int versionHint;
        const char* name;
        float minimum, maximum, step, defaultValue;
        const char* label;
    };

    // Skew is fixed at 1, so every float range is linear with the step as its interval; Presence,
    // for one, runs from -9.6 to 9.6 dB in steps of 0.1.
    std::unique_ptr<juce::AudioParameterFloat> makeFloat (const FloatSpec& spec)
    {
        return std::make_unique<KeepsValueOnNaN<juce::AudioParameterFloat>> (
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

    // Three choices, indices 0 to 2, starting at Off; added after the floats, in the table's
    // order.
    layout.add (std::make_unique<KeepsValueOnNaN<juce::AudioParameterChoice>> (juce::ParameterID { IDs::oversampling, 1 },
                                                              "Oversampling",
                                                              juce::StringArray { "Off", "2x", "4x" },
                                                              0));
    return layout;
}
}
