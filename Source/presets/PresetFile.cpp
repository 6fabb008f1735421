/*
 * Turns bytes, or a file on disk, into a checked preset XML document. read refuses missing or
 * oversized files before loading them, then parse keeps the tree only when its root tag matches
 * the parameter tree's type. Every refusal names the file by its own file name.
 */
#include "PresetFile.h"
#include "plugin/ParameterLayout.h"
#include "plugin/UntrustedXml.h"

namespace PresetFile
{
juce::Result parse (const void* data, size_t size, std::unique_ptr<juce::XmlElement>& document)
{
    document.reset();

    // Oversized input skips the parser entirely and gets the same reason as unreadable text.
    auto xml = size <= (size_t) maximumSize ? UntrustedXml::parse (static_cast<const char*> (data), size) : nullptr;

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (ParameterLayout::Tree::type.toString()))
        return juce::Result::fail ("not a Norvane preset");

    document = std::move (xml);
    return juce::Result::ok();
}

juce::Result refusal (const juce::File& file, const juce::String& reason)
{
    // Only the file name is shown, not its folder, so files with the same name in different
    // subfolders read alike in a message.
    return juce::Result::fail ("Cannot read \"" + file.getFileName() + "\": " + reason);
}

juce::Result read (const juce::File& file, std::unique_ptr<juce::XmlElement>& document)
{
    document.reset();

    if (! file.existsAsFile())
        return refusal (file, "no such file");

    if (file.getSize() > maximumSize)
        return refusal (file, "larger than 1 MB");

    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes))
        return refusal (file, "cannot be opened");

    if (auto result = parse (bytes.getData(), bytes.getSize(), document); result.failed())
        return refusal (file, result.getErrorMessage());

    return juce::Result::ok();
}
}
