/*
 * Tests the preset library as the processor uses it: host programs (sixteen factory presets, then
 * one entry for the current settings), loading factory and user files, saving, name rules,
 * deleting with pruning of empty folders, and session round trips. Every test that uses the
 * Presets fixture starts and ends with an empty preset folder, so files one test writes never
 * reach another. Constructing a processor writes the factory files into that same folder, and the
 * tests rely on this. The helpers snapshot every ranged parameter into a map keyed by id. They
 * push every parameter to the top of its range so that a load has to set each value, and they
 * compare the result with a factory preset while checking that oversampling is kept.
 */
#include "settings/ParameterLayout.h"
#include "processor/PluginProcessor.h"
#include "presets/PresetDocument.h"
#include "presets/PresetFolder.h"
#include "Processing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{
using TestSupport::setParameter;
namespace IDs = ParameterLayout::IDs;

// Reads the value in the parameter's own range, not normalised. The id must name a parameter of
// the tree, because the returned pointer is used without a check.
float valueOf (NorvaneProcessor& processor, const juce::String& id)
{
    return processor.apvts.getRawParameterValue (id)->load();
}

// A std::map keeps ids sorted, so two snapshots compare with == regardless of parameter order;
// tests use this to prove that a failed or no-op step changed nothing. Parameters that are not
// ranged are left out.
std::map<juce::String, float> valuesOf (NorvaneProcessor& processor)
{
    std::map<juce::String, float> values;
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            values[ranged->paramID] = valueOf (processor, ranged->paramID);
    return values;
}

// The eleven values a factory preset sets: the table's eight, unity gains and fully wet. The
// oversampling choice is the instance's, and stays.
std::map<juce::String, float> factoryValues (const FactoryPreset& p)
{
    // Only the first eight values come from the table; the two gains at 0 and mix at 100 are fixed
    // for every factory preset.
    return { { IDs::warmth, p.warmth },         { IDs::character, p.character },   { IDs::transientSoftness, p.transientSoftness },
             { IDs::attackSmooth, p.attackSmooth }, { IDs::spectralTilt, p.spectralTilt }, { IDs::presence, p.presence },
             { IDs::cohesion, p.cohesion },     { IDs::stereoFocus, p.stereoFocus }, { IDs::inputGain, 0.0f },
             { IDs::outputGain, 0.0f },         { IDs::mix, 100.0f } };
}

// The preset's values, with the oversampling choice left where it was.
void expectValues (NorvaneProcessor& processor, const std::map<juce::String, float>& expected, float oversamplingBefore)
{
    // The tolerance absorbs float error from the value's round trip through the parameter's
    // normalised form.
    for (const auto& [id, value] : expected)
        EXPECT_NEAR (valueOf (processor, id), value, 1.0e-4f) << id;
    // Callers that first ran setAllToMaximum pass 2.0f, the top value they expect oversampling to
    // keep.
    EXPECT_FLOAT_EQ (valueOf (processor, IDs::oversampling), oversamplingBefore) << "the instance's oversampling stays";
}

// Every parameter at its top, far from every preset.
void setAllToMaximum (NorvaneProcessor& processor)
{
    // Oversampling is pushed up too, which is why callers later expect it at 2.0. Any value a load
    // fails to set then shows up as a top value.
    for (const auto& [id, value] : valuesOf (processor))
        setParameter (processor, id, processor.apvts.getParameterRange (id).end);
}

juce::MemoryBlock saveState (NorvaneProcessor& processor)
{
    juce::MemoryBlock block;
    // Fills the block with the same state a host saves, so tests can compare two sessions byte for
    // byte.
    processor.getStateInformation (block);
    return block;
}

// Counts change gestures per parameter, as a host records them for undo.
struct GestureCounter : juce::AudioProcessorListener
{
    // Value changes and processor changes are ignored; only gesture begin and end are counted.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { ++begun[index]; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ++ended[index]; }

    std::map<int, int> begun, ended;
};

// The folder is the real preset folder returned by presetFolder(), not a temporary one, so it is
// emptied both before and after each test.
class Presets : public ::testing::Test
{
protected:
    void SetUp() override { clearFolder(); }
    void TearDown() override { clearFolder(); }

    void clearFolder() const
    {
        // Deleting and then recreating leaves the folder present but empty, so listPresets and
        // savePreset always find it.
        folder.deleteRecursively();
        folder.createDirectory();
    }

