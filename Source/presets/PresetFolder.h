#pragma once

#include "settings/SessionState.h"
#include "FactoryPresets.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// The per-user preset folder: the factory presets' files, which are written once, and the user's
// own presets in it and its subfolders. Loading, saving and deleting a preset here also names
// the current preset. Message thread only, or an offline program.

// The folder: QuorinAudio/Norvane/Presets in the user's application data.
juce::File presetFolder();

// The document a factory preset's file holds.
std::unique_ptr<juce::XmlElement> factoryPresetDocument (const FactoryPreset& preset);

// Writes every factory preset whose file is missing from the folder, creating it if needed;
// existing files are never touched. A folder or file that cannot be written is skipped silently.
void writeMissingFactoryPresets();

// One preset a user can choose: a factory preset, loaded from the table whatever happened to
// its file, or a user's file in the preset folder.
struct PresetEntry
{
    juce::String name;  // a user preset's path inside the folder, without ".xml"
    int factoryIndex = -1;
    juce::File file;    // user presets only

    bool isFactory() const { return factoryIndex >= 0; }
};

// The factory presets in table order, then every other ".xml" file in the folder and its
// subfolders, sorted by name within each folder, a folder's files before its subfolders.
std::vector<PresetEntry> listPresets (const juce::File& folder);

// Loads a preset as a whole: it sets every parameter it names as a change gesture and the
// others to their defaults, but for the oversampling choice, which stays as it is, and becomes
// the current preset. A file that cannot be loaded
// changes nothing and fails with a one-line message naming it.
juce::Result loadPreset (juce::AudioProcessorValueTreeState& parameters, SessionState& current, const PresetEntry& preset);

// Why a name cannot be a user preset's file name, or an empty string if it can.
juce::String presetNameProblem (const juce::String& name);

// The name a Save As offers for the current preset: a user preset's own name, which can be
// saved over, or "<name> copy" for a factory preset, whose name cannot be taken; empty when no
// preset is current.
juce::String suggestedNameForSaving (const juce::String& currentPreset);

// The file a user preset of this name is saved to.
juce::File userPresetFile (const juce::File& folder, const juce::String& name);

// Writes the present settings as a user preset in the folder, in the factory files' format, and
// makes it the current preset. Replaces an existing file; the caller asks first.
juce::Result savePreset (juce::AudioProcessorValueTreeState& parameters, SessionState& current, const juce::File& folder,
                         const juce::String& name);

// Deletes a user preset's file; the settings stay, and no preset is current any more.
juce::Result deletePreset (SessionState& current, const PresetEntry& preset);
