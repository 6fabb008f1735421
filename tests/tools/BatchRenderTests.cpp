/*
 * Runs the built renderer in batch mode, where --out-dir takes several inputs, and compares the
 * results with single-file renders of the same files. The fixture writes four inputs that differ
 * in channels, length, rate, container and sample format. Every batch and every single render
 * starts from one shared settings list, so a batch output and its single render can be compared
 * byte for byte. The tests cover the job count, output names and formats, per-file errors that
 * leave the other files rendered, argument checks that refuse before anything is written, and how
 * a preset name is found among factory and user presets.
 */
#include "RendererRun.h"

using namespace EngineTest;
using namespace RendererRun;

namespace
{
class BatchRenderTest : public RendererTest
{
protected:
    // Options that batch and single renders share. With --quiet the renderer still prints one
    // summary line per file, and the first test counts those lines. Keeping one list is what makes
    // a batch file comparable with its single render.
    const juce::StringArray settings { "--preset", "Tape Console", "--set", "oversampling=2x", "--block-size", "256", "--quiet" };

    // Stereo and mono, different lengths and rates, WAV and FLAC, float and 16-bit.
    juce::Array<juce::File> writeInputs()
    {
        // The first two files use the writer's default of 32 bits, which the format test expects
        // back unchanged. Keys is 24-bit FLAC and voice is 16-bit WAV. The frame counts all
        // differ, from 9000 to 30000, so outputs swapped between files would show.
        return { writeAudioFile ("in/drums.wav", testSignal (2, 30000, 48000.0), 48000.0),
                 writeAudioFile ("in/bass.wav", testSignal (1, 17000, 44100.0, 0.5f), 44100.0),
                 writeAudioFile ("in/keys.flac", testSignal (2, 9000, 96000.0, 0.2f), 96000.0, 24),
                 writeAudioFile ("in/voice.wav", testSignal (2, 21000, 48000.0, 0.7f), 48000.0, 16) };
    }

    // Full path names in the order of the files, which is the order the renderer takes its inputs.
    static juce::StringArray pathsOf (const juce::Array<juce::File>& files)
    {
        juce::StringArray paths;
        for (const auto& file : files)
            paths.add (file.getFullPathName());
        return paths;
    }

    // Builds the command as the shared settings, then the test's options, then the input paths.
    // The inputs are the trailing words of the command.
    CommandResult renderBatch (const juce::Array<juce::File>& inputs, const juce::StringArray& extra)
    {
        auto arguments = settings;
        arguments.addArray (extra);
        arguments.addArray (pathsOf (inputs));
        return runRenderer (arguments);
    }

    // Renders one file to one output with the shared settings and no --out-dir. A non-zero exit is
    // recorded as a failure, but the output file is still returned, so the comparison that follows
    // fails on its own.
    juce::File singleRender (const juce::File& input, const juce::File& output)
    {
        auto arguments = settings;
        arguments.addArray ({ input.getFullPathName(), output.getFullPathName() });
        EXPECT_EQ (runRenderer (arguments).exitCode, 0);
        return output;
    }