    juce::File writeUserFile (const juce::String& relativePath, const juce::String& text) const
    {
        const auto file = folder.getChildFile (relativePath);
        // Creates any parent folders first, so paths like "Drums/Old/Tom.xml" can be written in
        // one call.
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
        return file;
    }

    PresetEntry entryNamed (const juce::String& name) const
    {
        // A linear search through the same list the menu uses, so the entry carries whatever
        // factory or user status listPresets gave it.
        for (const auto& entry : listPresets (folder))
            if (entry.name == name)
                return entry;

        // This failure does not stop the test, which goes on with a default-constructed entry.
        ADD_FAILURE() << "no preset " << name;
        return {};
    }

    const juce::File folder { presetFolder() };
};
}

// Sixteen factory programs at indices 0 to 15 and the settings entry at 16. Indices just outside
// that range, 17 and -1, give an empty name.
TEST_F (Presets, HostProgramsAreTheSixteenFactoryPresetsByNameThenTheCurrentSettings)
{
    NorvaneProcessor processor;
    ASSERT_EQ (processor.getNumPrograms(), 17);

    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (processor.getProgramName (i), juce::String (factoryPresets[(size_t) i].name)) << i;

    EXPECT_EQ (processor.getProgramName (16), "(Current settings)");
    EXPECT_EQ (processor.getProgramName (17), "");
    EXPECT_EQ (processor.getProgramName (-1), "");
}

// The current program names the factory preset the settings came from, or else the settings
// as they are. Re-applying it through the VST3 wrapper, which passes on only a change, never
// loads over a session; a chosen preset always loads.
TEST_F (Presets, CurrentProgramIsHonestInEveryStateAndReapplyingItChangesNothing)
{
    // One past the last factory preset.
    constexpr int currentSettings = 16;

    struct Case
    {
        // Names the case for SCOPED_TRACE output.
        const char* state;
        // Drives a fresh processor into the state being tested.
        std::function<void (NorvaneProcessor&)> reach;
        int expectedProgram;
    };

    // Expected results: a fresh processor reports 16; choosing 14 reports 14, and so does editing
    // after choosing 14; saving a user preset reports 16, because user presets are not host
    // programs; restoring a session taken from program 9 with an edit reports 9.
    const Case cases[] {
        { "fresh", [] (NorvaneProcessor&) {}, currentSettings },
        { "factory preset chosen", [] (NorvaneProcessor& p) { p.setCurrentProgram (14); }, 14 },
        { "factory preset edited", [] (NorvaneProcessor& p) { p.setCurrentProgram (14); setParameter (p, IDs::warmth, 3.0f); }, 14 },
        { "user preset saved", [] (NorvaneProcessor& p) { setParameter (p, IDs::warmth, 3.0f); ASSERT_TRUE (savePreset (p.apvts, p.sessionState, presetFolder(), "Mine").wasOk()); }, currentSettings },
        { "edited session restored", [] (NorvaneProcessor& p) {
              // The session is built on a second processor so that p gets its state only through
              // setStateInformation.
              NorvaneProcessor source;
              source.setCurrentProgram (9);
              setParameter (source, IDs::cohesion, 71.0f);
              const auto session = saveState (source);
              p.setStateInformation (session.getData(), (int) session.getSize()); }, 9 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.state);
        NorvaneProcessor processor;
        c.reach (processor);
        EXPECT_EQ (processor.getCurrentProgram(), c.expectedProgram);

        // Only the settings entry is re-chosen here, and choosing it must leave every value
        // exactly as it was.
        if (c.expectedProgram == currentSettings)
        {
            const auto before = valuesOf (processor);
            processor.setCurrentProgram (currentSettings);
            EXPECT_EQ (valuesOf (processor), before) << "choosing the settings as they are changed them";
        }

        // Runs in every case, including the edited one where 14 is already current. Choosing it
        // must still reload the table value.
        processor.setCurrentProgram (14);
        EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue (IDs::warmth)->load(), factoryPresets[14].warmth)
            << "a chosen preset loads";
    }

    userPresetFile (folder, "Mine").deleteFile();
}

