/*
 * Converts between the plug-in's parameter state and preset XML, and keeps the factory files
 * present on disk. presetDocument builds a Parameters tree of twelve PARAM children with id and
 * value, fed either from a factory record or from the live parameter values. applyPresetXml goes
 * the other way: it checks every PARAM before setting any parameter, and sets each one as a
 * gesture the host is told about. writePresetFile stores a document through a temporary file, and
 * the PresetManager constructor uses it to write each factory preset whose file is missing.
 */
#include "PresetManager.h"
#include "plugin/ParameterLayout.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
    const juce::Identifier presetNameAttribute { "presetName" };
    const juce::Identifier pluginVersionAttribute { "pluginVersion" };
    const juce::Identifier isFactoryAttribute { "isFactory" };
    namespace Tree = ParameterLayout::Tree;

    // The whole text must be one finite number; the framework's reader ignores the locale.
    bool parseNumber (const juce::String& text, double& number)
    {
        // The text is trimmed first, so " 1.5 " reads as 1.5. "1.5dB" fails because parsing stops
        // before the end, and "" fails because parsing does not move.
        const auto trimmed = text.trim();
        auto end = trimmed.getCharPointer();
        number = juce::CharacterFunctions::readDoubleValue (end);
        return end != trimmed.getCharPointer() && end.isEmpty() && std::isfinite (number);
    }

    struct PresetValue
    {
        juce::RangedAudioParameter* parameter;
        float value;
    };

    using IdAndValue = std::pair<const juce::String&, float>;

    // The ids are references to the ParameterLayout::IDs strings, and PARAM children are appended
    // in array order, which fixes their order in the file.
    std::unique_ptr<juce::XmlElement> presetDocument (const juce::String& name, const std::array<IdAndValue, 12>& values, bool isFactory)
    {
        juce::ValueTree tree (Tree::type);

        for (const auto& [id, value] : values)
        {
            juce::ValueTree param (Tree::parameterType);
            param.setProperty (Tree::idProperty, id, nullptr);
            param.setProperty (Tree::valueProperty, (double) value, nullptr);
            tree.appendChild (param, nullptr);
        }

        auto xml = tree.createXml();
        xml->setAttribute (presetNameAttribute, name);
        // A fixed version string, written alike into factory and user files.
        xml->setAttribute (pluginVersionAttribute, "1.0.0");
        xml->setAttribute (isFactoryAttribute, isFactory ? "1" : "0");
        return xml;
    }

    void setAsGesture (juce::RangedAudioParameter& parameter, float plainValue)
    {
        // Each value gets its own begin/end gesture. setValueNotifyingHost takes a 0 to 1 value,
        // so the plain value is converted first; for example, 100 on a 0 to 100 range becomes 1.
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
        parameter.endChangeGesture();
    }
}

