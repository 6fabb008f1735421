/*
 * Lists, loads, saves and deletes presets on behalf of a CurrentPreset, reading files through
 * PresetFile and applying them with the PresetManager functions. listPresets gives the factory
 * table first, then the user files found recursively in the folder. loadPreset runs the whole
 * application inside current.load, passing the entry's name and a function that returns the
 * Result. A factory preset is applied from a document built from its table record, never from its
 * file.
 */
#include "PresetLibrary.h"
#include "CurrentPreset.h"
#include "PresetFile.h"
#include "PresetManager.h"

#include <algorithm>

namespace
{
    bool byName (const juce::File& a, const juce::File& b)
    {
        return a.getFileName().compareNatural (b.getFileName()) < 0;
    }

    juce::Array<juce::File> sortedChildren (const juce::File& folder, int whatToFind, const juce::String& pattern)
    {
        auto children = folder.findChildFiles (whatToFind, false, pattern);
        std::sort (children.begin(), children.end(), byName);
        return children;
    }

    bool isFactoryFile (const juce::File& file, const juce::File& root)
    {
        // Only files directly in the root can be factory files; a subfolder's file with a factory
        // name is a user preset.
        if (file.getParentDirectory() != root)
            return false;

        for (int i = 0; i < (int) factoryPresets.size(); ++i)
            if (file.getFileNameWithoutExtension() == factoryFileName (i))
                return true;

        return false;
    }

    void addUserPresets (const juce::File& folder, const juce::File& root, std::vector<PresetEntry>& entries)
    {
        for (const auto& file : sortedChildren (folder, juce::File::findFiles, "*.xml"))
            if (! isFactoryFile (file, root))
                entries.push_back ({ file.getRelativePathFrom (root).upToLastOccurrenceOf (".", false, false)
                                         .replaceCharacter ('\\', '/'),
                                     -1, file });

        // A folder's files are listed before its subfolders, which are walked depth-first in
        // natural order.
        for (const auto& subfolder : sortedChildren (folder, juce::File::findDirectories, "*"))
            addUserPresets (subfolder, root, entries);
    }
}

juce::String factoryFileName (int factoryIndex)
{
    // The index must lie within the table; isFactoryFile passes only positions 0 to size - 1.
    return juce::File::createLegalFileName (factoryPresets[(size_t) factoryIndex].name);
}

std::vector<PresetEntry> listPresets (const juce::File& folder)
{
    std::vector<PresetEntry> entries;

    for (int i = 0; i < (int) factoryPresets.size(); ++i)
        entries.push_back ({ factoryPresets[(size_t) i].name, i, {} });

    if (folder.isDirectory())
        addUserPresets (folder, folder, entries);

    return entries;
}

juce::Result loadPreset (juce::AudioProcessorValueTreeState& parameters, CurrentPreset& current, const PresetEntry& preset)
{
    // UnnamedParameters::reset returns every parameter the document lacks to its default, so a
    // factory preset replaces all of the settings.
    if (const auto* factory = factoryPresetAt (preset.factoryIndex))
        return current.load (preset.name, [&]
        { return applyPresetXml (*createPresetXml (*factory), parameters, UnnamedParameters::reset); });

    std::unique_ptr<juce::XmlElement> document;

    // An unreadable file fails before current.load is called, so the current preset keeps its
    // name.
    if (auto result = PresetFile::read (preset.file, document); result.failed())
        return result;

    return current.load (preset.name, [&]
    {
        const auto result = applyPresetXml (*document, parameters, UnnamedParameters::reset);
        // applyPresetXml's reason carries no file name, so refusal adds one, matching the messages
        // from read.
        return result.wasOk() ? result : PresetFile::refusal (preset.file, result.getErrorMessage());
    });
}

// A name is a path inside the user folder: folders and the preset's own name, joined by "/".
// Each part must be a legal file name that neither hides the file nor climbs out of the folder.
juce::String presetNameProblem (const juce::String& name)
{
    if (name.trim().isEmpty())
        return "A preset needs a name.";

    // createLegalFileName must leave each part unchanged, and a leading dot is refused, which
    // excludes "." and "..".
    for (const auto& part : juce::StringArray::fromTokens (name, "/", {}))
        if (part.trim().isEmpty() || part != part.trim() || part.startsWithChar ('.') || juce::File::createLegalFileName (part) != part)
            return "Each part of a name (Folder/Name) needs text, cannot start with a dot, have spaces at its ends or hold any of \" # @ , ; : < > * ^ | ? \\";

    // The check is on the whole name, ignoring case, so only a top-level name can clash with a
    // factory preset.
    if (findFactoryPreset (name) != nullptr)
        return "\"" + name + "\" is a factory preset; choose another name.";

    return {};
}

juce::String suggestedNameForSaving (const juce::String& currentPreset)
{
    return findFactoryPreset (currentPreset) != nullptr ? currentPreset + " copy" : currentPreset;
}

juce::File userPresetFile (const juce::File& folder, const juce::String& name)
{
    return folder.getChildFile (name + ".xml");
}

juce::Result savePreset (juce::AudioProcessorValueTreeState& parameters, CurrentPreset& current, const juce::File& folder,
                         const juce::String& name)
{
    if (const auto problem = presetNameProblem (name); problem.isNotEmpty())
        return juce::Result::fail (problem);

    const auto file = userPresetFile (folder, name);

    // Only a resolved path inside the folder is written.
    if (! file.isAChildOf (folder))
        return juce::Result::fail ("Cannot write \"" + name + "\" outside the preset folder");

    // The parent folder is created only when missing, and writing is tried only if that succeeded.
    if ((! file.getParentDirectory().isDirectory() && file.getParentDirectory().createDirectory().failed())
        || ! writePresetFile (*createPresetXml (name, parameters), file))
        return juce::Result::fail ("Cannot write \"" + file.getFileName() + "\"");

    // The current preset is named only after a complete write.
    current.set ({ name, false });
    return juce::Result::ok();
}

juce::Result deletePreset (CurrentPreset& current, const PresetEntry& preset)
{
    // Only the file is removed; folders it leaves empty stay in place.
    if (preset.isFactory() || ! preset.file.deleteFile())
        return juce::Result::fail ("Cannot delete \"" + preset.file.getFileName() + "\"");

    // Clears the current name whichever preset was deleted; the parameter values are untouched.
    current.set ({});
    return juce::Result::ok();
}