// Each k starts from a new processor with everything at the top. The choice must set all eleven
// preset values, record the preset's name, and leave the modified mark clear.
TEST_F (Presets, ChoosingProgramKGivesTheFactoryValuesOfPresetK)
{
    for (int k = 0; k < 16; ++k)
    {
        SCOPED_TRACE (factoryPresets[(size_t) k].name);
        NorvaneProcessor processor;
        setAllToMaximum (processor);

        processor.setCurrentProgram (k);

        // 2.0f is the oversampling value that setAllToMaximum left, which the preset must not
        // change.
        expectValues (processor, factoryValues (factoryPresets[(size_t) k]), 2.0f);
        EXPECT_EQ (processor.getCurrentProgram(), k);
        EXPECT_EQ (processor.sessionState.preset().name, factoryPresets[(size_t) k].name);
        EXPECT_FALSE (processor.sessionState.preset().modified);
    }
}

// The factory presets load from the table: an edited or broken file does not change them.
TEST_F (Presets, FactoryPresetsLoadAsShippedWhateverHappenedToTheirFiles)
{
    // The processor is built first, so its factory files are already written and the next two
    // lines overwrite two of them.
    NorvaneProcessor processor;
    writeUserFile ("Vocal Silk.xml", R"(<Parameters><PARAM id="warmth" value="99"/></Parameters>)");
    writeUserFile ("Broadcast.xml", "garbage");

    // Both the file with an out-of-range value and the unreadable file must give the table values,
    // since factory entries do not read their files.
    for (const auto* name : { "Vocal Silk", "Broadcast" })
    {
        // Reset to the top on every pass, so the second preset is proven on its own and not just
        // left over from the first.
        setAllToMaximum (processor);
        ASSERT_TRUE (loadPreset (processor.apvts, processor.sessionState, entryNamed (name)).wasOk());
        expectValues (processor, factoryValues (*findFactoryPreset (name)), 2.0f);
        EXPECT_FALSE (processor.sessionState.preset().modified) << "the kept choice marks nothing";
    }
}

TEST_F (Presets, ChoosingTheSamePresetAgainAfterAnEditLoadsItAgain)
{
    NorvaneProcessor processor;
    // Choosing then editing sets the modified mark; choosing the same index again must reload the
    // preset and clear the mark.
    processor.setCurrentProgram (4);
    setParameter (processor, IDs::warmth, 80.0f);
    EXPECT_TRUE (processor.sessionState.preset().modified);

    processor.setCurrentProgram (4);

    EXPECT_FLOAT_EQ (valueOf (processor, IDs::warmth), factoryPresets[4].warmth);
    EXPECT_FALSE (processor.sessionState.preset().modified);
}

TEST_F (Presets, LoadingSetsEveryParameterAsOneGestureAndLeavesGainMatchAlone)
{
    NorvaneProcessor processor;
    processor.sessionState.setSwitch (&SessionSwitches::gainMatch, (bool) (true));
    // The listener is attached only around the program change, so only the gestures of the load
    // are counted.
    GestureCounter gestures;
    processor.addListener (&gestures);

    processor.setCurrentProgram (2);
    processor.removeListener (&gestures);

    // Each of the first twelve parameter indices must see exactly one begin and one end, one
    // undoable gesture each, rather than none or several.
    for (int i = 0; i < 12; ++i)
    {
        EXPECT_EQ (gestures.begun[i], 1) << i;
        EXPECT_EQ (gestures.ended[i], 1) << i;
    }
    // The gain-match switch lives in the session state, and loading a preset must leave it as it
    // was.
    EXPECT_TRUE (processor.sessionState.switches().gainMatch);
}

