/*
 * Checks that constructing the processor leaves the user's application data as it was, or holding
 * only complete presets, when the preset folder can't be created or written, when a file occupies
 * its path, or when the disk cuts writes short, and that audio still matches a normal instance.
 * Each test starts and ends with the company folder removed. It sets up the hostile condition with
 * chmod, a lowered effective user or a file size limit, then constructs the processor inside that
 * scope. Finally it compares snapshots of application data and calls expectWorkingAudio.
 */
#include "ReliabilityTestUtils.h"
#include "presets/PresetFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ReliabilityTest;

namespace
{
juce::File applicationData()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

juce::File expectedPresetFolder()
{
    return applicationData().getChildFile ("QuorinAudio/Norvane/Presets");
}

void makeWritable (const juce::File& file)
{
    // Directories need the execute bit to be entered, hence 0755 against 0644; the chmod result is
    // ignored, so a failure here passes silently.
    chmod (file.getFullPathName().toRawUTF8(), file.isDirectory() ? 0755 : 0644);
}

void setMode (const juce::File& file, mode_t mode)
{
    // ASSERT_EQ inside a void helper returns only from this helper, not from the calling test.
    ASSERT_EQ (chmod (file.getFullPathName().toRawUTF8(), mode), 0);
}

mode_t modeOf (const juce::File& file)
{
    struct stat info {};
    stat (file.getFullPathName().toRawUTF8(), &info);
    return info.st_mode;
}

// Every entry below the application data folder with its kind, permissions and content.
using Snapshot = std::map<juce::String, juce::String>;

Snapshot snapshotOfApplicationData()
{
    Snapshot snapshot;
    for (const auto& entry : juce::RangedDirectoryIterator (applicationData(), true, "*", juce::File::findFilesAndDirectories))
    {
        const auto& file = entry.getFile();
        const auto content = file.isDirectory() ? juce::String ("<folder>") : file.loadFileAsString();
        // Keyed by relative path, with st_mode (file type and permission bits) in decimal before
        // the content, so an added, removed, re-permissioned or rewritten entry makes two
        // snapshots differ.
        snapshot[file.getRelativePathFrom (applicationData())] = juce::String ((int) modeOf (file)) + " " + content;
    }
    return snapshot;
}

// Root may write anywhere; permission tests construct the processor as an ordinary user.
struct ScopedOrdinaryUser
{
    ScopedOrdinaryUser()
    {
        // The user is lowered only when running as root; if seteuid fails, switched stays false
        // and the constructor runs with root's rights.
        if (geteuid() == 0)
            switched = seteuid (65534) == 0;
    }

    ~ScopedOrdinaryUser()
    {
        if (switched)
            [[maybe_unused]] const auto restored = seteuid (0);
    }

    bool switched = false;
};

// A file system that takes only the first bytes of each file and then refuses more: what a
// nearly full disk does. The size limit makes write() accept part of the data and report
// success for that part, and fail with EFBIG after it.
struct ScopedNearlyFullDisk
{
    explicit ScopedNearlyFullDisk (rlim_t bytesPerFile)
    {
        getrlimit (RLIMIT_FSIZE, &previous);
        // Past RLIMIT_FSIZE the kernel sends SIGXFSZ, whose default action ends the process;
        // ignoring it turns the overrun into a failed write instead.
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        // Only the soft limit is lowered; the hard limit is kept so the destructor can raise it
        // again.
        rlimit limited { bytesPerFile, previous.rlim_max };
        setrlimit (RLIMIT_FSIZE, &limited);
    }

    ~ScopedNearlyFullDisk()
    {
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

    rlimit previous {};
    void (*previousHandler) (int) = nullptr;
};

// The processor made in the conditions a test set up processes audio exactly as one made
// with a working preset folder.
void expectWorkingAudio (NorvaneProcessor& processor)
{
    NorvaneProcessor reference;

    // Both instances get the same parameters and preparation, so any difference in output comes
    // from how each was constructed.
    for (auto* p : { &processor, &reference })
    {
        setEveryParameterTo (*p, Extreme::maximum);
        p->prepareToPlay (48000.0, 512);
    }

    const auto input = songMaterial (2, 4096, 48000.0);
    auto output = input, expected = input;
    juce::MidiBuffer midi;
    processor.processBlock (output, midi);
    reference.processBlock (expected, midi);

    ASSERT_TRUE (allFinite (output));
    // Guards against passing with two identical but silent outputs.
    EXPECT_GT (peakOf (output), 0.01f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < output.getNumSamples(); ++i)
            ASSERT_EQ (output.getSample (c, i), expected.getSample (c, i));
}

// A factory preset file with its whole document; a temporary or cut-short file is not.
bool isCompletePreset (const juce::File& file)
{
    const auto xml = juce::parseXML (file);
    // A cut-short file fails to parse, and a temporary file's name matches no factory preset, so
    // both count as incomplete.
    return findFactoryPreset (file.getFileNameWithoutExtension()) != nullptr && xml != nullptr
           && xml->hasTagName ("Parameters") && xml->getNumChildElements() == 12;
}

class PresetFolderFailure : public ::testing::Test
{
protected:
    void SetUp() override { removeCompanyFolder(); }
    void TearDown() override { removeCompanyFolder(); }

