/*
 * Turns the command-line settings into processor state, and reports that state back as text.
 * configure applies the preset first, then each --set in the order the IDs first appeared, and
 * then the session switches that were given. So a --set always overrides the preset, and a switch
 * not given keeps its current value. Presets resolve as a file path, a factory name, or a user
 * preset name in the preset folder. Every refusal explains what would have been accepted.
 */
#include "ProcessorSettings.h"

#include "settings/ParameterLayout.h"
#include "presets/FactoryPresets.h"
#include "presets/PresetFolder.h"

#include <algorithm>

namespace
{
juce::Result fail (const juce::String& message) { return juce::Result::fail (message); }

// Used only to list the valid IDs in the unknown-parameter message.
juce::StringArray parameterIds (NorvaneProcessor& processor)
{
    juce::StringArray ids;
    for (auto* p : processor.getParameters())
        ids.add (dynamic_cast<juce::RangedAudioParameter*> (p)->getParameterID());
    return ids;
}

bool isNumber (const juce::String& text)
{
    // The value must use only number characters and contain at least one digit: "1e3" and "-2.5"
    // pass, while "-" and "abc" fail.
    return text.isNotEmpty() && text.retainCharacters ("+-.0123456789eE") == text
           && text.containsAnyOf ("0123456789");
}

// Choice parameters match their text in any case and are set by index. The other parameters take a
// number in their own units, checked against the range's ends before it is converted to 0 to 1.
// For example, with a range of 0 to 10, "12" is refused with "0.0 to 10.0".
juce::Result applySetting (NorvaneProcessor& processor, const juce::String& id, const juce::String& text)
{
    auto* parameter = processor.apvts.getParameter (id);
    if (parameter == nullptr)
        return fail ("unknown parameter \"" + id + "\"; valid IDs: " + parameterIds (processor).joinIntoString (", "));

    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
    {
        const auto index = choice->choices.indexOf (text, true);
        if (index < 0)
            return fail (id + " takes " + choice->choices.joinIntoString ("/") + ", not \"" + text + "\"");

        // For a choice, convertTo0to1 maps the choice index to the normalised value the host sees.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) index));
        return juce::Result::ok();
    }

    const auto& range = parameter->getNormalisableRange();
    const auto value = text.getFloatValue();

    if (! isNumber (text) || value < range.start || value > range.end)
        return fail (id + " takes a number from " + rangeText (*parameter) + ", not \"" + text + "\"");

    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    return juce::Result::ok();
}

juce::Result applyPresetFile (NorvaneProcessor& processor, const juce::File& file, const juce::String& name)
{
    if (! file.existsAsFile())
        return fail ("preset file not found: " + file.getFullPathName());

    // An index of -1 marks the preset as not a factory one; the file's path is appended to any
    // loading error so that the user sees which file failed.
    if (auto result = loadPreset (processor.apvts, processor.sessionState, { name, -1, file }); result.failed())
        return fail (result.getErrorMessage() + " (" + file.getFullPathName() + ")");

    return juce::Result::ok();
}

// Only names that stay inside the preset folder.
bool staysInsideTheFolder (const juce::String& name)
{
    // Forward slashes stay allowed, so that Sub/Name reaches a user preset in a subfolder.
    return name.isNotEmpty() && ! name.startsWith ("/") && ! name.contains ("..") && ! name.contains ("\\");
}
} // namespace

const juce::StringArray renderOversamplingChoices { "same", "2x", "4x" };
const juce::StringArray saturationChoices { "clean", "classic" };

// Splits at the first "=", so the value may itself contain "=". A repeated ID overwrites its value
// but keeps its first position. For example, "a=1", "b=2", "a=3" applies a=3 and then b=2. An
// empty ID is accepted here and refused by applySetting as unknown.
juce::Result ProcessorSettings::addSetting (const juce::String& assignment)
{
    if (! assignment.contains ("="))
        return fail ("--set takes id=value, not \"" + assignment + "\"");

    const auto id = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
    settings.set (id, assignment.fromFirstOccurrenceOf ("=", false, false).trim());
    settingOrder.addIfNotAlreadyThere (id);
    return juce::Result::ok();
}

juce::String rangeText (juce::RangedAudioParameter& parameter)
{
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter))
        return choice->choices.joinIntoString ("/");

    const auto& range = parameter.getNormalisableRange();
    // Both ends are shown with one decimal, such as "0.0 to 10.0", for the listing and the error
    // messages.
    return juce::String (range.start, 1) + " to " + juce::String (range.end, 1);
}