TEST_F (Presets, UserFileSetsWhatItNamesClampsOutOfRangeIgnoresUnknownIdsAndDefaultsTheRest)
{
    // warmth 12 is in range, presence 50 is above its top, cohesion -7 is below its bottom, and
    // noSuchThing names no parameter.
    writeUserFile ("Mine.xml", R"(<?xml version="1.0"?><Parameters presetName="Mine">)"
                               R"(<PARAM id="warmth" value="12"/><PARAM id="presence" value="50"/>)"
                               R"(<PARAM id="cohesion" value="-7"/><PARAM id="noSuchThing" value="3"/></Parameters>)");
    NorvaneProcessor processor;
    // Starting at the top makes it visible whether the parameters the file leaves out really go
    // back to their defaults.
    setAllToMaximum (processor);

    const auto result = loadPreset (processor.apvts, processor.sessionState, entryNamed ("Mine"));

    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_FLOAT_EQ (valueOf (processor, IDs::warmth), 12.0f);
    // 50 is clamped to 9.6, the top the test expects for presence.
    EXPECT_FLOAT_EQ (valueOf (processor, IDs::presence), 9.6f) << "clamped to the top";
    EXPECT_FLOAT_EQ (valueOf (processor, IDs::cohesion), 0.0f) << "clamped to the bottom";

    // Every parameter the file does not name must be at its default. Oversampling is skipped
    // because a load keeps it.
    for (const auto& [id, value] : valuesOf (processor))
    {
        if (id == IDs::warmth || id == IDs::presence || id == IDs::cohesion || id == IDs::oversampling)
            continue;
        auto* parameter = processor.apvts.getParameter (id);
        // The default is stored normalised, so it is converted back to the range before comparing
        // it with the raw value.
        EXPECT_FLOAT_EQ (value, parameter->convertFrom0to1 (parameter->getDefaultValue())) << id << " takes its default";
    }
    EXPECT_EQ (processor.sessionState.preset().name, "Mine");
}

TEST_F (Presets, FilesThatCannotBeLoadedSayWhyInOneLineAndChangeNothing)
{
    // Each pair is the file text and the reason expected after the fixed "cannot read" prefix. The
    // padding case has 16 characters times 70000, about 1.12 million bytes, which is over the 1 MB
    // limit whichever way a megabyte is counted.
    const std::pair<juce::String, juce::String> cases[] {
        { "plain text", "not a Norvane preset" },
        { R"(<PLUGINSTATE><PARAM id="warmth" value="50"/></PLUGINSTATE>)", "not a Norvane preset" },
        { R"(<Parameters><PARAM id="warmth" value="abc"/></Parameters>)", "value of warmth is not a number" },
        { R"(<Parameters><PARAM id="mix" value="50"/><PARAM id="warmth" value="nan"/></Parameters>)", "value of warmth is not a number" },
        { "<Parameters>" + juce::String::repeatedString ("<!-- padding -->", 70000) + "</Parameters>", "larger than 1 MB" },
    };

    NorvaneProcessor processor;
    // Program 3 is "Broadcast", and the mix edit sets the modified mark; both must survive every
    // failed load.
    processor.setCurrentProgram (3);
    setParameter (processor, IDs::mix, 70.0f);
    const auto before = valuesOf (processor);

    for (const auto& [text, reason] : cases)
    {
        SCOPED_TRACE (reason);
        // The same file name is rewritten for each case, so the prefix in the message stays the
        // same.
        writeUserFile ("Broken.xml", text);

        const auto result = loadPreset (processor.apvts, processor.sessionState, entryNamed ("Broken"));

        EXPECT_EQ (result.getErrorMessage(), "cannot read \"Broken.xml\": " + reason);
        // The message must fit on one line, with no carriage return or line feed.
        EXPECT_FALSE (result.getErrorMessage().containsAnyOf ("\r\n"));
        EXPECT_EQ (valuesOf (processor), before);
        EXPECT_EQ (processor.sessionState.preset().name, "Broadcast");
        EXPECT_TRUE (processor.sessionState.preset().modified);
    }
}

TEST_F (Presets, ListHoldsTheFactoryPresetsThenTheUsersSortedWithSubfoldersAfterTheirFiles)
{
    // Empty files are enough, because listing looks only at names. notes.txt must not be listed
    // because it is not an .xml file.
    writeUserFile ("zeta.xml", "");
    writeUserFile ("Alpha 10.xml", "");
    writeUserFile ("Alpha 9.xml", "");
    writeUserFile ("Drums/Snare.xml", "");
    writeUserFile ("Drums/Kick.xml", "");
    writeUserFile ("Drums/Old/Tom.xml", "");
    writeUserFile ("notes.txt", "");
    writeMissingFactoryPresets(); // the factory files are in the folder too, and stay out of "User"

    const auto entries = listPresets (folder);
    // The sixteen factory presets plus six user files; notes.txt and the factory files on disk add
    // no entries.
    ASSERT_EQ (entries.size(), 16u + 6u);

    for (size_t i = 0; i < 16; ++i)
        EXPECT_EQ (entries[i].name, factoryPresets[i].name);

    // Numbers sort by value, so "Alpha 9" comes before "Alpha 10". Files at one level come before
    // the contents of subfolders, so Drums/Old/Tom comes after Kick and Snare.
    const char* users[] { "Alpha 9", "Alpha 10", "zeta", "Drums/Kick", "Drums/Snare", "Drums/Old/Tom" };
    for (size_t i = 0; i < std::size (users); ++i)
    {
        EXPECT_EQ (entries[16 + i].name, users[i]);
        EXPECT_FALSE (entries[16 + i].isFactory());
    }
}