    static void removeCompanyFolder()
    {
        const auto company = applicationData().getChildFile ("QuorinAudio");
        // Tests leave 0555 folders and 0444 files behind; without restoring write access their
        // entries could not be deleted.
        for (const auto& entry : juce::RangedDirectoryIterator (company, true, "*", juce::File::findFilesAndDirectories))
            makeWritable (entry.getFile());
        makeWritable (company);
        // The path may be a plain file rather than a folder, so either kind is removed.
        company.isDirectory() ? company.deleteRecursively() : company.deleteFile();
    }
};
}

TEST_F (PresetFolderFailure, FolderThatCannotBeCreatedLeavesEverythingAsItWas)
{
    const auto parent = expectedPresetFolder().getParentDirectory();
    ASSERT_TRUE (parent.createDirectory().wasOk());
    // The parent can still be listed and entered but takes no new entries, so the Presets folder
    // cannot be made.
    setMode (parent, 0555);
    const auto before = snapshotOfApplicationData();

    std::unique_ptr<NorvaneProcessor> processor;
    {
        ScopedOrdinaryUser user;
        // The scope closes right after construction, so the snapshot and teardown run with the
        // original user's rights.
        processor = std::make_unique<NorvaneProcessor>();
    }

    EXPECT_FALSE (expectedPresetFolder().exists());
    EXPECT_EQ (snapshotOfApplicationData(), before);
    expectWorkingAudio (*processor);
}

TEST_F (PresetFolderFailure, FolderThatCannotBeWrittenLeavesEverythingAsItWas)
{
    ASSERT_TRUE (expectedPresetFolder().createDirectory().wasOk());
    setMode (expectedPresetFolder(), 0555);
    const auto before = snapshotOfApplicationData();

    std::unique_ptr<NorvaneProcessor> processor;
    {
        ScopedOrdinaryUser user;
        processor = std::make_unique<NorvaneProcessor>();
    }

    EXPECT_EQ (expectedPresetFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_EQ (snapshotOfApplicationData(), before);
    expectWorkingAudio (*processor);
}

TEST_F (PresetFolderFailure, ReadOnlyFileWhereTheFolderBelongsIsLeftAlone)
{
    ASSERT_TRUE (expectedPresetFolder().getParentDirectory().createDirectory().wasOk());
    // A plain file sits where the folder belongs.
    ASSERT_TRUE (expectedPresetFolder().replaceWithText ("not a folder"));
    setMode (expectedPresetFolder(), 0444);
    const auto before = snapshotOfApplicationData();

    NorvaneProcessor processor;

    EXPECT_EQ (snapshotOfApplicationData(), before);
    expectWorkingAudio (processor);
}

TEST_F (PresetFolderFailure, ReadOnlyPresetFileIsLeftAloneAndTheOthersAreWritten)
{
    ASSERT_TRUE (expectedPresetFolder().createDirectory().wasOk());
    const auto own = expectedPresetFolder().getChildFile ("Default.xml");
    ASSERT_TRUE (own.replaceWithText ("my own"));
    setMode (own, 0444);

    NorvaneProcessor processor;

    EXPECT_EQ (own.loadFileAsString(), "my own");
    // The mask drops the file type bits and compares only the permissions.
    EXPECT_EQ (modeOf (own) & 0777, 0444u);

    const auto files = expectedPresetFolder().findChildFiles (juce::File::findFilesAndDirectories, false);
    // The user's own Default.xml stands in for one factory preset, so the folder is expected to
    // hold exactly as many files as there are factory presets.
    EXPECT_EQ (files.size(), (int) factoryPresets.size());
    for (const auto& file : files)
        EXPECT_TRUE (file == own || isCompletePreset (file)) << file.getFileName();

    expectWorkingAudio (processor);
}

// A write that the disk cuts short must not leave a truncated preset behind, nor a
// temporary file; the preset is simply missing and is tried again next time.
TEST_F (PresetFolderFailure, FullDiskLeavesNoPartialFile)
{
    // Each limit truncates the preset files at a different point; zero refuses every byte.
    for (const rlim_t bytesPerFile : { 0u, 100u, 400u, 600u })
    {
        SCOPED_TRACE (bytesPerFile);
        // Each round starts with no folder, so every preset is written under the limit.
        removeCompanyFolder();

        std::unique_ptr<NorvaneProcessor> processor;
        {
            ScopedNearlyFullDisk disk (bytesPerFile);
            processor = std::make_unique<NorvaneProcessor>();
        }

        for (const auto& file : expectedPresetFolder().findChildFiles (juce::File::findFilesAndDirectories, false))
            EXPECT_TRUE (isCompletePreset (file)) << file.getFileName();

        expectWorkingAudio (*processor);

        // Constructed without the limit, this instance is expected to write the presets that were
        // missing.
        NorvaneProcessor afterSpaceIsFreed;
        EXPECT_EQ (expectedPresetFolder().getNumberOfChildFiles (juce::File::findFiles), (int) factoryPresets.size());
    }
}
