/*
 * Builds, checks, reads, writes and interprets preset XML documents. create turns a SettingSet
 * into a Parameters element that carries the name, version and factory flag. read checks that the
 * file exists and is small enough, loads its bytes and hands them to parse, which keeps the tree
 * only when its root has the parameter tree's tag. readSettings then turns an accepted document
 * into a SettingSet laid over a base, and write stores a document through a temporary file. Each
 * failure returns a juce::Result, and refusal prefixes its message with the file name as shown.
 */
#include "PresetDocument.h"
#include "settings/ParameterLayout.h"
#include "settings/UntrustedXml.h"


namespace PresetDocument
{
namespace
{
    const juce::Identifier presetNameAttribute { "presetName" };
    const juce::Identifier pluginVersionAttribute { "pluginVersion" };
    const juce::Identifier isFactoryAttribute { "isFactory" };
    namespace Tree = ParameterLayout::Tree;
}

std::unique_ptr<juce::XmlElement> create (const juce::String& name, const SettingSet& settings, bool isFactory)
{
    auto xml = std::make_unique<juce::XmlElement> (Tree::type);
    writeSettings (settings, *xml);
    xml->setAttribute (presetNameAttribute, name);
    xml->setAttribute (pluginVersionAttribute, JucePlugin_VersionString); // the version that wrote it; nothing reads it
    xml->setAttribute (isFactoryAttribute, isFactory ? "1" : "0");
    return xml;
}

juce::Result parse (const void* data, size_t size, std::unique_ptr<juce::XmlElement>& document)
{
    document.reset();

    // The size is checked first, so oversized input never reaches the XML reader; it gets the same
    // reason as malformed text.
    auto xml = size <= (size_t) maximumSize ? UntrustedXml::parse (static_cast<const char*> (data), size) : nullptr;

    // The tag comparison ignores case, so a root of <parameters> is accepted too.
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (Tree::type.toString()))
        return juce::Result::fail ("not a Norvane preset");

    document = std::move (xml);
    return juce::Result::ok();
}

juce::Result refusal (const juce::String& shownName, const juce::String& reason)
{
    return juce::Result::fail ("cannot read \"" + shownName + "\": " + reason);
}

juce::Result read (const juce::File& file, const juce::String& shownName, std::unique_ptr<juce::XmlElement>& document)
{
    document.reset();

    if (! file.existsAsFile())
        return refusal (shownName, "no such file");

    // Checked before loading, so an oversized file is never read into memory; maximumSize is 1024
    // * 1024 bytes, the 1 MB the message names.
    if (file.getSize() > maximumSize)
        return refusal (shownName, "larger than 1 MB");

    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes))
        return refusal (shownName, "cannot be opened");

    if (auto result = parse (bytes.getData(), bytes.getSize(), document); result.failed())
        return refusal (shownName, result.getErrorMessage());

    return juce::Result::ok();
}

// The text goes to a temporary file beside the target, which replaces the target only once
// all of it is on disk; a failed write leaves the file as it was. A nearly full disk accepts
// part of a write without reporting an error, so the size is checked too.
bool write (const juce::XmlElement& document, const juce::File& target)
{
    juce::MemoryOutputStream text;
    document.writeTo (text);

    juce::TemporaryFile temporary (target);
    {
        juce::FileOutputStream out (temporary.getFile());

        // A failed open or write returns here; the TemporaryFile is destroyed without being moved
        // over the target, so the target is untouched.
        if (! out.openedOk() || ! out.write (text.getData(), text.getDataSize()))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    // Compares the bytes on disk with the text length before the temporary replaces the target.
    // For example, a 2048-byte text that left 1536 bytes on disk returns false.
    return temporary.getFile().getSize() == (juce::int64) text.getDataSize()
           && temporary.overwriteTargetFileWithTemporary();
}

juce::Result readSettings (const juce::XmlElement& document, const juce::AudioProcessorValueTreeState& parameters,
                           const SettingSet& base, SettingSet& settings)
{
    if (! document.getTagName().equalsIgnoreCase (Tree::type.toString()))
        return juce::Result::fail ("root element is <" + document.getTagName() + ">, not <Parameters>");

    // The leading :: selects the global readSettings, not this namespace's function of the same
    // name.
    const auto reading = ::readSettings (document, base, defaultSettings (parameters));

    // Only the first id whose value is not a number is reported, even when several fail.
    if (! reading.notNumbers.isEmpty())
        return juce::Result::fail ("value of " + reading.notNumbers[0] + " is not a number");

    if (! reading.namesAParameter)
        return juce::Result::fail ("no Norvane parameter values");

    // The caller's set is assigned only after both checks pass, which is why a refused document
    // leaves it unchanged.
    settings = reading.settings;
    return juce::Result::ok();
}
} // namespace PresetDocument
