/*
 * Tests the factory preset files and the document reader: where the preset folder lives, that a
 * processor writes the sixteen factory files only when they are missing, their exact bytes and
 * number format, that a file blocking the folder's path leaves audio working, the factory table's
 * ranges and case-insensitive lookup, and readSettings applied over the current settings. The
 * PresetFolder fixture deletes the directory two levels above the preset folder before and after
 * each test. expectedPresets restates every factory value in file order, apart from the table, so
 * a change to either the table or the writer shows up as a mismatch.
 */
#include "processor/PluginProcessor.h"
#include "Processing.h"
#include "presets/PresetDocument.h"
#include "presets/PresetFolder.h"
#include "settings/ParameterLayout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using TestSupport::setParameter;
namespace IDs = ParameterLayout::IDs;

// A document applied on top of the present settings: what it names changes, nothing else.
juce::Result applyDocument (const juce::XmlElement& document, NorvaneProcessor& processor)
{
    // The read starts from a snapshot of the current settings, so whatever the document does not
    // name keeps its present value. The settings are applied only when the read succeeds, so a
    // failed read changes nothing.
    SettingSet settings;
    auto result = PresetDocument::readSettings (document, processor.apvts, captureSettings (processor.apvts), settings);

    if (result.wasOk())
        applySettings (processor.apvts, settings);

    return result;
}

juce::File expectedPresetFolder()
{
    // The location the tests require of presetFolder(), under the user's application data
    // directory.
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("QuorinAudio/Norvane/Presets");
}

// Tests share one home folder per process, so each starts without any of our folders.
void removeCompanyFolder()
{
    // Two levels above Presets. It may be a plain file, which the blocking test creates, so it is
    // removed either as a folder or as a file.
    const auto company = expectedPresetFolder().getParentDirectory().getParentDirectory();

    if (company.isDirectory())
        company.deleteRecursively();
    else
        company.deleteFile();
}

juce::File presetFile (const juce::String& name)
{
    return expectedPresetFolder().getChildFile (name + ".xml");
}

std::string bytesOf (const juce::File& file)
{
    // Reads raw bytes rather than text, so the \r\n line ends and every character are compared
    // exactly.
    juce::MemoryBlock data;
    file.loadFileAsData (data);
    return data.toString().toStdString();
}

float valueOf (NorvaneProcessor& processor, const juce::String& id)
{
    return processor.apvts.getRawParameterValue (id)->load();
}

// The order of the children in every factory preset file.
const juce::StringArray fileOrder { "warmth", "character", "transientSoftness", "attackSmooth", "spectralTilt", "presence",
                                    "cohesion", "stereoFocus", "inputGain", "outputGain", "mix", "oversampling" };

struct ExpectedPreset
{
    const char* name;
    // Kept as doubles and compared exactly with getDoubleAttribute, so each written value must
    // parse back to the same number.
    std::array<double, 12> values;  // in file order
};