    // Lists names directly inside a subfolder of the fixture folder, counting both files and
    // folders, without recursing. sort(false) sorts case-sensitively, so the expected lists are in
    // plain order: bass, drums, keys, voice.
    juce::StringArray filesIn (const juce::String& name) const
    {
        juce::StringArray names;
        for (const auto& file : folder.getChildFile (name).findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.add (file.getFileName());
        names.sort (false);
        return names;
    }
};
} // namespace

TEST_F (BatchRenderTest, EveryFileOfABatchEqualsItsSingleRender)
{
    const auto inputs = writeInputs();

    // Each job count writes to its own folder (out1, out2, out3), so one run never sees another
    // run's files.
    for (const auto* jobs : { "1", "2", "3" })
    {
        const auto outDir = folder.getChildFile (juce::String ("out") + jobs);
        // 32f and wav are given because a single render to a .wav name writes 32-bit float by
        // default, so both paths produce the same format.
        const auto result = renderBatch (inputs, { "--out-dir", outDir.getFullPathName(), "--jobs", jobs, "--sample-format", "32f", "--format", "wav" });
        ASSERT_EQ (result.exitCode, 0) << result.output;
        // The output holds one summary line per input and nothing else, since --quiet hides
        // progress.
        EXPECT_EQ (juce::StringArray::fromLines (result.output.trim()).size(), inputs.size()) << result.output;

        for (const auto& input : inputs)
        {
            SCOPED_TRACE (juce::String (jobs) + " jobs, " + input.getFileName());
            // The single render is repeated for every job count and overwrites the same file each
            // time. It is the reference for that run.
            const auto single = singleRender (input, folder.getChildFile ("single-" + input.getFileNameWithoutExtension() + ".wav"));
            const auto batch = outDir.getChildFile (input.getFileNameWithoutExtension() + ".wav");
            // The summary names the input and the output by file name, followed by the measured
            // peak.
            EXPECT_TRUE (result.output.contains (input.getFileName() + " -> " + batch.getFileName() + ": in peak")) << result.output;
            // Byte identity, not closeness of samples: the job count must change no sample and no
            // header byte.
            EXPECT_TRUE (batch.hasIdenticalContentTo (single));
        }
    }
}

TEST_F (BatchRenderTest, OutputsAreNamedAfterTheirInputsAndKeepTheirFormat)
{
    const auto inputs = writeInputs();
    // This folder is two levels deep and does not exist yet, so the renderer has to create it.
    const auto outDir = folder.getChildFile ("new/folder");

    ASSERT_EQ (renderBatch (inputs, { "--out-dir", outDir.getFullPathName() }).exitCode, 0);
    // Without --format, each output keeps its input's extension, so keys stays .flac.
    EXPECT_EQ (filesIn ("new/folder"), juce::StringArray ({ "bass.wav", "drums.wav", "keys.flac", "voice.wav" }));

    struct Case
    {
        const char* name;
        const char* format;
        int bits;
        double sampleRate;
    };

    // Without --sample-format, each output keeps its input's sample format and rate. The two
    // 32-bit inputs come back at 32 bits, keys at 24 and voice at 16.
    for (const auto& c : { Case { "drums.wav", "WAV file", 32, 48000.0 }, Case { "bass.wav", "WAV file", 32, 44100.0 },
                           Case { "keys.flac", "FLAC file", 24, 96000.0 }, Case { "voice.wav", "WAV file", 16, 48000.0 } })
    {
        SCOPED_TRACE (c.name);
        const auto reader = openAudio (outDir.getChildFile (c.name));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ (reader->getFormatName(), c.format);
        EXPECT_EQ ((int) reader->bitsPerSample, c.bits);
        EXPECT_EQ (reader->sampleRate, c.sampleRate);
    }
}

TEST_F (BatchRenderTest, FormatAndSampleFormatOptionsNameEveryOutput)
{
    const auto inputs = writeInputs();

    // --format renames every output to its extension whatever the input's extension was.
    // --sample-format 16 is one that all three containers store.
    for (const auto& [format, extension, formatName] : { std::tuple { "flac", ".flac", "FLAC file" },
                                                         { "aiff", ".aiff", "AIFF file" },
                                                         { "wav", ".wav", "WAV file" } })
    {
        const auto outDir = folder.getChildFile (format);
        ASSERT_EQ (renderBatch (inputs, { "--out-dir", outDir.getFullPathName(), "--format", format, "--sample-format", "16" }).exitCode, 0);

        for (const auto& input : inputs)
        {
            // Only the base name of the input is kept, so keys.flac becomes keys.aiff in the aiff
            // run.
            const auto reader = openAudio (outDir.getChildFile (input.getFileNameWithoutExtension() + extension));
            ASSERT_NE (reader, nullptr) << format << " " << input.getFileName();
            EXPECT_EQ (reader->getFormatName(), formatName);
            EXPECT_EQ ((int) reader->bitsPerSample, 16);
        }
    }
}

TEST_F (BatchRenderTest, ABadFileGetsItsErrorAndTheOthersAreRendered)
{
    auto inputs = writeInputs();
    folder.getChildFile ("in/notes.wav").replaceWithText ("not audio");
    // notes.wav holds text, not audio. It goes in at index 1, between drums and bass.
    inputs.insert (1, folder.getChildFile ("in/notes.wav"));
    // The insert at 1 has shifted the list, so the cut copy lands between bass and keys. It is cut
    // from drums, so its header still claims 30000 samples while its 10000 bytes hold far fewer.
    // With missing.wav appended, the batch has seven inputs.
    inputs.insert (3, writeCutCopy (inputs[0], "in/cut.wav", 10000));
    inputs.add (folder.getChildFile ("in/missing.wav"));
    const auto outDir = folder.getChildFile ("out");

    // Two jobs, so a failing file in one job must not stop the files of the other job.
    const auto result = renderBatch (inputs, { "--out-dir", outDir.getFullPathName(), "--jobs", "2" });
    // One failed file makes the whole run exit non-zero, even though four outputs are written.
    EXPECT_NE (result.exitCode, 0);

    const auto lines = juce::StringArray::fromLines (result.output.trim());
    EXPECT_EQ (lines.size(), 4 + 4) << result.output; // four summaries, three errors, the count
    EXPECT_TRUE (result.output.contains ("norvane-render: cannot read " + inputs[1].getFullPathName())) << result.output;
    EXPECT_TRUE (result.output.contains ("norvane-render: cut.wav is cut short: its header claims 30000 samples")) << result.output;
    EXPECT_TRUE (result.output.contains ("norvane-render: input file not found: " + inputs.getLast().getFullPathName())) << result.output;
    // Three of seven: the unreadable file, the cut file and the missing file.
    EXPECT_TRUE (result.output.contains ("norvane-render: 3 of 7 files failed")) << result.output;
    // Only the four good inputs have outputs. A failed file leaves no partial output, not even the
    // cut one whose reading had begun.
    EXPECT_EQ (filesIn ("out"), juce::StringArray ({ "bass.wav", "drums.wav", "keys.flac", "voice.wav" }));
}

TEST_F (BatchRenderTest, BadInputIsRefusedBeforeAnythingIsRendered)
{
    const auto inputs = writeInputs();
    // The paths and the bytes of the inputs are kept, so that the end of the test can show no case
    // touched them.
    const auto inPaths = pathsOf (inputs);
    std::vector<juce::MemoryBlock> contents ((size_t) inputs.size());
    for (int i = 0; i < inputs.size(); ++i)
        inputs[i].loadFileAsData (contents[(size_t) i]);

    // A plain file, given where a folder is expected.
    const auto aFile = path ("a-file");
    juce::File (aFile).replaceWithText ("a file, not a folder");
    // An AIFF with the base name drums. In one batch with drums.wav, both outputs would want the
    // same name.
    const auto twin = writeAudioFile ("other/drums.aiff", testSignal (1, 100, 48000.0), 48000.0, 16).getFullPathName();
    // Only a path: out is never created, and the end of the test checks that it still does not
    // exist.
    const auto out = path ("out");
    // An Ogg input can be read, but no output of its format can be written, so a batch holding it
    // needs --format.
    const auto ogg = writeAudioFile ("other/pad.ogg", testSignal (2, 100, 48000.0), 48000.0).getFullPathName();

    struct Case
    {
        juce::StringArray arguments;
        const char* expected;
    };

    // Each argument list has exactly one fault and must fail with a single line. The /proc cases
    // rely on the Linux proc file system refusing new folders and writes. In the second Ogg case
    // the hint must end right after "wav": 32f was asked for, and of the output formats only WAV
    // stores 32f, as the FLAC case shows. The case with two paths and no --out-dir shows that
    // --format belongs to batch mode only.
    const Case cases[] = {
        { { "--out-dir", out, "--fast", inPaths[0] }, "unknown option --fast" },
        { { "--out-dir", out, "--jobs", "0", inPaths[0] }, "--jobs takes a whole number from 1 to 256" },
        { { "--out-dir", out, "--jobs", "many", inPaths[0] }, "--jobs takes a whole number" },
        { { "--out-dir", aFile, inPaths[0] }, "is a file" },
        { { "--out-dir", "/proc/norvane", inPaths[0] }, "cannot create the output folder /proc/norvane" },
        { { "--out-dir", "/proc", inPaths[0] }, "cannot write to the output folder /proc" },
        { { "--out-dir", out, inPaths[0], inPaths[1], twin }, "have the same name" },
        { { "--out-dir", inputs[0].getParentDirectory().getFullPathName(), inPaths[1] }, "would overwrite the input" },
        { { "--out-dir", out, "--format", "mp3", inPaths[0] }, "--format mp3: outputs are .wav, .aif, .aiff or .flac files" },
        { { "--out-dir", out, "--format", "ogg", inPaths[0] }, "--format ogg: Ogg-Vorbis is lossy; outputs are .wav, .aif, .aiff or .flac files" },
        { { "--out-dir", out, "--sample-format", "32f", inPaths[0], inPaths[2] }, "FLAC cannot store 32f samples; it can store 16, 24" },
        { { "--out-dir", out, inPaths[0], ogg }, "Ogg-Vorbis is lossy; outputs are .wav, .aif, .aiff or .flac files; give the outputs' format with --format wav, aif, aiff or flac" },
        { { "--out-dir", out, "--sample-format", "32f", ogg }, "give the outputs' format with --format wav\n" },
        { { "--out-dir", out }, "--out-dir needs at least one input file" },
        { { inPaths[0], path ("o.wav"), "--format", "flac" }, "--format names the outputs of --out-dir" },
        { { "--plot", path ("plot.jpg") }, "use a .png name" },
        { { "--plot", path ("plot") }, "use a .png name" },
        { { "--plot", path ("plot.png"), inPaths[0] }, "--plot takes no audio files" },
        { { "--plot", path ("plot.png"), "--plot-size", "100x100" }, "--plot-size takes WIDTHxHEIGHT" },
        { { "--plot", path ("plot.png"), "--set", "warmth=140" }, "0.0 to 100.0" },
        { { "--plot", path ("no/such/folder/plot.png") }, "cannot write to" },
    };

    for (const auto& c : cases)
    {
        const auto result = runRenderer (c.arguments);
        SCOPED_TRACE (c.arguments.joinIntoString (" "));
        EXPECT_NE (result.exitCode, 0);
        EXPECT_TRUE (result.output.startsWith ("norvane-render: ")) << result.output;
        EXPECT_TRUE (result.output.contains (c.expected)) << result.output;
        // Exactly one line: the first problem is reported and the run stops there.
        EXPECT_EQ (juce::StringArray::fromLines (result.output.trim()).size(), 1) << result.output;
    }

    // This is checked once, after all the cases: no case created the output folder or the plot.
    EXPECT_FALSE (folder.getChildFile ("out").exists()) << "nothing is written on failure";
    EXPECT_FALSE (folder.getChildFile ("plot.png").exists());
    // The input folder still holds only the four inputs, so nothing was written beside them
    // either.
    EXPECT_EQ (filesIn ("in"), juce::StringArray ({ "bass.wav", "drums.wav", "keys.flac", "voice.wav" }));
    for (int i = 0; i < inputs.size(); ++i)
    {
        juce::MemoryBlock after;
        inputs[i].loadFileAsData (after);
        EXPECT_EQ (after, contents[(size_t) i]) << inputs[i].getFileName() << " is untouched";
    }
}

TEST_F (BatchRenderTest, PresetsAreFoundByFactoryNameThenInTheUserPresetFolder)
{
    const auto home = folder.getChildFile ("home");
    // The user preset folder the renderer is expected to search under HOME when XDG_CONFIG_HOME is
    // unset.
    const auto presets = home.getChildFile (".config/QuorinAudio/Norvane/Presets");
    presets.getChildFile ("Mine").createDirectory();
    presets.getChildFile ("Mine/Dark Room.xml").replaceWithText ("<Parameters><PARAM id=\"spectralTilt\" value=\"-80\"/><PARAM id=\"warmth\" value=\"12\"/></Parameters>");
    // A user preset with the same name as a factory preset but warmth 99, to show which of the two
    // wins.
    presets.getChildFile ("Default.xml").replaceWithText ("<Parameters><PARAM id=\"warmth\" value=\"99\"/></Parameters>");

    const auto in = writeWav ("in.wav", testSignal (2, 1000, 48000.0), 48000.0).getFullPathName();
    // Runs without --quiet so the renderer prints the settings it uses. HOME points at the test
    // folder and XDG_CONFIG_HOME is removed, so the lookup cannot reach the real user's presets.
    const auto listedBy = [&] (const juce::String& preset)
    {
        return runCommand ({ "env", "-u", "XDG_CONFIG_HOME", "HOME=" + home.getFullPathName(), NORVANE_RENDER_PATH,
                             in, path ("out.wav"), "--preset", preset });
    };

    const auto user = listedBy ("Mine/Dark Room");
    ASSERT_EQ (user.exitCode, 0) << user.output;
    // Each printed setting is followed by a space, so "warmth=12 " cannot match warmth=120.
    EXPECT_TRUE (user.output.contains ("warmth=12 ")) << user.output;
    EXPECT_TRUE (user.output.contains ("spectralTilt=-80 ")) << user.output;

    const auto factory = listedBy ("Default");
    ASSERT_EQ (factory.exitCode, 0) << factory.output;
    // 35 is the factory Default's warmth, not the user file's 99.
    EXPECT_TRUE (factory.output.contains ("warmth=35 ")) << "a factory name comes first: " << factory.output;

    const auto missing = listedBy ("Mine/Bright Room");
    EXPECT_NE (missing.exitCode, 0);
    EXPECT_TRUE (missing.output.contains ("unknown preset \"Mine/Bright Room\"")) << missing.output;
    // The error also names the user preset folder that was searched.
    EXPECT_TRUE (missing.output.contains (presets.getFullPathName())) << missing.output;

    // One rule for factory and user names: any case, as long as it names one preset.
    const auto factoryInLowerCase = listedBy ("vocal silk");
    // Lower case finds the factory Vocal Silk, whose warmth is 40.
    ASSERT_EQ (factoryInLowerCase.exitCode, 0) << factoryInLowerCase.output;
    EXPECT_TRUE (factoryInLowerCase.output.contains ("warmth=40 ")) << factoryInLowerCase.output;

    // While it is the only user preset of that name, all three spellings find it.
    for (const auto* spelling : { "mine/dark room", "MINE/DARK ROOM", "Mine/dark Room" })
    {
        const auto anyCase = listedBy (spelling);
        ASSERT_EQ (anyCase.exitCode, 0) << spelling << ": " << anyCase.output;
        EXPECT_TRUE (anyCase.output.contains ("spectralTilt=-80 ")) << spelling << ": " << anyCase.output;
    }

    // Two user presets that differ only in case: each is found by its own spelling, and any
    // other spelling is refused with both names.
    presets.getChildFile ("mine").createDirectory();
    // A second user preset whose path differs from Mine/Dark Room only in case. On a
    // case-sensitive file system, both files exist side by side.
    presets.getChildFile ("mine/dark room.xml").replaceWithText ("<Parameters><PARAM id=\"spectralTilt\" value=\"40\"/></Parameters>");

    const auto upper = listedBy ("Mine/Dark Room");
    ASSERT_EQ (upper.exitCode, 0) << upper.output;
    EXPECT_TRUE (upper.output.contains ("spectralTilt=-80 ")) << upper.output;

    const auto lower = listedBy ("mine/dark room");
    ASSERT_EQ (lower.exitCode, 0) << lower.output;
    // Positive values are printed with a plus sign.
    EXPECT_TRUE (lower.output.contains ("spectralTilt=+40 ")) << lower.output;

    // This spelling matches neither preset exactly, and it matches both when case is ignored, so
    // it is refused.
    const auto ambiguous = listedBy ("MINE/Dark Room");
    EXPECT_NE (ambiguous.exitCode, 0);
    EXPECT_TRUE (ambiguous.output.startsWith ("norvane-render: the preset name \"MINE/Dark Room\" is ambiguous: user presets \""))
        << ambiguous.output;
    EXPECT_TRUE (ambiguous.output.contains ("\"Mine/Dark Room\"")) << ambiguous.output;
    EXPECT_TRUE (ambiguous.output.contains ("\"mine/dark room\"")) << ambiguous.output;
    EXPECT_TRUE (ambiguous.output.contains ("differ only in case; give one of them as spelled, or its file's path")) << ambiguous.output;
    // The whole refusal, both names included, is one line.
    EXPECT_EQ (juce::StringArray::fromLines (ambiguous.output.trim()).size(), 1) << ambiguous.output;
}
