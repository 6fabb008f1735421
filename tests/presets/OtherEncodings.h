#pragma once

#include "presets/PresetFolder.h"

#include <juce_core/juce_core.h>

// Preset files as editors on other systems save them: Latin-1, or UTF-16 in either byte order
// behind its byte-order mark. Each declares its encoding, as such an editor writes it.
namespace OtherEncodings
{
enum class Encoding
{
    latin1,
    utf16LittleEndian,
    utf16BigEndian
};

inline const char* nameOf (Encoding encoding)
{
    return encoding == Encoding::latin1 ? "ISO-8859-1" : "UTF-16";
}

inline const char* describe (Encoding encoding)
{
    return encoding == Encoding::latin1 ? "Latin-1" : (encoding == Encoding::utf16LittleEndian ? "UTF-16 little-endian" : "UTF-16 big-endian");
}

// A factory preset's document, declaring an encoding, under a name with a letter outside ASCII
// written as itself (the framework's writer would escape it).
inline juce::String presetDocument (const juce::String& encodingName)
{
    auto document = factoryPresetDocument (*findFactoryPreset ("Tape Console"));
    document->setAttribute ("presetName", "Cafe Console");
    return document->toString()
        .replace ("encoding=\"UTF-8\"", "encoding=\"" + encodingName + "\"")
        .replace ("Cafe Console", juce::String::fromUTF8 ("Caf\xc3\xa9 Console"));
}

inline juce::MemoryBlock inEncoding (const juce::String& text, Encoding encoding)
{
    juce::MemoryOutputStream bytes;
    const auto writeUnit = [&] (juce::uint32 unit)
    {
        if (encoding == Encoding::utf16BigEndian)
            bytes.writeShortBigEndian ((short) unit);
        else
            bytes.writeShort ((short) unit);
    };

    if (encoding != Encoding::latin1)
        writeUnit (0xfeff);

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = (juce::uint32) p.getAndAdvance();

        if (encoding == Encoding::latin1)
        {
            jassert (c < 0x100);
            bytes.writeByte ((char) c);
        }
        else if (c < 0x10000)
        {
            writeUnit (c);
        }
        else
        {
            writeUnit (0xd800 + ((c - 0x10000) >> 10));
            writeUnit (0xdc00 + ((c - 0x10000) & 0x3ff));
        }
    }

    return bytes.getMemoryBlock();
}

// The preset document in an encoding, declaring it.
inline juce::MemoryBlock presetFile (Encoding encoding)
{
    return inEncoding (presetDocument (nameOf (encoding)), encoding);
}
} // namespace OtherEncodings
