#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Reading preset documents from disk, for the preset bar, the host's program list and the
// renderer. Everything here runs on the message thread or in an offline program.
namespace PresetFile
{
    // Larger files are refused unread: no preset comes near this size.
    constexpr juce::int64 maximumSize = 1024 * 1024;

    // The preset document a text holds: whole UTF-8, XML, rooted at the parameter tree's
    // element. Fails with a short reason otherwise.
    juce::Result parse (const void* data, size_t size, std::unique_ptr<juce::XmlElement>& document);

    // The same for a file, which must exist and be no larger than maximumSize. The reason
    // names the file: Cannot read "X.xml": not a Norvane preset.
    juce::Result read (const juce::File& file, std::unique_ptr<juce::XmlElement>& document);

    // The reason a preset file was refused, naming the file for a one-line message.
    juce::Result refusal (const juce::File& file, const juce::String& reason);
}
