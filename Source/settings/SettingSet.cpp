/*
 * Moves the plug-in's twelve settings between the parameter tree, a plain array and XML.
 * settingIds fixes the array order, and capture, defaults and settingsAsHeld each fill one value
 * per id from the tree. applySettings pushes an array back, comparing in the parameters' clamped
 * and snapped form so that unchanged values can be skipped. writeSettings and readSettings are the
 * one writer and reader of PARAM children; readSettings overlays whatever the children name onto a
 * base set.
 */
#include "SettingSet.h"
#include "ParameterLayout.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{
    namespace Tree = ParameterLayout::Tree;

    juce::RangedAudioParameter& parameterAt (const juce::AudioProcessorValueTreeState& parameters, size_t index)
    {
        // Every id in settingIds must be a parameter of the tree; the assertion catches a mismatch
        // in debug builds.
        auto* parameter = parameters.getParameter (settingIds()[index]);
        jassert (parameter != nullptr);
        return *parameter;
    }

    // The whole text must be one number; the framework's reader ignores the locale. An infinity
    // is a number out of range, which the parameter brings into range; NaN is none.
    bool parseNumber (const juce::String& text, double& number)
    {
        const auto trimmed = text.trim();
        auto end = trimmed.getCharPointer();
        // readDoubleValue moves end past what it read. The checks then require that something was
        // read and that nothing follows, so "0.5x" and "" both fail.
        number = juce::CharacterFunctions::readDoubleValue (end);
        return end != trimmed.getCharPointer() && end.isEmpty() && ! std::isnan (number);
    }
}

const std::array<juce::String, 12>& settingIds()
{
    namespace IDs = ParameterLayout::IDs;
    // This order is the SettingSet index order and the preset file's PARAM order; reordering it
    // shifts which value each index means.
    static const std::array<juce::String, 12> ids { IDs::warmth, IDs::character, IDs::transientSoftness, IDs::attackSmooth,
                                                    IDs::spectralTilt, IDs::presence, IDs::cohesion, IDs::stereoFocus,
                                                    IDs::inputGain, IDs::outputGain, IDs::mix, IDs::oversampling };
    return ids;
}

int settingIndexOf (const juce::String& id)
{
    const auto& ids = settingIds();
    const auto found = std::find (ids.begin(), ids.end(), id);
    // A linear search over the twelve ids; readSettings uses the -1 to skip children with unknown
    // ids.
    return found != ids.end() ? (int) (found - ids.begin()) : -1;
}

SettingSet captureSettings (const juce::AudioProcessorValueTreeState& parameters)
{
    SettingSet settings;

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
        // getDefaultValue is normalised, so it is converted back into the plain range.
        settings.values[i] = parameter.convertFrom0to1 (parameter.getDefaultValue());
    }

    return settings;
}

SettingSet presetKeepingQuality (SettingSet preset, const SettingSet& present)
{
    const auto oversampling = (size_t) settingIndexOf (ParameterLayout::IDs::oversampling);
    // The oversampling value comes from present, so loading a preset never changes it.
    preset.values[oversampling] = present.values[oversampling];
    return preset;
}

SettingSet settingsAsHeld (const juce::AudioProcessorValueTreeState& parameters, const SettingSet& settings)
{
    auto held = settings;

    for (size_t i = 0; i < held.values.size(); ++i)
    {
        const auto& parameter = parameterAt (parameters, i);
        // The round trip through 0..1 clamps into range and snaps to the parameter's steps, so a
        // value above the maximum comes back as the maximum.
        held.values[i] = parameter.convertFrom0to1 (parameter.convertTo0to1 (settings.values[i]));
    }

    return held;
}

void applySettings (juce::AudioProcessorValueTreeState& parameters, const SettingSet& settings, Touch touch)
{
    const auto present = captureSettings (parameters);
    const auto target = settingsAsHeld (parameters, settings);

    for (size_t i = 0; i < settings.values.size(); ++i)
    {
        // For changedOnes and restore, a parameter whose held value already equals the target is
        // skipped, so it gets neither a notification nor a gesture.
        if (touch != Touch::everyParameter && present.values[i] == target.values[i])
            continue;

        auto& parameter = parameterAt (parameters, i);
        const auto asGesture = touch != Touch::restore;

        if (asGesture)
            parameter.beginChangeGesture();

        // The unheld value is passed here; the parameter's own conversion clamps and snaps it just
        // as settingsAsHeld did for the comparison.
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (settings.values[i]));

        if (asGesture)
            parameter.endChangeGesture();
    }
}

void writeSettings (const SettingSet& settings, juce::XmlElement& parent, SettingOrder order)
{
    std::array<size_t, 12> indices {};
    std::iota (indices.begin(), indices.end(), size_t { 0 });

    if (order == SettingOrder::byId)
        std::sort (indices.begin(), indices.end(), [] (size_t a, size_t b) { return settingIds()[a] < settingIds()[b]; });

    for (const auto i : indices)
    {
        auto* child = parent.createNewChildElement (Tree::parameterType.toString());
        child->setAttribute (Tree::idProperty, settingIds()[i]);
        child->setAttribute (Tree::valueProperty, (double) settings.values[i]);
    }
}

SettingsReading readSettings (const juce::XmlElement& parent, const SettingSet& base, const SettingSet& defaults)
{
    SettingsReading reading { base, false, {} };

    for (const auto* child : parent.getChildWithTagNameIterator (Tree::parameterType.toString()))
    {
        // Children with unknown ids are skipped and do not set namesAParameter; when two children
        // name the same id, the later one wins.
        const auto index = settingIndexOf (child->getStringAttribute (Tree::idProperty));

        if (index < 0)
            continue;

        reading.namesAParameter = true;
        auto& value = reading.settings.values[(size_t) index];

        // A missing value means the default, unlike a value that is not a number, which keeps
        // base's value.
        if (! child->hasAttribute (Tree::valueProperty.toString()))
        {
            value = defaults.values[(size_t) index];
            continue;
        }

        if (double number = 0.0; parseNumber (child->getStringAttribute (Tree::valueProperty), number))
            value = (float) number;
        else
            reading.notNumbers.add (settingIds()[(size_t) index]);
    }

    return reading;
}
