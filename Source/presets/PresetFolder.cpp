/*
 * Manages the per-user preset folder and the preset list built from it and the factory table.
 * listPresets puts the factory entries first, then walks the folder recursively for user files,
 * skipping factory files at its top level. loadPreset, savePreset and deletePreset work on such an
 * entry or a name, and on success they update the SessionState. Factory presets load from the
 * table, never from their file, and user files are read and written through PresetDocument.
 * writeMissingFactoryPresets restores missing factory files without touching existing ones.
 */
#include "PresetFolder.h"
#include "PresetDocument.h"

#include <algorithm>

namespace
{
    bool byName (const juce::File& a, const juce::File& b)
    {
        // compareNatural orders digit runs by value, so "Take 2" sorts before "Take 10".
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
        // Only files directly in the root can be factory files, so a "Mix Glue.xml" in a subfolder
        // is listed as a user preset.
        if (file.getParentDirectory() != root)
            return false;

        // Compares case-sensitively with the legal file name that writeMissingFactoryPresets
        // writes, not with the display name.
        return std::any_of (factoryPresets.begin(), factoryPresets.end(), [&file] (const FactoryPreset& preset)
                            { return file.getFileNameWithoutExtension() == factoryFileName (preset); });
    }

    void addUserPresets (const juce::File& folder, const juce::File& root, std::vector<PresetEntry>& entries)
    {
        for (const auto& file : sortedChildren (folder, juce::File::findFiles, "*.xml"))
            if (! isFactoryFile (file, root))
                entries.push_back ({ file.getRelativePathFrom (root).upToLastOccurrenceOf (".", false, false)
                                         .replaceCharacter ('\\', '/'),
                                     -1, file });

        // A folder's files come before its subfolders, which are visited depth-first in natural
        // order.
        for (const auto& subfolder : sortedChildren (folder, juce::File::findDirectories, "*"))
            addUserPresets (subfolder, root, entries);
    }
}

juce::File presetFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("QuorinAudio")
        .getChildFile ("Norvane")
        .getChildFile ("Presets");
}

std::unique_ptr<juce::XmlElement> factoryPresetDocument (const FactoryPreset& preset)
{
    return PresetDocument::create (preset.name, settingsOf (preset), true);
}

