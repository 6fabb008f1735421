/*
 * Moves the twelve settings between the parameter tree, plain-value arrays and XML. Every function
 * walks settingIds in index order, so position i of a SettingSet always holds the parameter with
 * the i-th ID; values are read out of the tree, written back through the host, and turned into
 * PARAM children and back.
 */
#include "SettingSet.h"
#include "ParameterLayout.h"

#include <cmath>

namespace
{
    namespace Tree = ParameterLayout::Tree;

    // Looks up the parameter whose ID sits at index in settingIds; each of those IDs is expected
    // to exist in the tree.
    juce::RangedAudioParameter& parameterAt (const juce::AudioProcessorValueTreeState& parameters, size_t index)
    {
        auto* parameter = parameters.getParameter (settingIds()[index]);
        jassert (parameter != nullptr);
        return *parameter;
    }
}

const std::array<juce::String, 12>& settingIds()
{
    namespace IDs = ParameterLayout::IDs;
    static const std::array<juce::String, 12> ids { IDs::warmth, IDs::character, IDs::transientSoftness, IDs::attackSmooth,
                                                    IDs::spectralTilt, IDs::presence, IDs::cohesion, IDs::stereoFocus,
                                                    IDs::inputGain, IDs::outputGain, IDs::mix, IDs::oversampling };
    return ids;
}

SettingSet captureSettings (const juce::AudioProcessorValueTreeState& parameters)
{
    SettingSet settings;

    // The raw value is the plain one, not the 0..1 one, so it goes into the set as it is.
    for (size_t i = 0; i < settings.values.size(); ++i)
        settings.values[i] = parameters.getRawParameterValue (settingIds()[i])->load();

    return settings;
}

SettingSet defaultSettings (const juce::AudioProcessorValueTreeState& parameters)
{
    SettingSet settings;

    for (size_t i = 0; i < settings.values.size(); ++i)
    {
        const auto& parameter = parameterAt (parameters, i);
        // Defaults are held normalised, so each is turned back into a plain value to match what
        // captureSettings gives.
        settings.values[i] = parameter.convertFrom0to1 (parameter.getDefaultValue());
    }

    return settings;
}

void applySettings (juce::AudioProcessorValueTreeState& parameters, const SettingSet& settings)
{
    for (size_t i = 0; i < settings.values.size(); ++i)
    {
        auto& parameter = parameterAt (parameters, i);
        // Each parameter is its own gesture, so a host sees twelve begin/end pairs.
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (settings.values[i]));
        parameter.endChangeGesture();
    }
}

void writeSettings (const SettingSet& settings, juce::XmlElement& parent)
{
    for (size_t i = 0; i < settings.values.size(); ++i)
    {
        auto* child = parent.createNewChildElement (Tree::parameterType.toString());
        child->setAttribute (Tree::idProperty, settingIds()[i]);
        child->setAttribute (Tree::valueProperty, (double) settings.values[i]);
    }
}

std::optional<SettingSet> readSettings (const juce::XmlElement& parent, const SettingSet& fallback)
{
    auto settings = fallback;
    auto named = false;

    for (size_t i = 0; i < settings.values.size(); ++i)
    {
        // Every child is scanned for every ID, so of two children with one ID the later finite
        // value wins.
        for (const auto* child : parent.getChildWithTagNameIterator (Tree::parameterType.toString()))
        {
            if (child->getStringAttribute (Tree::idProperty) != settingIds()[i])
                continue;

            named = true;
            // A missing value gives NaN and, like an infinity, keeps the fallback, yet the child
            // still counts as naming the parameter.
            const auto value = child->getDoubleAttribute (Tree::valueProperty, std::nan (""));

            if (std::isfinite (value))
                settings.values[i] = (float) value;
        }
    }

    // Nothing comes back only when no child named any of the twelve IDs.
    return named ? std::optional<SettingSet> (settings) : std::nullopt;
}
