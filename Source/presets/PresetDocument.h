#pragma once

#include "settings/SettingSet.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// The preset file format: a "Parameters" element with presetName, pluginVersion (the version of
// the plug-in that wrote the file, which reading ignores) and isFactory, and one PARAM child
// (id, value) per parameter, in the order of the settings. Reading, writing and applying
// documents; everything here runs on the message thread or in an offline program.
namespace PresetDocument
{
    // Larger files are refused unread: no preset comes near this size.
    constexpr juce::int64 maximumSize = 1024 * 1024;

    std::unique_ptr<juce::XmlElement> create (const juce::String& name, const SettingSet& settings, bool isFactory);

    // The preset document a text holds: whole UTF-8, XML, rooted at the parameter tree's
    // element. Fails with a short reason otherwise.
    juce::Result parse (const void* data, size_t size, std::unique_ptr<juce::XmlElement>& document);

    // The same for a file, which must exist and be no larger than maximumSize. The reason
    // names the file as shown: cannot read "Mix/X.xml": not a Norvane preset.
    juce::Result read (const juce::File& file, const juce::String& shownName, std::unique_ptr<juce::XmlElement>& document);

    // The reason a preset file was refused, naming the file as shown, for a one-line message.
    juce::Result refusal (const juce::String& shownName, const juce::String& reason);

    // Writes a document so that the file is either replaced whole or left as it was.
    bool write (const juce::XmlElement& document, const juce::File& target);

    // The settings a document holds, on top of base for the parameters it does not name (a
    // preset loaded as a whole starts from the defaults). A PARAM without a value stands for the
    // parameter's default. Anything that is not a preset (wrong root, no known parameter, a value
    // that is not a number) fails with a short reason and leaves the settings as they were.
    juce::Result readSettings (const juce::XmlElement& document, const juce::AudioProcessorValueTreeState& parameters,
                               const SettingSet& base, SettingSet& settings);
}