// Tries, in order: a path ending in .xml, relative to the working directory; a factory preset
// name; and a user preset name from the preset folder. If none matches, the error lists the
// factory names and the folder.
juce::Result applyPreset (NorvaneProcessor& processor, const juce::String& nameOrFile)
{
    if (nameOrFile.endsWithIgnoreCase (".xml"))
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (nameOrFile);
        return applyPresetFile (processor, file, file.getFileNameWithoutExtension());
    }

    if (const auto* preset = findFactoryPreset (nameOrFile))
        return loadPreset (processor.apvts, processor.sessionState, { preset->name, factoryIndexOf (*preset), {} });

    const auto folder = presetFolder();

    if (staysInsideTheFolder (nameOrFile))
    {
        // User presets match as factory presets do, in any case. Where several differ from the
        // name only in case, the one spelled exactly so is meant; without one, the name is
        // ambiguous and refused with their names.
        std::vector<PresetEntry> matches;
        for (const auto& entry : listPresets (folder))
            if (! entry.isFactory() && entry.name.equalsIgnoreCase (nameOrFile))
                matches.push_back (entry);

        const auto exact = std::find_if (matches.begin(), matches.end(), [&] (const PresetEntry& e) { return e.name == nameOrFile; });

        // An exact spelling wins even among several matches that differ only in case.
        if (exact != matches.end())
            return applyPresetFile (processor, exact->file, exact->name);

        if (matches.size() == 1)
            return applyPresetFile (processor, matches.front().file, matches.front().name);

        if (matches.size() > 1)
        {
            juce::StringArray names;
            for (const auto& entry : matches)
                names.add ("\"" + entry.name + "\"");

            return fail ("the preset name \"" + nameOrFile + "\" is ambiguous: user presets " + names.joinIntoString (" and ")
                         + " differ only in case; give one of them as spelled, or its file's path");
        }
    }

    juce::StringArray names;
    for (const auto& p : factoryPresets)
        names.add (p.name);

    return fail ("unknown preset \"" + nameOrFile + "\"; factory presets: " + names.joinIntoString (", ")
                 + "; user presets are read from " + presetFolder().getFullPathName());
}

juce::Result configure (NorvaneProcessor& processor, const ProcessorSettings& settings)
{
    if (settings.preset.isNotEmpty())
        if (auto result = applyPreset (processor, settings.preset); result.failed())
            return result;

    // The settings are applied in settingOrder, so later settings can depend on the order in which
    // the IDs were first given.
    for (const auto& id : settings.settingOrder)
        if (auto result = applySetting (processor, id, settings.settings[id]); result.failed())
            return result;

    // Only a given switch is changed; otherwise the value from the preset or the fresh instance
    // stays.
    if (settings.gainMatch.isNotEmpty())
        processor.sessionState.setSwitch (&SessionSwitches::gainMatch, (bool) (settings.gainMatch == "on"));

    // Always assigned, so a configured processor listens to the delta only when --delta was given.
    processor.shared.listeningToDelta = settings.delta;

    if (settings.renderOversampling.isNotEmpty())
        processor.sessionState.setSwitch (&SessionSwitches::renderOversampling, (int) (juce::jmax (0, renderOversamplingChoices.indexOf (settings.renderOversampling))));

    if (settings.saturation.isNotEmpty())
        processor.sessionState.setSwitch (&SessionSwitches::cleanSaturation, (bool) (settings.saturation == saturationChoices[0]));

    return juce::Result::ok();
}

// Lists only the parameters that differ from their defaults, as id=text. gain-match and saturation
// are always listed, render-oversampling only above "same", and delta only when it is on.
juce::String settingsText (NorvaneProcessor& processor)
{
    juce::StringArray changed;
    for (auto* p : processor.getParameters())
    {
        auto& parameter = *dynamic_cast<juce::RangedAudioParameter*> (p);
        if (parameter.getValue() != parameter.getDefaultValue())
            changed.add (parameter.getParameterID() + "=" + parameter.getCurrentValueAsText());
    }

    changed.add (juce::String ("gain-match=") + (processor.sessionState.switches().gainMatch ? "on" : "off"));
    if (processor.shared.listeningToDelta)
        changed.add ("delta");

    if (const auto render = processor.sessionState.switches().renderOversampling; render > 0)
        changed.add ("render-oversampling=" + renderOversamplingChoices[render]);

    changed.add ("saturation=" + saturationChoices[processor.sessionState.switches().cleanSaturation ? 0 : 1]);

    return changed.joinIntoString (" ");
}