// Every entry has input and output gain at 0, mix at 100 and oversampling at 0; only the first
// eight values differ between presets.
const ExpectedPreset expectedPresets[] {
    { "Default",           { 35, 0, 30, 25, 0, 0, 25, 0, 0, 0, 100, 0 } },
    { "Subtle Glow",       { 20, 10, 15, 15, 0, 0, 15, 0, 0, 0, 100, 0 } },
    { "Vocal Silk",        { 40, 25, 35, 30, -10, 2.0, 20, 0, 0, 0, 100, 0 } },
    { "Broadcast",         { 30, 10, 25, 20, -5, 1.5, 30, 10, 0, 0, 100, 0 } },
    { "Drum Cohesion",     { 25, -15, 20, 15, -5, 0, 35, 5, 0, 0, 100, 0 } },
    { "Percussion Smooth", { 30, 15, 45, 35, -10, -1.0, 20, 0, 0, 0, 100, 0 } },
    { "Bass Foundation",   { 40, -10, 20, 15, -15, 0, 25, 15, 0, 0, 100, 0 } },
    { "Acoustic Touch",    { 25, 20, 20, 20, 5, 1.0, 15, 0, 0, 0, 100, 0 } },
    { "Guitar Tone",       { 35, -5, 25, 20, -5, 3.0, 20, 0, 0, 0, 100, 0 } },
    { "Piano Warmth",      { 30, 30, 15, 15, -5, 0.5, 15, 0, 0, 0, 100, 0 } },
    { "String Ensemble",   { 35, 25, 30, 25, -10, 1.5, 30, 10, 0, 0, 100, 0 } },
    { "Pad Texture",       { 45, 20, 35, 30, -15, 0, 25, 5, 0, 0, 100, 0 } },
    { "Mix Glue",          { 30, 5, 25, 20, -5, 0, 35, 10, 0, 0, 100, 0 } },
    { "Master Polish",     { 25, 10, 20, 15, 0, 0.5, 20, 5, 0, 0, 100, 0 } },
    { "Tape Console",      { 45, -20, 30, 25, -15, 0, 30, 0, 0, 0, 100, 0 } },
    { "Stereo Tightener",  { 25, 5, 20, 15, 0, 0, 25, 30, 0, 0, 100, 0 } },
};

class PresetFolder : public ::testing::Test
{
protected:
    void SetUp() override { removeCompanyFolder(); }
    void TearDown() override { removeCompanyFolder(); }
};
}

TEST_F (PresetFolder, LivesUnderTheUsersApplicationData)
{
    writeMissingFactoryPresets();

    EXPECT_EQ (presetFolder(), expectedPresetFolder());
   #if JUCE_LINUX
    // On Linux the application data directory is expected to be ~/.config, so the full path is
    // fixed there as well.
    EXPECT_EQ (presetFolder(), juce::File ("~/.config/QuorinAudio/Norvane/Presets"));
   #endif
    EXPECT_TRUE (expectedPresetFolder().isDirectory());
}

TEST_F (PresetFolder, ConstructingAProcessorWritesTheSixteenFactoryFilesAndNothingElse)
{
    NorvaneProcessor processor;

    juce::StringArray written;

    // Not recursive, but it counts folders as well as files, so any stray subfolder or extra file
    // makes the lists differ.
    for (const auto& entry : juce::RangedDirectoryIterator (expectedPresetFolder(), false, "*", juce::File::findFilesAndDirectories))
        written.add (entry.getFile().getFileName());

    juce::StringArray expected;

    for (const auto& preset : expectedPresets)
        expected.add (juce::String (preset.name) + ".xml");

    // Directory order is not defined, so both lists are sorted before they are compared.
    written.sort (false);
    expected.sort (false);
    EXPECT_EQ (written, expected);
}

TEST_F (PresetFolder, EveryFactoryFileHoldsItsNameAndTwelveValuesInOrder)
{
    writeMissingFactoryPresets();

    for (const auto& preset : expectedPresets)
    {
        SCOPED_TRACE (preset.name);
        const auto xml = juce::parseXML (presetFile (preset.name));
        ASSERT_NE (xml, nullptr);

        EXPECT_EQ (xml->getTagName(), "Parameters");
        // Exactly three attributes in a fixed order, and each PARAM has exactly two with id first.
        EXPECT_EQ (xml->getNumAttributes(), 3);
        EXPECT_EQ (xml->getAttributeName (0), "presetName");
        EXPECT_EQ (xml->getAttributeName (1), "pluginVersion");
        EXPECT_EQ (xml->getAttributeName (2), "isFactory");
        EXPECT_EQ (xml->getStringAttribute ("presetName"), preset.name);
        EXPECT_EQ (xml->getStringAttribute ("pluginVersion"), JucePlugin_VersionString) << "the version that wrote it";
        EXPECT_EQ (xml->getStringAttribute ("isFactory"), "1");
        ASSERT_EQ (xml->getNumChildElements(), 12);

        for (int i = 0; i < 12; ++i)
        {
            const auto* child = xml->getChildElement (i);
            EXPECT_EQ (child->getTagName(), "PARAM");
            EXPECT_EQ (child->getNumAttributes(), 2);
            EXPECT_EQ (child->getAttributeName (0), "id");
            EXPECT_EQ (child->getStringAttribute ("id"), fileOrder[i]);
            EXPECT_EQ (child->getDoubleAttribute ("value"), preset.values[(size_t) i]) << fileOrder[i];
        }
    }
}