TEST_F (Presets, SavedPresetHasTheFactoryFormatAndLoadsBack)
{
    NorvaneProcessor processor;
    processor.setCurrentProgram (14);
    setParameter (processor, IDs::presence, -2.5f);
    // Oversampling is set to 1 before saving, so the file stores a value different from the 2.0
    // the instance will hold when the file is loaded.
    setParameter (processor, IDs::oversampling, 1.0f);
    const auto saved = valuesOf (processor);

    ASSERT_TRUE (savePreset (processor.apvts, processor.sessionState, presetFolder(), "My Tape").wasOk());
    EXPECT_EQ (processor.sessionState.preset().name, "My Tape");
    EXPECT_FALSE (processor.sessionState.preset().modified);

    const auto xml = juce::parseXML (folder.getChildFile ("My Tape.xml"));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Parameters");
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "My Tape");
    // The macro is the plugin's version string, so the file records the build that wrote it.
    EXPECT_EQ (xml->getStringAttribute ("pluginVersion"), JucePlugin_VersionString) << "the version that wrote it";
    EXPECT_EQ (xml->getStringAttribute ("isFactory"), "0");
    // Twelve PARAM children in the same order as the factory files: warmth first, oversampling
    // last.
    EXPECT_EQ (xml->getNumChildElements(), 12);
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("id"), "warmth");
    EXPECT_EQ (xml->getChildElement (11)->getStringAttribute ("id"), "oversampling");
    EXPECT_EQ (xml->getChildElement (11)->getStringAttribute ("value"), "1.0") << "the file stores it, as files always have";

    setAllToMaximum (processor);
    ASSERT_TRUE (loadPreset (processor.apvts, processor.sessionState, entryNamed ("My Tape")).wasOk());
    auto expected = saved;
    // The load restores every saved value except oversampling, which keeps the 2.0 that
    // setAllToMaximum gave it.
    expected[IDs::oversampling] = 2.0f;
    EXPECT_EQ (valuesOf (processor), expected) << "all but the oversampling choice, which stays";
}

TEST_F (Presets, NamesTheFileSystemCannotHoldOrFactoryNamesAreRefused)
{
    NorvaneProcessor processor;

    // Refused names: empty or blank, characters like ?, : and quotes, a leading dot or space,
    // factory names in any case, paths that climb out or are absolute, empty or trailing segments,
    // hidden or padded segments, and backslashes.
    for (const auto* name : { "", "   ", "what?", "x:y", "\"quoted\"", ".hidden", " padded", "Default", "vocal silk",
                              "../Escaped", "Sub/../../Escaped", "/tmp/Absolute", "Sub//Name", "Sub/", "Sub/.hidden", "a\\b", "Sub/ padded" })
    {
        EXPECT_TRUE (presetNameProblem (name).isNotEmpty()) << name;
        EXPECT_TRUE (savePreset (processor.apvts, processor.sessionState, presetFolder(), name).failed()) << name;
    }

    // An ordinary name with digits, spaces and parentheses is accepted.
    EXPECT_TRUE (presetNameProblem ("Drum Bus 2 (long)").isEmpty());
    // The search is recursive and counts folders too, so 16 proves that no refused save left a
    // file or a folder behind.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, true).size(), 16) << "only the factory files";
}

// Save As offers a name that can be saved: never a factory preset's own.
TEST (PresetNames, SaveAsOffersANameThatCanBeSaved)
{
    // Factory names get " copy" appended, because a factory name would be refused; a user name is
    // offered unchanged, and an empty name stays empty.
    const std::pair<const char*, const char*> cases[] { { "Tape Console", "Tape Console copy" },
                                                        { "Default", "Default copy" },
                                                        { "Sub/My Tape", "Sub/My Tape" },
                                                        { "", "" } };

    for (const auto& [current, offered] : cases)
    {
        EXPECT_EQ (suggestedNameForSaving (current), offered) << current;
        // Only names that are not empty are checked, since the empty offer is itself refused.
        if (juce::String (offered).isNotEmpty())
        {
            EXPECT_TRUE (presetNameProblem (offered).isEmpty()) << offered;
        }
    }
}