// The text goes to a temporary file beside the target, which replaces the target only once
// all of it is on disk; a failed write leaves the file as it was. A nearly full disk accepts
// part of a write without reporting an error, so the size is checked too.
bool writePresetFile (const juce::XmlElement& document, const juce::File& target)
{
    juce::MemoryOutputStream text;
    document.writeTo (text);

    juce::TemporaryFile temporary (target);
    {
        juce::FileOutputStream out (temporary.getFile());

        // On a failed open or write, the temporary is dropped without ever replacing the target.
        if (! out.openedOk() || ! out.write (text.getData(), text.getDataSize()))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    // A short file on disk, for example 1536 of 2048 bytes, fails here before the rename.
    return temporary.getFile().getSize() == (juce::int64) text.getDataSize()
           && temporary.overwriteTargetFileWithTemporary();
}

const FactoryPreset* findFactoryPreset (const juce::String& name)
{
    // The match ignores case, so "mix glue" finds "Mix Glue".
    for (const auto& preset : factoryPresets)
        if (name.equalsIgnoreCase (preset.name))
            return &preset;

    return nullptr;
}

const FactoryPreset* factoryPresetAt (int index)
{
    // Negative indices fail too, so a user entry's -1 gives nullptr.
    return juce::isPositiveAndBelow (index, (int) factoryPresets.size()) ? &factoryPresets[(size_t) index] : nullptr;
}

std::unique_ptr<juce::XmlElement> createPresetXml (const FactoryPreset& preset)
{
    namespace IDs = ParameterLayout::IDs;

    // The record's eight values, then the four every factory preset shares: unity gains,
    // fully wet, no oversampling.
    return presetDocument (preset.name, {{
        { IDs::warmth, preset.warmth },
        { IDs::character, preset.character },
        { IDs::transientSoftness, preset.transientSoftness },
        { IDs::attackSmooth, preset.attackSmooth },
        { IDs::spectralTilt, preset.spectralTilt },
        { IDs::presence, preset.presence },
        { IDs::cohesion, preset.cohesion },
        { IDs::stereoFocus, preset.stereoFocus },
        { IDs::inputGain, 0.0f },
        { IDs::outputGain, 0.0f },
        { IDs::mix, 100.0f },
        { IDs::oversampling, 0.0f },
    }}, true);
}

std::unique_ptr<juce::XmlElement> createPresetXml (const juce::String& name, juce::AudioProcessorValueTreeState& state)
{
    namespace IDs = ParameterLayout::IDs;
    // getRawParameterValue gives the plain value as an atomic, and only ids from
    // ParameterLayout::IDs are passed to it.
    const auto valueOf = [&state] (const juce::String& id) { return state.getRawParameterValue (id)->load(); };

    // In the order of the factory files, so that a user's file reads like them.
    return presetDocument (name, {{
        { IDs::warmth, valueOf (IDs::warmth) },
        { IDs::character, valueOf (IDs::character) },
        { IDs::transientSoftness, valueOf (IDs::transientSoftness) },
        { IDs::attackSmooth, valueOf (IDs::attackSmooth) },
        { IDs::spectralTilt, valueOf (IDs::spectralTilt) },
        { IDs::presence, valueOf (IDs::presence) },
        { IDs::cohesion, valueOf (IDs::cohesion) },
        { IDs::stereoFocus, valueOf (IDs::stereoFocus) },
        { IDs::inputGain, valueOf (IDs::inputGain) },
        { IDs::outputGain, valueOf (IDs::outputGain) },
        { IDs::mix, valueOf (IDs::mix) },
        { IDs::oversampling, valueOf (IDs::oversampling) },
    }}, false);
}

juce::Result applyPresetXml (const juce::XmlElement& preset, juce::AudioProcessorValueTreeState& state, UnnamedParameters unnamed)
{
    if (! preset.getTagName().equalsIgnoreCase (Tree::type.toString()))
        return juce::Result::fail ("root element is <" + preset.getTagName() + ">, not <Parameters>");

    // Everything is checked before anything is set, so a rejected document changes nothing.
    std::vector<PresetValue> values;

    // Only PARAM children are read; other elements and the root's attributes play no part.
    for (const auto* child : preset.getChildWithTagNameIterator (Tree::parameterType.toString()))
    {
        auto* parameter = state.getParameter (child->getStringAttribute (Tree::idProperty));

        // Ids this state does not have are skipped rather than refused, so a file with extra
        // parameters still loads.
        if (parameter == nullptr)
            continue;

        if (! child->hasAttribute (Tree::valueProperty.toString()))
        {
            // A PARAM without a value becomes the parameter's default, converted to plain units.
            values.push_back ({ parameter, parameter->convertFrom0to1 (parameter->getDefaultValue()) });
            continue;
        }

        double number = 0.0;

        // One bad value fails the whole document while no parameter has been touched yet.
        if (! parseNumber (child->getStringAttribute (Tree::valueProperty), number))
            return juce::Result::fail ("value of " + parameter->paramID + " is not a number");

        values.push_back ({ parameter, (float) number });
    }

    // Only known ids count, so a document whose PARAMs all name unknown parameters is refused.
    if (values.empty())
        return juce::Result::fail ("no Norvane parameter values");

    // Values are set in document order, so a duplicated id is set twice and the later value wins.
    for (const auto& [parameter, value] : values)
        setAsGesture (*parameter, value);

    // With reset, each ranged parameter the document did not name goes back to its default as its
    // own gesture.
    if (unnamed == UnnamedParameters::reset)
        for (auto* parameter : state.processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                if (std::none_of (values.begin(), values.end(), [ranged] (const PresetValue& v) { return v.parameter == ranged; }))
                    setAsGesture (*ranged, ranged->convertFrom0to1 (ranged->getDefaultValue()));

    return juce::Result::ok();
}

PresetManager::PresetManager()
{
    // Constructing a manager touches the disk immediately to write any missing factory files.
    createFactoryPresetsIfNeeded();
}

juce::File PresetManager::getPresetDirectory()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("QuorinAudio")
        .getChildFile ("Norvane")
        .getChildFile ("Presets");
}

void PresetManager::createFactoryPresetsIfNeeded()
{
    const auto directory = getPresetDirectory();

    // A folder that neither exists nor can be created makes this do nothing, without an error.
    if (! directory.isDirectory() && directory.createDirectory().failed())
        return;

    for (const auto& preset : factoryPresets)
    {
        const auto file = directory.getChildFile (juce::File::createLegalFileName (preset.name) + ".xml");

        // An existing file, edited or not, is never overwritten.
        if (file.existsAsFile())
            continue;

        // The write's result is not checked; a file that failed stays missing until the next
        // manager is constructed.
        writePresetFile (*createPresetXml (preset), file);
    }
}