TEST_F (PresetFolder, DefaultFileMatchesByteForByte)
{
    writeMissingFactoryPresets();

    // CRLF line ends, a blank line after the declaration, and every value written with one decimal
    // place. The version macro is joined into the string by literal concatenation.
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "\r\n"
        "<Parameters presetName=\"Default\" pluginVersion=\"" JucePlugin_VersionString "\" isFactory=\"1\">\r\n"
        "  <PARAM id=\"warmth\" value=\"35.0\"/>\r\n"
        "  <PARAM id=\"character\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"transientSoftness\" value=\"30.0\"/>\r\n"
        "  <PARAM id=\"attackSmooth\" value=\"25.0\"/>\r\n"
        "  <PARAM id=\"spectralTilt\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"presence\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"cohesion\" value=\"25.0\"/>\r\n"
        "  <PARAM id=\"stereoFocus\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"inputGain\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"outputGain\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"mix\" value=\"100.0\"/>\r\n"
        "  <PARAM id=\"oversampling\" value=\"0.0\"/>\r\n"
        "</Parameters>\r\n";

    EXPECT_EQ (bytesOf (presetFile ("Default")), expected);
}

TEST_F (PresetFolder, FractionalAndNegativeValuesAreWrittenAsDoubles)
{
    writeMissingFactoryPresets();

    const auto percussion = bytesOf (presetFile ("Percussion Smooth"));
    // Negative and fractional values keep their decimal form, such as -1.0, -10.0 and 0.5.
    EXPECT_NE (percussion.find ("<PARAM id=\"presence\" value=\"-1.0\"/>"), std::string::npos);
    EXPECT_NE (percussion.find ("<PARAM id=\"spectralTilt\" value=\"-10.0\"/>"), std::string::npos);

    const auto piano = bytesOf (presetFile ("Piano Warmth"));
    EXPECT_NE (piano.find ("<PARAM id=\"presence\" value=\"0.5\"/>"), std::string::npos);
}

TEST_F (PresetFolder, ExistingFilesAreNeverRewritten)
{
    expectedPresetFolder().createDirectory();
    // An empty Broadcast file and a hand-edited Default must survive untouched, while the factory
    // files that are missing get written.
    presetFile ("Broadcast").create();
    presetFile ("Default").replaceWithText ("my own settings");

    writeMissingFactoryPresets();

    EXPECT_EQ (presetFile ("Broadcast").getSize(), 0);
    EXPECT_EQ (presetFile ("Default").loadFileAsString(), "my own settings");
    EXPECT_TRUE (presetFile ("Subtle Glow").existsAsFile());
    EXPECT_TRUE (presetFile ("Stereo Tightener").existsAsFile());
}

TEST_F (PresetFolder, DeletedFactoryFileComesBackAtTheNextConstruction)
{
    std::string original;
    {
        // The inner scope ends the first processor before its file is deleted, so only the second
        // construction can bring the file back.
        NorvaneProcessor first;
        original = bytesOf (presetFile ("Mix Glue"));
    }

    ASSERT_FALSE (original.empty());
    ASSERT_TRUE (presetFile ("Mix Glue").deleteFile());

    NorvaneProcessor second;

    // The rewritten file must match the first one byte for byte.
    EXPECT_EQ (bytesOf (presetFile ("Mix Glue")), original);
}