TEST_F (Presets, DeletingAUserPresetRemovesItsFileAndKeepsTheSettings)
{
    NorvaneProcessor processor;
    setParameter (processor, IDs::warmth, 66.0f);
    ASSERT_TRUE (savePreset (processor.apvts, processor.sessionState, presetFolder(), "Gone Soon").wasOk());

    // Deleting touches only the file and the session state; the parameter values stay as they
    // were.
    ASSERT_TRUE (deletePreset (processor.sessionState, entryNamed ("Gone Soon")).wasOk());

    EXPECT_FALSE (folder.getChildFile ("Gone Soon.xml").exists());
    EXPECT_FLOAT_EQ (valueOf (processor, IDs::warmth), 66.0f);
    // The session no longer names a preset, because its file is gone.
    EXPECT_EQ (processor.sessionState.preset().name, "");
    // Entry 0 of the list is always a factory preset, and deleting it must fail.
    EXPECT_TRUE (deletePreset (processor.sessionState, listPresets (folder)[0]).failed()) << "factory presets cannot be deleted";
}

// The last preset of a subfolder takes the folder with it, and each folder above that it leaves
// empty, so that no empty submenu stays in "User"; a folder that holds anything else stays, and
// the preset folder itself always does.
TEST_F (Presets, DeletingTheLastPresetOfASubfolderRemovesTheEmptyFolders)
{
    NorvaneProcessor processor;
    auto& current = processor.sessionState;
    // Builds nested folders: Mix with a second level, Drums with two presets, Bass two levels
    // deep, and one preset at the top level.
    for (const auto* name : { "Mix/Lead Vox", "Mix/Old/Keys", "Drums/Kick", "Drums/Snare", "Bass/Deep/Sub", "Alone" })
        ASSERT_TRUE (savePreset (processor.apvts, current, folder, name).wasOk()) << name;
    // Notes holds a preset plus a non-preset file. Hidden holds only a dot-file besides its
    // preset, which tests whether hidden files count as content.
    writeUserFile ("Notes/Keep.xml", "");
    folder.getChildFile ("Notes/readme.txt").replaceWithText ("mine");
    folder.getChildFile ("Hidden/.keep").create();
    ASSERT_TRUE (savePreset (processor.apvts, current, folder, "Hidden/Only").wasOk());

    // The names of the user presets left, used at the end to prove that none remain.
    const auto userNames = [this]
    {
        juce::StringArray names;
        for (const auto& entry : listPresets (folder))
            if (! entry.isFactory())
                names.add (entry.name);
        return names;
    };

    ASSERT_TRUE (deletePreset (current, entryNamed ("Drums/Kick")).wasOk());
    EXPECT_TRUE (folder.getChildFile ("Drums").isDirectory()) << "Snare is still there";

    ASSERT_TRUE (deletePreset (current, entryNamed ("Drums/Snare")).wasOk());
    EXPECT_FALSE (folder.getChildFile ("Drums").exists()) << "the folder goes with its last preset";

    // Removing Keys empties Mix/Old, so only that folder goes; Mix still holds Lead Vox.
    ASSERT_TRUE (deletePreset (current, entryNamed ("Mix/Old/Keys")).wasOk());
    EXPECT_FALSE (folder.getChildFile ("Mix/Old").exists());
    EXPECT_TRUE (folder.getChildFile ("Mix").isDirectory()) << "Lead Vox is still there";

    // Bass/Deep/Sub empties Deep and then Bass, so the pruning climbs through every level it
    // leaves empty.
    ASSERT_TRUE (deletePreset (current, entryNamed ("Bass/Deep/Sub")).wasOk());
    EXPECT_FALSE (folder.getChildFile ("Bass").exists()) << "every folder it leaves empty goes";

    ASSERT_TRUE (deletePreset (current, entryNamed ("Notes/Keep")).wasOk());
    EXPECT_TRUE (folder.getChildFile ("Notes/readme.txt").existsAsFile()) << "a folder with other files stays";

    ASSERT_TRUE (deletePreset (current, entryNamed ("Hidden/Only")).wasOk());
    EXPECT_TRUE (folder.getChildFile ("Hidden/.keep").existsAsFile()) << "a hidden file counts";

    ASSERT_TRUE (deletePreset (current, entryNamed ("Alone")).wasOk());
    ASSERT_TRUE (deletePreset (current, entryNamed ("Mix/Lead Vox")).wasOk());
    EXPECT_FALSE (folder.getChildFile ("Mix").exists());
    EXPECT_TRUE (folder.isDirectory()) << "the preset folder stays";
    // The message prints whatever user presets remain, so a failure shows them.
    EXPECT_TRUE (userNames().isEmpty()) << userNames().joinIntoString (", ");

    // Empty now, the preset folder stays too when its own last preset goes.
    ASSERT_TRUE (savePreset (processor.apvts, current, folder, "Last").wasOk());
    // These folders still hold files that are not presets. Removing them makes "Last" the only
    // user preset, sitting directly in the preset folder.
    folder.getChildFile ("Notes").deleteRecursively();
    folder.getChildFile ("Hidden").deleteRecursively();
    ASSERT_TRUE (deletePreset (current, entryNamed ("Last")).wasOk());
    EXPECT_TRUE (folder.isDirectory());
}

