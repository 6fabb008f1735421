#include "ParameterLayout.h"

#include <cmath>
#include <limits>

namespace ParameterLayout
{
namespace
{
    float presentValueOf (const juce::AudioParameterFloat& parameter) { return parameter.get(); }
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
            juce::NormalisableRange<float> guarded {
                plain.start, plain.end,
                [this, plain] (float, float, float normalised) { return std::isnan (normalised) ? presentValueOf (*this) : plain.convertFrom0to1 (normalised); },
                [plain] (float, float, float plainValue) { return plain.convertTo0to1 (plainValue); },
                [this, plain] (float, float, float plainValue) { return std::isnan (plainValue) ? presentValueOf (*this) : plain.snapToLegalValue (plainValue); }
            };
            guarded.interval = plain.interval;
            guarded.skew = plain.skew;
            guarded.symmetricSkew = plain.symmetricSkew;
            return guarded;
        }

        const juce::NormalisableRange<float> guardedRange;
    };

    // How a value reads: the host's generic view, automation lanes and the editor all show the
    // parameter's own text, with its label as the unit.
    enum class Reading
    {
        whole,        // 61
        signedWhole,  // -40, 0, +40
        signedTenths  // -3.5, 0.0, +2.0
    };

    juce::String textOf (float value, Reading reading)
    {
        const auto decimals = reading == Reading::signedTenths ? 1 : 0;
        const auto rounded = (float) juce::roundToInt (value * (decimals == 1 ? 10.0f : 1.0f)) / (decimals == 1 ? 10.0f : 1.0f);
        const auto plain = juce::String (rounded == 0.0f ? 0.0f : rounded, decimals);
        return reading != Reading::whole && rounded > 0.0f ? "+" + plain : plain;
    }

    // A typed value: a number with an optional sign (the typographic minus too) and a decimal
    // point or comma, then at most a unit. Anything else is not a number, which the range turns
    // into the present value.
    float valueOfText (const juce::String& text)
    {
        const auto trimmed = text.trim().replace (juce::String::fromUTF8 ("\xe2\x88\x92"), "-").replaceCharacter (',', '.');
        const auto number = trimmed.initialSectionContainingOnly ("+-0123456789.");
        const auto unit = trimmed.substring (number.length()).trim();
        const auto digits = number.substring (number.startsWithChar ('+') || number.startsWithChar ('-') ? 1 : 0);
        const auto isNumber = digits.containsAnyOf ("0123456789") && digits.containsOnly ("0123456789.")
                              && digits.indexOfChar ('.') == digits.lastIndexOfChar ('.');

        if (! isNumber || ! (unit.isEmpty() || unit == "%" || unit.equalsIgnoreCase ("dB")))
            return std::numeric_limits<float>::quiet_NaN();

        return number.getFloatValue();
    }

    struct FloatSpec
    {
        const juce::String& id;
        int versionHint;
        const char* name;
        float minimum, maximum, step, defaultValue;
        const char* label;
        Reading reading;
    };

    std::unique_ptr<juce::AudioParameterFloat> makeFloat (const FloatSpec& spec)
    {
        const auto reading = spec.reading;
        return std::make_unique<KeepsValueOnNaN<juce::AudioParameterFloat>> (
            juce::ParameterID { spec.id, spec.versionHint },
            spec.name,
            juce::NormalisableRange<float> { spec.minimum, spec.maximum, spec.step, 1.0f },
            spec.defaultValue,
            juce::AudioParameterFloatAttributes()
                .withLabel (spec.label)
                .withStringFromValueFunction ([reading] (float value, int) { return textOf (value, reading); })
                .withValueFromStringFunction (valueOfText));
    }
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    const FloatSpec floats[] = {
        { IDs::inputGain,         1, "Input Gain",         -12.0f,  12.0f, 0.1f,   0.0f, "dB", Reading::signedTenths },
        { IDs::outputGain,        1, "Output Gain",        -12.0f,  12.0f, 0.1f,   0.0f, "dB", Reading::signedTenths },
        { IDs::mix,               1, "Mix",                  0.0f, 100.0f, 1.0f, 100.0f, "%",  Reading::whole },
        { IDs::warmth,            1, "Warmth",               0.0f, 100.0f, 1.0f,   0.0f, "%",  Reading::whole },
        { IDs::character,         1, "Type",              -100.0f, 100.0f, 1.0f,   0.0f, "",   Reading::signedWhole },
        { IDs::transientSoftness, 2, "Transient Softness", -100.0f, 100.0f, 1.0f,  0.0f, "",   Reading::signedWhole },
        { IDs::attackSmooth,      1, "Attack Smooth",        0.0f, 100.0f, 1.0f,   0.0f, "%",  Reading::whole },
        { IDs::spectralTilt,      1, "Spectral Tilt",     -100.0f, 100.0f, 1.0f,   0.0f, "",   Reading::signedWhole },
        { IDs::presence,          1, "Presence",            -9.6f,   9.6f, 0.1f,   0.0f, "dB", Reading::signedTenths },
        { IDs::cohesion,          1, "Cohesion",             0.0f, 100.0f, 1.0f,   0.0f, "%",  Reading::whole },
        { IDs::stereoFocus,       2, "Stereo",            -100.0f, 100.0f, 1.0f,   0.0f, "",   Reading::signedWhole },
    };

    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& spec : floats)
        layout.add (makeFloat (spec));

    layout.add (std::make_unique<KeepsValueOnNaN<juce::AudioParameterChoice>> (juce::ParameterID { IDs::oversampling, 1 },
                                                              "Oversampling",
                                                              juce::StringArray { "Off", "2x", "4x" },
                                                              0));
    return layout;
}
}

std::unique_ptr<juce::AudioParameterBool> ParameterLayout::createBypassParameter()
{
    // The framework numbers a VST3 parameter by the 31-based hash of its ID; this one's is 'byps'.
    return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "bypass10tsxlm", 1 }, "Bypass", false);
}