TEST_F (PresetFolder, FileStandingWhereAFolderBelongsLeavesThePluginWorking)
{
    // A plain file stands either at the top directory or at the Presets folder itself, so a
    // directory can't be created at that path.
    for (const auto* blockedPath : { "QuorinAudio", "QuorinAudio/Norvane/Presets" })
    {
        SCOPED_TRACE (blockedPath);
        removeCompanyFolder();

        const auto blocker = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile (blockedPath);
        ASSERT_TRUE (blocker.create().wasOk());

        NorvaneProcessor processor;
        // The processor must still prepare and process even though no preset folder could be made.
        processor.prepareToPlay (44100.0, 512);

        juce::AudioBuffer<float> buffer (2, 512);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, 0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * 440.0f * (float) i / 44100.0f));

        const auto inputRms = buffer.getRMSLevel (0, 0, 512);
        juce::MidiBuffer midi;
        processor.processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i)));

        EXPECT_GT (buffer.getRMSLevel (0, 0, 512), 0.1f * inputRms);
        // The blocking file must be left in place, and no factory file may appear anywhere.
        EXPECT_TRUE (blocker.existsAsFile());
        EXPECT_FALSE (presetFile ("Default").exists());
    }
}

TEST (FactoryPresets, EveryValueLiesInsideItsParametersRange)
{
    NorvaneProcessor processor;

    ASSERT_EQ (factoryPresets.size(), 16u);

    for (const auto& preset : factoryPresets)
    {
        // Only the eight table values are checked; the gains and mix are not part of the table.
        const std::pair<const juce::String&, float> values[] {
            { IDs::warmth, preset.warmth },             { IDs::character, preset.character },
            { IDs::transientSoftness, preset.transientSoftness }, { IDs::attackSmooth, preset.attackSmooth },
            { IDs::spectralTilt, preset.spectralTilt }, { IDs::presence, preset.presence },
            { IDs::cohesion, preset.cohesion },         { IDs::stereoFocus, preset.stereoFocus },
        };

        for (const auto& [id, value] : values)
        {
            const auto range = processor.apvts.getParameterRange (id);
            // Each bound comes from the processor's parameter tree, so a table value outside a
            // parameter's range fails here.
            EXPECT_GE (value, range.start) << preset.name << " " << id;
            EXPECT_LE (value, range.end) << preset.name << " " << id;
        }
    }
}

TEST (FactoryPresets, FoundByNameIgnoringCase)
{
    // Matching ignores case but must cover the whole name: a prefix, a trailing space or an empty
    // query finds nothing.
    const std::pair<const char*, const char*> cases[] {
        { "Vocal Silk", "Vocal Silk" },
        { "vocal silk", "Vocal Silk" },
        { "STEREO TIGHTENER", "Stereo Tightener" },
        { "default", "Default" },
        { "Vocal", nullptr },
        { "Vocal Silk ", nullptr },
        { "", nullptr },
    };

    for (const auto& [query, expectedName] : cases)
    {
        const auto* found = findFactoryPreset (query);
        // A null result is compared as a null string, which EXPECT_STREQ accepts on either side.
        EXPECT_STREQ (found != nullptr ? found->name : nullptr, expectedName) << query;
    }
}

TEST_F (PresetFolder, ReaderAppliesEveryFactoryFileWritten)
{
    writeMissingFactoryPresets();

    for (const auto& preset : expectedPresets)
    {
        SCOPED_TRACE (preset.name);
        const auto xml = juce::parseXML (presetFile (preset.name));
        ASSERT_NE (xml, nullptr);

        // Start away from every value the preset sets, so each one has to be applied.
        NorvaneProcessor processor;
        // Setting every file parameter to its top means each one must actually be applied, since
        // no factory value the test expects sits there.
        for (const auto& id : fileOrder)
            setParameter (processor, id, processor.apvts.getParameterRange (id).end);

        const auto result = applyDocument (*xml, processor);

        ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();

        for (int i = 0; i < 12; ++i)
            EXPECT_FLOAT_EQ (valueOf (processor, fileOrder[i]), (float) preset.values[(size_t) i]) << fileOrder[i];
    }
}