// A file written by an earlier version, or one that names no version, loads as any other: the
// version a file names is only a note of the version that wrote it.
TEST_F (Presets, FilesOfEarlierVersionsLoad)
{
    // One file names version 1.0.0 and the other names no version; both must load their warmth.
    writeUserFile ("Old.xml", R"(<?xml version="1.0"?><Parameters presetName="Old" pluginVersion="1.0.0" isFactory="0">)"
                              R"(<PARAM id="warmth" value="42"/></Parameters>)");
    writeUserFile ("Bare.xml", R"(<Parameters><PARAM id="warmth" value="43"/></Parameters>)");
    NorvaneProcessor processor;

    ASSERT_TRUE (loadPreset (processor.apvts, processor.sessionState, entryNamed ("Old")).wasOk());
    EXPECT_FLOAT_EQ (valueOf (processor, IDs::warmth), 42.0f);
    ASSERT_TRUE (loadPreset (processor.apvts, processor.sessionState, entryNamed ("Bare")).wasOk());
    EXPECT_FLOAT_EQ (valueOf (processor, IDs::warmth), 43.0f);
}

// A session reopens with the preset's name and its mark, and a host's program index that
// follows the state names the restored preset, which the wrapper does not pass on.
TEST_F (Presets, SessionKeepsThePresetNameAndItsModifiedMark)
{
    // Each pair is whether a knob is turned and the modified mark expected after reopening.
    const std::pair<bool, bool> cases[] { { false, false }, { true, true } }; // turn a knob, modified

    for (const auto& [turnKnob, modified] : cases)
    {
        NorvaneProcessor source;
        // Program 9 is "Piano Warmth", the name expected after the session is restored.
        source.setCurrentProgram (9);
        if (turnKnob)
            setParameter (source, IDs::cohesion, 71.0f);
        const auto session = saveState (source);

        NorvaneProcessor reopened;
        reopened.setStateInformation (session.getData(), (int) session.getSize());

        EXPECT_EQ (reopened.sessionState.preset().name, "Piano Warmth");
        EXPECT_EQ (reopened.sessionState.preset().modified, modified);
        EXPECT_EQ (reopened.getCurrentProgram(), 9);
        EXPECT_EQ (valuesOf (reopened), valuesOf (source));
        // Saving again must give the same bytes, so restoring neither adds nor drops anything the
        // state holds.
        EXPECT_EQ (saveState (reopened), session);
    }
}

TEST_F (Presets, StateWithoutAChosenPresetNamesNone)
{
    NorvaneProcessor processor;
    // A parameter is edited but no preset is ever chosen.
    setParameter (processor, IDs::warmth, 50.0f);

    const auto block = saveState (processor);
    // The state is decoded the same way it was encoded, so its attributes can be inspected.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());

    ASSERT_NE (xml, nullptr);
    EXPECT_FALSE (xml->hasAttribute ("presetName"));
    EXPECT_FALSE (xml->hasAttribute ("presetModified"));
}