void writeMissingFactoryPresets()
{
    const auto folder = presetFolder();

    // When the folder is missing and cannot be created, nothing is written and no error is
    // reported.
    if (! folder.isDirectory() && folder.createDirectory().failed())
        return;

    for (const auto& preset : factoryPresets)
    {
        const auto file = folder.getChildFile (factoryFileName (preset) + ".xml");

        // Only existence is checked, so a file the user has edited is left as it is.
        if (! file.existsAsFile())
            PresetDocument::write (*factoryPresetDocument (preset), file);
    }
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

namespace
{
// How a message names a preset file: by its path inside the folder, else by its own name.
juce::String shownFileName (const juce::File& file)
{
    const auto folder = presetFolder();
    return file.isAChildOf (folder) ? file.getRelativePathFrom (folder).replaceCharacter ('\\', '/') : file.getFileName();
}
} // namespace

juce::Result loadPreset (juce::AudioProcessorValueTreeState& parameters, SessionState& current, const PresetEntry& preset)
{
    SettingSet settings;

    // factoryPresetAt gives nullptr for -1 and for any position outside the table, so those
    // entries take the file branch.
    if (const auto* factory = factoryPresetAt (preset.factoryIndex))
    {
        settings = settingsOf (*factory);
    }
    else
    {
        std::unique_ptr<juce::XmlElement> document;

        const auto shownName = shownFileName (preset.file);

        if (auto result = PresetDocument::read (preset.file, shownName, document); result.failed())
            return result;

        if (auto result = PresetDocument::readSettings (*document, parameters, defaultSettings (parameters), settings);
            result.failed())
            return PresetDocument::refusal (shownName, result.getErrorMessage());
    }

    // Every failure returns before this line, so a failed load never changes the session's preset
    // or settings.
    current.loadPreset ({ preset.name, false }, presetKeepingQuality (settings, captureSettings (parameters)));
    return juce::Result::ok();
}

// A name is a path inside the user folder: folders and the preset's own name, joined by "/".
// Each part must be a legal file name that neither hides the file nor climbs out of the folder.
juce::String presetNameProblem (const juce::String& name)
{
    if (name.trim().isEmpty())
        return "A preset needs a name.";

    // Each part must keep its text after createLegalFileName, so "Mix:1" fails. A leading dot is
    // refused too, which rules out "." and "..".
    for (const auto& part : juce::StringArray::fromTokens (name, "/", {}))
        if (part.trim().isEmpty() || part != part.trim() || part.startsWithChar ('.') || juce::File::createLegalFileName (part) != part)
            return "Each part of a name (Folder/Name) needs text, cannot start with a dot, have spaces at its ends or hold any of \" # @ , ; : < > * ^ | ? \\";

    // The factory check is on the whole name, ignoring case, so "mix glue" is refused but
    // "Folder/Mix Glue" is allowed.
    if (findFactoryPreset (name) != nullptr)
        return "\"" + name + "\" is a factory preset; choose another name.";

    return {};
}

juce::String suggestedNameForSaving (const juce::String& currentPreset)
{
    // For example, "Vocal Silk" suggests "Vocal Silk copy"; a user preset's name or an empty name
    // comes back unchanged.
    return findFactoryPreset (currentPreset) != nullptr ? currentPreset + " copy" : currentPreset;
}

juce::File userPresetFile (const juce::File& folder, const juce::String& name)
{
    return folder.getChildFile (name + ".xml");
}

juce::Result savePreset (juce::AudioProcessorValueTreeState& parameters, SessionState& current, const juce::File& folder,
                         const juce::String& name)
{
    if (const auto problem = presetNameProblem (name); problem.isNotEmpty())
        return juce::Result::fail (problem);

    const auto file = userPresetFile (folder, name);

    // getChildFile resolves the name into a path, and only a path inside the folder is written.
    if (! file.isAChildOf (folder))
        return juce::Result::fail ("cannot write \"" + name + "\" outside the preset folder");

    // A missing parent folder is created first, and the document is written only if that worked;
    // either failure gives the same message.
    if ((! file.getParentDirectory().isDirectory() && file.getParentDirectory().createDirectory().failed())
        || ! PresetDocument::write (*PresetDocument::create (name, captureSettings (parameters), false), file))
        return juce::Result::fail ("cannot write \"" + file.getFileName() + "\"");

    // Reached only after a complete write, so the current preset never names a file that failed to
    // save.
    current.setPreset ({ name, false });
    return juce::Result::ok();
}

// A subfolder the preset leaves empty goes with it, and so does each folder above it that it
// leaves empty, up to the preset folder itself, which stays. A folder that holds anything else
// (another file, a hidden one included) stays as it is.
juce::Result deletePreset (SessionState& current, const PresetEntry& preset)
{
    // A factory entry has an empty file and is refused before any deletion is tried.
    if (preset.isFactory() || ! preset.file.deleteFile())
        return juce::Result::fail ("cannot delete \"" + preset.file.getFileName() + "\"");

    auto folder = preset.file.getParentDirectory();

    // The depth is the number of slashes in the name. For example, "A/B/Kick" allows removing B
    // and then A, so the loop stops before it reaches the preset folder.
    for (auto depth = preset.name.retainCharacters ("/").length(); depth > 0; --depth)
    {
        // Stops at the first folder that still holds something or cannot be removed; the folders
        // above it are not tried.
        if (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories) > 0 || ! folder.deleteFile())
            break;

        folder = folder.getParentDirectory();
    }

    // Only the current preset's name is cleared, whether or not the deleted preset was the current
    // one.
    current.setPreset ({});
    return juce::Result::ok();
}