TEST_F (PresetFolder, FactoryPresetDocumentIsTheFileText)
{
    writeMissingFactoryPresets();

    const auto* preset = findFactoryPreset ("Guitar Tone");
    ASSERT_NE (preset, nullptr);

    juce::MemoryOutputStream text;
    // The document written in memory must give exactly the bytes of the file, so the writer and
    // the file cannot drift apart.
    factoryPresetDocument (*preset)->writeTo (text);

    EXPECT_EQ (text.toString().toStdString(), bytesOf (presetFile ("Guitar Tone")));
}

TEST (PresetReader, KeepsUnnamedParametersAndResetsValuelessOnesToDefault)
{
    NorvaneProcessor processor;
    setParameter (processor, IDs::mix, 30.0f);
    setParameter (processor, IDs::cohesion, 60.0f);
    setParameter (processor, IDs::warmth, 80.0f);

    // warmth is named with a value, mix is named without one, somethingElse names no parameter,
    // and cohesion is not named at all.
    const auto xml = juce::parseXML (R"(<Parameters presetName="Mine"><PARAM id="warmth" value="12"/>)"
                                     R"(<PARAM id="mix"/><PARAM id="somethingElse" value="4"/></Parameters>)");
    const auto result = applyDocument (*xml, processor);

    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    EXPECT_FLOAT_EQ (valueOf (processor, IDs::warmth), 12.0f);
    // A PARAM with no value goes back to mix's default of 100, while cohesion, which is not named,
    // keeps its 60.
    EXPECT_FLOAT_EQ (valueOf (processor, IDs::mix), 100.0f);
    EXPECT_FLOAT_EQ (valueOf (processor, IDs::cohesion), 60.0f);
}

TEST (PresetReader, RejectsForeignXmlWithoutChangingAnything)
{
    // Rejected: a foreign root, an empty Parameters, no PARAM naming a known parameter (a bogus
    // id, and warmth under another tag), and a warmth value that is not a plain number (text, a
    // trailing unit, empty, nan).
    const char* documents[] {
        R"(<PLUGINSTATE><PARAM id="warmth" value="50"/></PLUGINSTATE>)",
        R"(<Parameters/>)",
        R"(<Parameters><PARAM id="bogus" value="3"/><OTHER id="warmth" value="50"/></Parameters>)",
        R"(<Parameters><PARAM id="mix" value="50"/><PARAM id="warmth" value="abc"/></Parameters>)",
        R"(<Parameters><PARAM id="mix" value="50"/><PARAM id="warmth" value="12dB"/></Parameters>)",
        R"(<Parameters><PARAM id="mix" value="50"/><PARAM id="warmth" value=""/></Parameters>)",
        R"(<Parameters><PARAM id="mix" value="50"/><PARAM id="warmth" value="nan"/></Parameters>)",
    };

    for (const auto* document : documents)
    {
        SCOPED_TRACE (document);
        NorvaneProcessor processor;
        setParameter (processor, IDs::warmth, 20.0f);
        setParameter (processor, IDs::mix, 70.0f);

        const auto xml = juce::parseXML (document);
        ASSERT_NE (xml, nullptr);
        const auto result = applyDocument (*xml, processor);

        EXPECT_TRUE (result.failed());
        EXPECT_TRUE (result.getErrorMessage().isNotEmpty());
        // Neither value moves, even when a valid mix entry comes before the bad warmth; the read
        // applies all of a document or none of it.
        EXPECT_FLOAT_EQ (valueOf (processor, IDs::warmth), 20.0f);
        EXPECT_FLOAT_EQ (valueOf (processor, IDs::mix), 70.0f);
    }
}
