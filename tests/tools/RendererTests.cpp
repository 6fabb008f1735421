/*
 * End-to-end tests of the command-line renderer in single-file mode and in its picture, demo,
 * listing and help modes. Audio results are compared with the processor rendered in process by
 * renderOffline under the same settings, so the program and the library must agree sample for
 * sample. Headers are parsed byte by byte where the container matters. Editor snapshots are
 * compared pixel by pixel with the editor painted in process. Error cases check the one-line
 * message, the non-zero exit and that no output appears.
 */
#include "../presets/OtherEncodings.h"
#include "EditorSnapshot.h"
#include "OfflineRender.h"
#include "QuorinAudio/Colors.h"
#include "RendererRun.h"

using namespace EngineTest;
using namespace RendererRun;

TEST_F (RendererTest, RenderOfAFileEqualsTheInProcessResult)
{
    const auto input = testSignal (2, 20000, 48000.0);
    const auto in = writeWav ("in.wav", input, 48000.0);

    // The command and the in-process set-up below must name the same preset, values, oversampling,
    // gain match and block size. 20000 samples is not a whole number of 300-sample blocks, so both
    // renders end on a partial block.
    const auto result = runRenderer ({ in.getFullPathName(), path ("out.wav"), "--preset", "default",
                                       "--set", "warmth=40", "--set", "oversampling=2x", "--set", "stereoFocus=-30",
                                       "--gain-match", "on", "--block-size", "300", "--quiet" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    // --quiet still leaves the summary, and the summary reports latency.
    EXPECT_TRUE (result.output.contains ("latency")) << result.output;

    NorvaneProcessor processor;
    applySettings (processor.apvts, settingsOf (*findFactoryPreset ("Default")));
    setParameter (processor, "warmth", 40.0f);
    setParameter (processor, "stereoFocus", -30.0f);
    // Choice index 1 of Off/2x/4x, matching oversampling=2x on the command line.
    chooseOversampling (processor, 1);
    processor.sessionState.setSwitch (&SessionSwitches::gainMatch, (bool) (true));

    OfflineRenderSettings settings;
    settings.sampleRate = 48000.0;
    settings.blockSize = 300;
    // alignToInput keeps its default here, and later tests switch it off explicitly. So this
    // reference is aligned with the input, as the program's default output is.
    const auto expected = renderOffline (processor, input, settings);

    const auto rendered = readWav (folder.getChildFile ("out.wav"));
    ASSERT_EQ (rendered.getNumSamples(), input.getNumSamples());
    ASSERT_EQ (rendered.getNumChannels(), 2);
    // Exactly zero: the file and the in-process render must be bit-identical.
    EXPECT_EQ (maxDifference (rendered, expected), 0.0f);
}

TEST_F (RendererTest, OutputIsAlignedWithTheInputUnlessLatencyIsKept)
{
    juce::AudioBuffer<float> click (1, 4000);
    click.clear();
    // A single click at frame 1000 turns the output's delay into the position of its largest
    // sample.
    click.setSample (0, 1000, 0.5f);
    const auto in = writeWav ("click.wav", click, 44100.0);

    ASSERT_EQ (runRenderer ({ in.getFullPathName(), path ("aligned.wav"), "--set", "oversampling=4x", "--quiet" }).exitCode, 0);
    ASSERT_EQ (runRenderer ({ in.getFullPathName(), path ("raw.wav"), "--set", "oversampling=4x", "--keep-latency", "--quiet" }).exitCode, 0);

    const auto peakOf = [] (const juce::AudioBuffer<float>& audio)
    {
        const auto* samples = audio.getReadPointer (0);
        // The index of the sample with the largest magnitude in channel 0.
        return (int) (std::max_element (samples, samples + audio.getNumSamples(), [] (float a, float b) { return std::abs (a) < std::abs (b); }) - samples);
    };

    const auto aligned = readWav (folder.getChildFile ("aligned.wav"));
    const auto raw = readWav (folder.getChildFile ("raw.wav"));
    // Both renders keep the input's 4000 frames. Only the aligned one brings the click back to
    // about 1000; the raw render at 4x oversampling has it more than 30 samples later.
    EXPECT_EQ (aligned.getNumSamples(), 4000);
    EXPECT_EQ (raw.getNumSamples(), 4000);
    EXPECT_NEAR (peakOf (aligned), 1000, 1);
    EXPECT_GT (peakOf (raw), 1030);
}

// With --delta the file holds what the settings add: nothing for neutral settings, and for a
// preset the output minus the same preset's output at mix 0, both aligned with the input.
TEST_F (RendererTest, DeltaWritesWhatTheSettingsAdd)
{
    const auto in = writeWav ("in.wav", songMaterial (2, 48000, 48000.0), 48000.0);
    // Every render uses 2x oversampling and --quiet. A failed render is recorded, and the missing
    // file is still read.
    const auto render = [&] (const juce::String& out, juce::StringArray extra)
    {
        juce::StringArray arguments { in.getFullPathName(), path (out), "--set", "oversampling=2x", "--quiet" };
        arguments.addArray (extra);
        const auto result = runRenderer (arguments);
        EXPECT_EQ (result.exitCode, 0) << result.output;
        return readWav (folder.getChildFile (out));
    };

    // Neutral settings add nothing, so the delta is silence to within 1e-6.
    EXPECT_LT (peakOf (render ("neutral.wav", { "--delta" })), 1.0e-6f);

    const auto normal = render ("normal.wav", { "--preset", "Tape Console" });
    // mix=0 gives the preset's unprocessed path, aligned in the same way.
    const auto dry = render ("dry.wav", { "--preset", "Tape Console", "--set", "mix=0" });
    auto delta = render ("delta.wav", { "--preset", "Tape Console", "--delta" });
    EXPECT_GT (peakOf (delta), 0.01f);

    // Adding the dry render back onto the delta should rebuild the normal render.
    for (int ch = 0; ch < 2; ++ch)
        delta.addFrom (ch, 0, dry, ch, 0, dry.getNumSamples());
    EXPECT_LT (maxDifference (delta, normal).worst, 1.0e-6f) << maxDifference (delta, normal);

    // --delta is refused in plot mode, and the message names the option.
    const auto refused = runRenderer ({ "--plot", path ("plot.png"), "--delta" });
    EXPECT_NE (refused.exitCode, 0);
    EXPECT_TRUE (refused.output.contains ("--delta")) << refused.output;
}

TEST_F (RendererTest, SavesTheStateBlockOfTheRenderedSettings)
{
    const auto in = writeWav ("in.wav", testSignal (2, 1000, 44100.0), 44100.0);
    const auto stateFile = folder.getChildFile ("state.bin");

    ASSERT_EQ (runRenderer ({ in.getFullPathName(), path ("out.wav"), "--preset", "Vocal Silk", "--set", "oversampling=4x",
                              "--set", "inputGain=-3.5", "--gain-match", "on", "--save-state", stateFile.getFullPathName(), "--quiet" })
                   .exitCode,
               0);

    juce::MemoryBlock state;
    ASSERT_TRUE (stateFile.loadFileAsData (state));

    NorvaneProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_TRUE (restored.sessionState.switches().gainMatch);
    // Stored as a choice index: 4x is 2 among Off, 2x and 4x.
    EXPECT_FLOAT_EQ (restored.apvts.getRawParameterValue ("oversampling")->load(), 2.0f);
    EXPECT_FLOAT_EQ (restored.apvts.getRawParameterValue ("inputGain")->load(), -3.5f);
    // Warmth 40 and presence 2 come from the preset, since the command sets neither.
    EXPECT_FLOAT_EQ (restored.apvts.getRawParameterValue ("warmth")->load(), 40.0f);
    EXPECT_FLOAT_EQ (restored.apvts.getRawParameterValue ("presence")->load(), 2.0f);
    EXPECT_FLOAT_EQ (restored.apvts.getRawParameterValue ("oversampling")->load(), 2.0f);
}

TEST_F (RendererTest, RestoresTheSettingsAfterPreparationWhenAsked)
{
    const auto input = testSignal (2, 6000, 48000.0);
    const auto in = writeWav ("in.wav", input, 48000.0);

    // --settings-after-prepare applies the settings only once the processor is prepared. The
    // in-process reference does the same through afterPrepare.
    ASSERT_EQ (runRenderer ({ in.getFullPathName(), path ("out.wav"), "--preset", "Tape Console", "--set", "outputGain=-4",
                              "--gain-match", "on", "--settings-after-prepare", "--quiet" })
                   .exitCode,
               0);

    NorvaneProcessor session;
    applySettings (session.apvts, settingsOf (*findFactoryPreset ("Tape Console")));
    setParameter (session, "outputGain", -4.0f);
    session.sessionState.setSwitch (&SessionSwitches::gainMatch, (bool) (true));
    juce::MemoryBlock state;
    // The state block of a session with the same settings. It is restored after preparation, as
    // the program does.
    session.getStateInformation (state);

    NorvaneProcessor processor;
    OfflineRenderSettings settings;
    settings.sampleRate = 48000.0;
    // The output in this mode is compared with an unaligned reference, so it must keep the
    // processor's latency.
    settings.alignToInput = false;
    settings.afterPrepare = [&] { processor.setStateInformation (state.getData(), (int) state.getSize()); };
    const auto expected = renderOffline (processor, input, settings);

    EXPECT_EQ (maxDifference (readWav (folder.getChildFile ("out.wav")), expected), 0.0f);
}

// A render runs the render quality: with playback off and 4x to render, the file is the 4x
// render, whether the choice comes as the option or with the state restored after preparation.
TEST_F (RendererTest, RendersAtTheRenderQualityAndKeepsItInTheState)
{
    const auto input = testSignal (2, 12000, 48000.0);
    const auto in = writeWav ("in.wav", input, 48000.0);
    const auto stateFile = folder.getChildFile ("state.bin");

    // Render oversampling of 4x, with playback oversampling left at its default. The summary
    // reports the choice.
    const auto asOption = runRenderer ({ in.getFullPathName(), path ("option.wav"), "--set", "warmth=70", "--render-oversampling", "4x",
                                         "--save-state", stateFile.getFullPathName(), "--quiet" });
    ASSERT_EQ (asOption.exitCode, 0) << asOption.output;
    EXPECT_TRUE (asOption.output.contains ("render-oversampling=4x")) << asOption.output;
    const auto afterPrepare = runRenderer ({ in.getFullPathName(), path ("restored.wav"), "--set", "warmth=70", "--render-oversampling", "4x",
                                             "--settings-after-prepare", "--quiet" });
    ASSERT_EQ (afterPrepare.exitCode, 0) << afterPrepare.output;
    ASSERT_EQ (runRenderer ({ in.getFullPathName(), path ("playback4x.wav"), "--set", "warmth=70", "--set", "oversampling=4x", "--quiet" }).exitCode, 0);
    // The same warmth with neither option, rendered at playback quality. It must differ from the
    // 4x render by more than 1e-3, which shows that the option changes the result.
    ASSERT_EQ (runRenderer ({ in.getFullPathName(), path ("same.wav"), "--set", "warmth=70", "--quiet" }).exitCode, 0);

    const auto playback4x = readWav (folder.getChildFile ("playback4x.wav"));
    EXPECT_EQ (maxDifference (readWav (folder.getChildFile ("option.wav")), playback4x), 0.0f);
    EXPECT_GT (maxDifference (readWav (folder.getChildFile ("same.wav")), playback4x), 1.0e-3f);

    juce::MemoryBlock state;
    ASSERT_TRUE (stateFile.loadFileAsData (state));
    NorvaneProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    // The saved state keeps the render choice: 4x is 2 among same, 2x and 4x.
    EXPECT_EQ (restored.sessionState.switches().renderOversampling, 2);

    NorvaneProcessor processor;
    OfflineRenderSettings settings;
    settings.sampleRate = 48000.0;
    settings.alignToInput = false;
    // With that state restored after preparation, the reference must equal the program's
    // --settings-after-prepare render.
    settings.afterPrepare = [&] { processor.setStateInformation (state.getData(), (int) state.getSize()); };
    EXPECT_EQ (maxDifference (readWav (folder.getChildFile ("restored.wav")), renderOffline (processor, input, settings)), 0.0f);
}

TEST_F (RendererTest, RenderQualityTakesOnlyItsThreeChoices)
{
    const auto in = writeWav ("in.wav", testSignal (2, 1000, 48000.0), 48000.0);

    // Each value is refused: 8x is not a choice, 4X differs in case, and 1 and same-as-playback
    // are not accepted spellings. The message quotes the value back.
    for (const auto* value : { "8x", "4X", "1", "same-as-playback" })
    {
        const auto result = runRenderer ({ in.getFullPathName(), path ("out.wav"), "--render-oversampling", value, "--quiet" });
        EXPECT_NE (result.exitCode, 0) << value;
        EXPECT_TRUE (result.output.contains ("--render-oversampling takes same, 2x or 4x, not \"" + juce::String (value) + "\""))
            << result.output;
        EXPECT_FALSE (folder.getChildFile ("out.wav").exists()) << value;
    }
}

TEST_F (RendererTest, WritesTheRequestedSampleFormatOrOneTheOutputCanStore)
{
    const auto audio = testSignal (2, 1000, 44100.0);
    writeAudioFile ("in16.wav", audio, 44100.0, 16);
    writeAudioFile ("in24.flac", audio, 44100.0, 24);
    writeAudioFile ("in32f.wav", audio, 44100.0, 32);
    writeAudioFile ("in.ogg", audio, 44100.0);

    struct Case
    {
        const char* input;
        const char* output;
        const char* sampleFormat;
        int bits;
    };

    // Without --sample-format a single render writes 32-bit float, or else the input's sample
    // format where the output's format stores it, or else the nearest it stores.
    const Case cases[] = {
        { "in16.wav", "16.wav", "16", 16 },       { "in16.wav", "24.wav", "24", 24 },
        { "in16.wav", "32f.wav", "32f", 32 },     { "in16.wav", "16.flac", "16", 16 },
        { "in16.wav", "default.wav", nullptr, 32 }, { "in24.flac", "default.flac", nullptr, 24 },
        { "in16.wav", "default.aiff", nullptr, 16 }, { "in32f.wav", "default.aif", nullptr, 24 },
        { "in.ogg", "from-ogg.flac", nullptr, 16 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.input) + " -> " + c.output);
        juce::StringArray arguments { path (c.input), path (c.output), "--quiet" };
        if (c.sampleFormat != nullptr)
            arguments.addArray ({ "--sample-format", c.sampleFormat });

        const auto result = runRenderer (arguments);
        ASSERT_EQ (result.exitCode, 0) << result.output;

        const auto reader = openAudio (folder.getChildFile (c.output));
        ASSERT_NE (reader, nullptr);
        EXPECT_EQ ((int) reader->bitsPerSample, c.bits);
        // Only 32 bits means float here; each integer case must read back as integer. The length
        // stays 1000 frames whatever conversion ran. For example, in32f.wav to default.aif gives
        // 24, because AIFF cannot store 32f and 24 is the nearest depth it stores.
        EXPECT_EQ (reader->usesFloatingPointData, c.bits == 32);
        EXPECT_EQ (reader->lengthInSamples, 1000);
    }
}

namespace
{
// One RIFF chunk: its four-character id and its payload, without the size field or the padding.
struct WavChunk
{
    juce::String name;
    juce::MemoryBlock data;
};

// The chunks of a RIFF WAVE file in their order, or none where its structure is broken.
std::vector<WavChunk> wavChunksOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    const auto* data = static_cast<const char*> (bytes.getData());
    // The file must start with RIFF, a size and WAVE, and the size field must equal the file's
    // length less 8. A 1000-byte file needs 992 there.
    if (bytes.getSize() < 12 || juce::String (data, 4) != "RIFF" || juce::String (data + 8, 4) != "WAVE"
        || juce::ByteOrder::littleEndianInt (data + 4) != bytes.getSize() - 8)
        return {};

    std::vector<WavChunk> chunks;
    // Each chunk is an 8-byte header, the id then a little-endian size, followed by its payload. A
    // chunk that runs past the end makes the whole result empty.
    for (size_t at = 12; at + 8 <= bytes.getSize();)
    {
        const auto size = (size_t) juce::ByteOrder::littleEndianInt (data + at + 4);
        if (at + 8 + size > bytes.getSize())
            return {};

        chunks.push_back ({ juce::String (data + at, 4), juce::MemoryBlock (data + at + 8, size) });
        // An odd payload is followed by one pad byte, so a 5-byte chunk advances 8 + 5 + 1 = 14
        // bytes.
        at += 8 + size + (size & 1);
    }

    return chunks;
}

// The first chunk with that id, or null. The pointer points into the vector, so it is valid only
// while the vector lives.
const WavChunk* findChunk (const std::vector<WavChunk>& chunks, const juce::String& name)
{
    const auto found = std::find_if (chunks.begin(), chunks.end(), [&] (const WavChunk& chunk) { return chunk.name == name; });
    return found != chunks.end() ? &*found : nullptr;
}

// Interleaved little-endian floats, as a float WAV file stores them.
juce::MemoryBlock floatWavData (const juce::AudioBuffer<float>& audio)
{
    // JUCE's writeFloat writes little-endian. With frames in the outer loop the samples come out
    // interleaved, left then right for stereo.
    juce::MemoryOutputStream out;
    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int c = 0; c < audio.getNumChannels(); ++c)
            out.writeFloat (audio.getSample (c, i));

    return out.getMemoryBlock();
}
} // namespace

// A float WAV file says its data is not PCM the way the WAVE format defines it: an 18-byte fmt
// chunk with an empty extension and a fact chunk with the length, which strict readers want.
// The samples are the processor's, bit for bit.
TEST_F (RendererTest, FloatWavOutputCarriesTheNonPcmHeader)
{
    for (const auto channels : { 1, 2 })
    {
        SCOPED_TRACE (juce::String (channels) + " channels");
        const auto input = testSignal (channels, 12345, 44100.0);
        const auto in = writeWav ("in" + juce::String (channels) + ".wav", input, 44100.0);
        const auto out = folder.getChildFile ("out" + juce::String (channels) + ".wav");
        const auto result = runRenderer ({ in.getFullPathName(), out.getFullPathName(), "--sample-format", "32f", "--quiet" });
        ASSERT_EQ (result.exitCode, 0) << result.output;

        const auto chunks = wavChunksOf (out);
        ASSERT_FALSE (chunks.empty()) << "not a well-formed RIFF file";
        EXPECT_EQ (chunks[0].name, "fmt ") << "the fmt chunk comes first, as simple readers expect";

        const auto* fmt = findChunk (chunks, "fmt ");
        const auto* fact = findChunk (chunks, "fact");
        const auto* data = findChunk (chunks, "data");
        ASSERT_TRUE (fmt != nullptr && fact != nullptr && data != nullptr);

        const auto* format = static_cast<const char*> (fmt->data.getData());
        // 18 bytes: the 16 of a PCM fmt chunk plus a 2-byte extension size.
        ASSERT_EQ (fmt->data.getSize(), 18u);
        EXPECT_EQ (juce::ByteOrder::littleEndianShort (format), 3) << "IEEE float";
        EXPECT_EQ (juce::ByteOrder::littleEndianShort (format + 2), channels);
        EXPECT_EQ (juce::ByteOrder::littleEndianInt (format + 4), 44100u);
        // Bytes per second: the rate times 4 bytes times the channels, 352800 for stereo at 44100.
        EXPECT_EQ (juce::ByteOrder::littleEndianInt (format + 8), 44100u * 4u * (juce::uint32) channels);
        // Block align: 4 bytes per channel, so 8 for stereo.
        EXPECT_EQ (juce::ByteOrder::littleEndianShort (format + 12), 4 * channels);
        EXPECT_EQ (juce::ByteOrder::littleEndianShort (format + 14), 32);
        EXPECT_EQ (juce::ByteOrder::littleEndianShort (format + 16), 0) << "no extension";

        ASSERT_EQ (fact->data.getSize(), 4u);
        // The fact chunk holds the frame count per channel, here the input's 12345.
        EXPECT_EQ (juce::ByteOrder::littleEndianInt (fact->data.getData()), 12345u);

        NorvaneProcessor processor;
        OfflineRenderSettings settings;
        settings.sampleRate = 44100.0;
        // The data payload is compared byte for byte with the in-process render, laid out in the
        // same way.
        EXPECT_TRUE (data->data == floatWavData (renderOffline (processor, input, settings))) << "the samples differ from the processor's";
    }
}

// sox warns about a float WAV file whose header lacks the parts for non-PCM data.
TEST_F (RendererTest, SoxReadsTheFloatWavOutputWithoutAWarning)
{
    if (! juce::File ("/usr/bin/sox").existsAsFile())
        GTEST_SKIP() << "needs sox (Debian package sox)";

    const auto in = writeWav ("in.wav", testSignal (2, 4800, 48000.0), 48000.0);
    ASSERT_EQ (runRenderer ({ in.getFullPathName(), path ("out.wav"), "--quiet" }).exitCode, 0);

    const auto read = runCommand ({ "/usr/bin/sox", path ("out.wav"), "-n", "stat" });
    EXPECT_EQ (read.exitCode, 0) << read.output;
    EXPECT_FALSE (read.output.containsIgnoreCase ("warn")) << read.output;
    // 4800 frames times 2 channels gives the 9600 samples that sox counts.
    EXPECT_TRUE (read.output.contains ("Samples read:              9600")) << read.output;
}

// A file that holds no samples has nothing to render: it is refused, whatever its format.
TEST_F (RendererTest, AnInputWithoutSamplesIsRefusedInOneLine)
{
    for (const auto* name : { "empty.wav", "empty.aiff", "empty.flac" })
    {
        SCOPED_TRACE (name);
        // Zero frames, written at 16 bits in each container.
        writeAudioFile (name, juce::AudioBuffer<float> (2, 0), 48000.0, 16);
        const auto result = runRenderer ({ path (name), path ("out.wav") });
        EXPECT_NE (result.exitCode, 0);
        // The whole output must be this one line.
        EXPECT_EQ (result.output, "norvane-render: " + juce::String (name) + " holds no samples\n");
        EXPECT_FALSE (folder.getChildFile ("out.wav").exists());
    }
}

// The plug-in's version, which is the project's and the package's (the packaging check compares
// the installed program with its package).
TEST_F (RendererTest, VersionIsThePlugInsVersion)
{
    const auto result = runRenderer ({ "--version" });
    EXPECT_EQ (result.exitCode, 0);
    // JucePlugin_VersionString is a build macro, and string literal concatenation places it inside
    // the expected line.
    EXPECT_EQ (result.output, "norvane-render " JucePlugin_VersionString "\n");
}

namespace
{
// Returns the first frame at which any channel differs, or the shorter length when none does. It
// walks a's channels, so b needs at least as many.
int firstDifferingSample (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    const auto length = juce::jmin (a.getNumSamples(), b.getNumSamples());
    for (int i = 0; i < length; ++i)
        for (int c = 0; c < a.getNumChannels(); ++c)
            if (a.getSample (c, i) != b.getSample (c, i))
                return i;

    return length;
}
} // namespace

TEST_F (RendererTest, ACutInputIsRefusedWithTheLengthsItClaimsAndHolds)
{
    const auto audio = testSignal (2, 48000, 48000.0);

    for (const auto& [extension, bits] : { std::pair { ".wav", 16 }, { ".aiff", 24 }, { ".flac", 16 } })
    {
        SCOPED_TRACE (extension);
        const auto whole = writeAudioFile (juce::String ("whole") + extension, audio, 48000.0, bits);
        // Keeps two fifths of the bytes plus one, so the header survives and part of the data is
        // lost.
        const auto cut = writeCutCopy (whole, juce::String ("cut") + extension, (size_t) whole.getSize() * 2 / 5 + 1);

        // The reader pads what the cut file lacks with silence.
        const auto held = firstDifferingSample (readWav (cut), readWav (whole));
        // The count must lie between 0 and 48000, so some samples survive and some are missing,
        // and the message has two different counts.
        ASSERT_GT (held, 0);
        ASSERT_LT (held, 48000);

        const auto result = runRenderer ({ cut.getFullPathName(), path ("out.wav"), "--quiet" });
        EXPECT_NE (result.exitCode, 0);
        // Seconds are printed with two decimals: 48000 samples is 1.00 s, and 19200 held samples
        // would read 0.40 s.
        EXPECT_EQ (result.output.trim(), "norvane-render: cut" + juce::String (extension) + " is cut short: its header claims 48000 samples (1.00 s)"
                                             + " but its data holds " + juce::String (held) + " samples (" + juce::String (held / 48000.0, 2) + " s)");
        EXPECT_FALSE (folder.getChildFile ("out.wav").exists());
    }
}

TEST_F (RendererTest, SummaryCountsTheSamplesAnIntegerSampleFormatClips)
{
    juce::AudioBuffer<float> fullScale (2, 48000);
    // Sines at double gain, so that some samples of the float render lie beyond full scale.
    fillWithSines (fullScale, 0);
    fullScale.applyGain (2.0f);
    const auto in = writeWav ("sine.wav", fullScale, 48000.0).getFullPathName();

    ASSERT_EQ (runRenderer ({ in, path ("float.wav"), "--quiet" }).exitCode, 0);
    const auto rendered = readWav (folder.getChildFile ("float.wav"));
    // Counts every sample of every channel whose magnitude is above 1. That is the number the
    // integer formats are expected to clip.
    int beyondFullScale = 0;
    for (int c = 0; c < rendered.getNumChannels(); ++c)
        for (int i = 0; i < rendered.getNumSamples(); ++i)
            beyondFullScale += std::abs (rendered.getSample (c, i)) > 1.0f ? 1 : 0;

    ASSERT_GT (beyondFullScale, 0);

    for (const auto& [output, sampleFormat, clips] : { std::tuple { "24.wav", "24", true }, { "16.flac", "16", true }, { "32f.wav", "32f", false } })
    {
        const auto result = runRenderer ({ in, path (output), "--sample-format", sampleFormat, "--quiet" });
        ASSERT_EQ (result.exitCode, 0) << result.output;
        // The integer formats report exactly that count just before the latency. 32f keeps values
        // above 1 and says nothing about clipping.
        EXPECT_EQ (result.output.contains ("dBFS, " + juce::String (beyondFullScale) + " samples clipped, latency"), clips) << result.output;
        EXPECT_EQ (result.output.contains ("clipped"), clips) << result.output;
    }
}

TEST_F (RendererTest, BadInputGetsAClearErrorAndNonZeroExit)
{
    const auto in = writeWav ("in.wav", testSignal (2, 1000, 44100.0), 44100.0);
    const auto inPath = in.getFullPathName();
    // Three channels, which the renderer refuses.
    writeWav ("surround.wav", testSignal (3, 100, 44100.0), 44100.0);
    folder.getChildFile ("text.wav").replaceWithText ("not audio");

    struct Case
    {
        juce::StringArray arguments;
        juce::String expected;
    };

    // Each case has one fault, and the expected text is a substring of the output. An unknown
    // parameter ID is answered with the list of valid IDs. A value that is not a number, like
    // presence=abc, is answered with the range.
    const Case cases[] = {
        { { path ("missing.wav"), path ("o.wav") }, "not found" },
        { { path ("text.wav"), path ("o.wav") }, "cannot read " + path ("text.wav") + ": not a WAV, AIFF, FLAC or Ogg-Vorbis file" },
        { { path ("surround.wav"), path ("o.wav") }, "3 channels" },
        { { inPath, path ("o.wav"), "--set", "loudness=3" }, "valid IDs: inputGain, outputGain, mix" },
        { { inPath, path ("o.wav"), "--set", "warmth=140" }, "0.0 to 100.0" },
        { { inPath, path ("o.wav"), "--set", "presence=abc" }, "-9.6 to 9.6" },
        { { inPath, path ("o.wav"), "--set", "oversampling=8x" }, "Off/2x/4x" },
        { { inPath, path ("o.wav"), "--preset", "No Such Preset" }, "unknown preset" },
        { { inPath, path ("o.wav"), "--preset", path ("missing.xml") }, "not found" },
        { { inPath, path ("o.wav"), "--block-size", "0" }, "--block-size" },
        { { inPath, path ("o.wav"), "--sample-format", "8" }, "--sample-format" },
        { { inPath, path ("o.flac"), "--sample-format", "32f" }, "FLAC cannot store 32f samples; it can store 16, 24" },
        { { inPath, path ("o.aiff"), "--sample-format", "32f" }, "AIFF cannot store 32f samples; it can store 16, 24" },
        { { inPath, path ("o.ogg") }, "cannot write o.ogg: Ogg-Vorbis is lossy; outputs are .wav, .aif, .aiff or .flac files" },
        { { inPath, path ("o.mp3") }, "cannot write o.mp3: outputs are .wav, .aif, .aiff or .flac files" },
        { { inPath, path ("o.wav"), "--save-state", path ("no/such/folder/state.bin") }, "cannot write the state" },
        { { inPath, inPath }, "overwrite the input" },
        { { inPath }, "expected an input and an output" },
    };

    for (const auto& c : cases)
    {
        const auto result = runRenderer (c.arguments);
        SCOPED_TRACE (c.arguments.joinIntoString (" "));
        EXPECT_NE (result.exitCode, 0);
        EXPECT_TRUE (result.output.contains (c.expected)) << result.output;
        EXPECT_TRUE (result.output.startsWith ("norvane-render: ")) << result.output;
    }

    // No case may leave any o.* file, whatever extension it asked for.
    EXPECT_TRUE (folder.findChildFiles (juce::File::findFiles, false, "o.*").isEmpty()) << "nothing is written on failure";
    EXPECT_EQ (readWav (in).getNumSamples(), 1000) << "the input is untouched";
}

// A preset file in an encoding other than UTF-8 is refused in one line and nothing is rendered;
// the same document in UTF-8 renders.
TEST_F (RendererTest, APresetFileThatIsNotUtf8IsRefusedInOneLine)
{
    using OtherEncodings::Encoding;
    const auto in = writeWav ("in.wav", testSignal (2, 1000, 44100.0), 44100.0);
    const auto preset = folder.getChildFile ("Foreign.xml");
    const auto out = folder.getChildFile ("out.wav");

    for (const auto encoding : { Encoding::utf16LittleEndian, Encoding::utf16BigEndian })
    {
        SCOPED_TRACE (OtherEncodings::describe (encoding));
        // The same preset document, encoded as UTF-16 in each byte order.
        const auto bytes = OtherEncodings::presetFile (encoding);
        ASSERT_TRUE (preset.replaceWithData (bytes.getData(), bytes.getSize()));

        const auto result = runRenderer ({ in.getFullPathName(), out.getFullPathName(), "--preset", preset.getFullPathName() });

        EXPECT_NE (result.exitCode, 0);
        // The exact single line names the file in quotes, with its full path in parentheses.
        EXPECT_EQ (result.output, "norvane-render: cannot read \"Foreign.xml\": not a Norvane preset (" + preset.getFullPathName() + ")\n");
        EXPECT_FALSE (out.exists());
    }

    // The same document in UTF-8 must render, so the failures above come from the encoding alone.
    ASSERT_TRUE (preset.replaceWithText (OtherEncodings::presetDocument ("UTF-8")));
    const auto result = runRenderer ({ in.getFullPathName(), out.getFullPathName(), "--preset", preset.getFullPathName(), "--quiet" });
    EXPECT_EQ (result.exitCode, 0) << result.output;
    EXPECT_TRUE (out.existsAsFile());
}

TEST_F (RendererTest, ListsParametersAndPresets)
{
    const auto parameters = runRenderer ({ "--list-parameters" });
    EXPECT_EQ (parameters.exitCode, 0);
    EXPECT_TRUE (parameters.output.contains ("presence"));
    EXPECT_TRUE (parameters.output.contains ("Transient Softness"));
    EXPECT_TRUE (parameters.output.contains ("-9.6 to 9.6"));
    EXPECT_TRUE (parameters.output.contains ("Off/2x/4x"));

    const auto presets = runRenderer ({ "--list-presets" });
    EXPECT_EQ (presets.exitCode, 0);
    // Exactly 16 presets, one per line.
    EXPECT_EQ (juce::StringArray::fromLines (presets.output.trim()).size(), 16);
    EXPECT_TRUE (presets.output.contains ("Default"));
}

TEST_F (RendererTest, MakesTheSameStereoDemoEveryTime)
{
    ASSERT_EQ (runRenderer ({ "--make-demo", path ("a.wav") }).exitCode, 0);
    ASSERT_EQ (runRenderer ({ "--make-demo", path ("b.wav") }).exitCode, 0);

    const auto demo = readWav (folder.getChildFile ("a.wav"));
    EXPECT_EQ (demo.getNumChannels(), 2);
    // Eight seconds at 48 kHz.
    EXPECT_EQ (demo.getNumSamples(), 8 * 48000);
    // The peak must be about -6 dBFS, within 0.1 dB, and the RMS of channel 0 must be above 0.03,
    // so the demo is not near-silent.
    EXPECT_NEAR (juce::Decibels::gainToDecibels (demo.getMagnitude (0, demo.getNumSamples())), -6.0f, 0.1f);
    EXPECT_GT (demo.getRMSLevel (0, 0, demo.getNumSamples()), 0.03f);
    // Two runs must write identical bytes.
    EXPECT_TRUE (folder.getChildFile ("a.wav").hasIdenticalContentTo (folder.getChildFile ("b.wav")));

    const auto result = runRenderer ({ "--make-demo" });
    EXPECT_NE (result.exitCode, 0);
    EXPECT_TRUE (result.output.contains ("--make-demo needs an output file")) << result.output;
}

namespace
{
juce::Image paintEditorInProcess (NorvaneProcessor& processor, float scale = 1.0f)
{
    // createEditorIfNeeded registers the editor with the processor, so editorBeingDeleted must be
    // called before the unique_ptr deletes it. Otherwise the processor would keep pointing at a
    // deleted editor.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    editor->setVisible (true);
    // The snapshot is painted at the given scale, so a scale of 2 gives twice the pixels in each
    // direction.
    auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, scale);
    processor.editorBeingDeleted (editor.get());
    return image;
}

// Equal pixels, where a PNG round trip may move a translucent edge pixel by a step.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto pa = a.getPixelAt (x, y), pb = b.getPixelAt (x, y);
            // Opaque pixels must match exactly. Translucent ones may differ by up to 2 in any
            // channel.
            const auto tolerance = pa.isOpaque() ? 0 : 2;
            if (std::abs ((int) pa.getAlpha() - (int) pb.getAlpha()) > tolerance
                || std::abs ((int) pa.getRed() - (int) pb.getRed()) > tolerance
                || std::abs ((int) pa.getGreen() - (int) pb.getGreen()) > tolerance
                || std::abs ((int) pa.getBlue() - (int) pb.getBlue()) > tolerance)
                return false;
        }

    return true;
}
} // namespace

TEST_F (RendererTest, SnapshotIsTheEditorPaintedWithTheGivenSettings)
{
    const auto result = runRenderer ({ "--snapshot", path ("editor.png"), "--set", "warmth=64", "--set", "presence=2.3" });
    ASSERT_EQ (result.exitCode, 0) << result.output;

    const auto snapshot = juce::ImageFileFormat::loadFrom (folder.getChildFile ("editor.png"));
    ASSERT_TRUE (snapshot.isValid());
    // 735 by 504 is the editor's size at scale 1.
    EXPECT_EQ (snapshot.getWidth(), 735);
    EXPECT_EQ (snapshot.getHeight(), 504);

    NorvaneProcessor processor;
    setParameter (processor, "warmth", 64.0f);
    setParameter (processor, "presence", 2.3f);
    // The program plays the demo phrase before painting. So the in-process editor must match only
    // after the same phrase, and the one painted at rest must not match.
    const auto atRest = paintEditorInProcess (processor);
    playDemoPhraseForMeters (processor);
    EXPECT_TRUE (samePixels (snapshot, paintEditorInProcess (processor)));
    EXPECT_FALSE (samePixels (snapshot, atRest)) << "the meters must show the demo phrase";

    NorvaneProcessor untouched;
    // A processor without the two settings must look different, which shows the settings reach the
    // picture.
    EXPECT_FALSE (samePixels (snapshot, paintEditorInProcess (untouched))) << "the settings must show";
}

// The README's picture: the meters show the demo phrase that played before the snapshot, its
// level in both channels of IN and OUT (the solid RMS bar at the left end of each bar), where
// an editor over a plug-in at rest shows empty tracks.
TEST_F (RendererTest, SnapshotMetersShowTheDemoPhrase)
{
    const auto result = runRenderer ({ "--snapshot", path ("editor.png"), "--preset", "Tape Console", "--set", "inputGain=-3.5" });
    ASSERT_EQ (result.exitCode, 0) << result.output;
    const auto snapshot = juce::ImageFileFormat::loadFrom (folder.getChildFile ("editor.png"));
    ASSERT_TRUE (snapshot.isValid());

    NorvaneProcessor atRest;
    const auto empty = paintEditorInProcess (atRest);

    // The meters' area starts at (110, 90); each level bar at 32 in it, the channels' bars of IN
    // 8 px high at 22 and 32, of OUT at 58 and 68.
    for (const auto& [what, y] : { std::pair { "IN, left", 116 }, { "IN, right", 126 }, { "OUT, left", 152 }, { "OUT, right", 162 } })
    {
        // x = 146 lies 4 px into the bars, which start at 110 + 32 = 142. y = 90 + 22 + 4 = 116 is
        // the middle of IN's left bar, and 126, 152 and 162 are found the same way.
        const auto shown = snapshot.getPixelAt (146, y);
        EXPECT_EQ (shown.getARGB(), QuorinAudio::Colors::teal.getARGB()) << what << ": " << shown.toDisplayString (false);
        // The same pixels are not teal at rest, so the check depends on the phrase having played.
        EXPECT_NE (empty.getPixelAt (146, y).getARGB(), QuorinAudio::Colors::teal.getARGB()) << what << " at rest";
    }
}

TEST_F (RendererTest, SnapshotAtAScaleIsTheEditorAtThatZoom)
{
    // Expected sizes are 735 by 504 times the zoom, rounded up to whole pixels. 0.75 gives 551.25
    // wide, expected as 552, and 1.5 gives 1102.5, expected as 1103.
    const struct
    {
        const char* scale;
        int width, height;
    } cases[] { { "0.75", 552, 378 }, { "1.5", 1103, 756 }, { "2", 1470, 1008 } };

    for (const auto& c : cases)
    {
        const auto result = runRenderer ({ "--snapshot", path ("editor.png"), "--scale", c.scale });
        ASSERT_EQ (result.exitCode, 0) << result.output;

        const auto snapshot = juce::ImageFileFormat::loadFrom (folder.getChildFile ("editor.png"));
        EXPECT_EQ (snapshot.getWidth(), c.width) << c.scale;
        EXPECT_EQ (snapshot.getHeight(), c.height) << c.scale;

        if (juce::String (c.scale) == "2")
        {
            NorvaneProcessor processor;
            playDemoPhraseForMeters (processor);
            // At a scale of 2 the picture must equal the editor painted in process at that scale.
            EXPECT_TRUE (samePixels (snapshot, paintEditorInProcess (processor, 2.0f))) << "drawn as vectors at twice the size";
        }
    }

    // 0.5 and 2.5 lie outside the range, "big" is not a number, and "1e0" is refused as written
    // even though it equals 1.
    for (const auto* wrong : { "0.5", "2.5", "big", "1e0" })
    {
        const auto result = runRenderer ({ "--snapshot", path ("wrong.png"), "--scale", wrong });
        EXPECT_NE (result.exitCode, 0) << wrong;
        EXPECT_TRUE (result.output.contains ("--scale takes a zoom from 0.75 to 2")) << result.output;
    }

    // in.wav does not exist. The test only asks that the --scale message appears and that the exit
    // is non-zero.
    const auto withoutSnapshot = runRenderer ({ path ("in.wav"), path ("out.wav"), "--scale", "2" });
    EXPECT_NE (withoutSnapshot.exitCode, 0);
    EXPECT_TRUE (withoutSnapshot.output.contains ("--scale is the zoom of --snapshot")) << withoutSnapshot.output;
    EXPECT_FALSE (folder.getChildFile ("wrong.png").exists());
}

// The readout of a pressed knob shows below it, clear of the meters beside it, and nothing
// else in the picture changes.
TEST_F (RendererTest, SnapshotWithAReadoutShowsItBelowThatKnobOnly)
{
    const auto plain = runRenderer ({ "--snapshot", path ("plain.png"), "--set", "inputGain=-3.5" });
    const auto pressed = runRenderer ({ "--snapshot", path ("readout.png"), "--set", "inputGain=-3.5", "--readout", "inputGain" });
    ASSERT_EQ (plain.exitCode, 0) << plain.output;
    ASSERT_EQ (pressed.exitCode, 0) << pressed.output;

    const auto without = juce::ImageFileFormat::loadFrom (folder.getChildFile ("plain.png"));
    const auto with = juce::ImageFileFormat::loadFrom (folder.getChildFile ("readout.png"));
    ASSERT_EQ (with.getBounds(), without.getBounds());

    // The IN knob sits at the top left, 62 px from 106 down, the meters beside it from x = 110;
    // its readout opens below it.
    const juce::Rectangle<int> belowTheInKnob { 0, 160, 110, 60 };
    int changed = 0, changedElsewhere = 0;
    for (int y = 0; y < with.getHeight(); ++y)
        for (int x = 0; x < with.getWidth(); ++x)
            if (with.getPixelAt (x, y) != without.getPixelAt (x, y))
                ++(belowTheInKnob.contains (x, y) ? changed : changedElsewhere);

    // More than 300 pixels change inside that area and none outside it. So the readout appears
    // only there and moves nothing else.
    EXPECT_GT (changed, 300) << "the readout's bubble and text";
    EXPECT_EQ (changedElsewhere, 0);

    // --readout refuses oversampling, because it only takes a knob's parameter ID.
    const auto unknown = runRenderer ({ "--snapshot", path ("unknown.png"), "--readout", "oversampling" });
    EXPECT_NE (unknown.exitCode, 0);
    EXPECT_TRUE (unknown.output.contains ("--readout takes the ID of a knob's parameter")) << unknown.output;
    EXPECT_FALSE (folder.getChildFile ("unknown.png").exists());

    // --readout with --plot is refused, and the message points to --snapshot.
    const auto withoutSnapshot = runRenderer ({ "--plot", path ("plot.png"), "--readout", "warmth" });
    EXPECT_NE (withoutSnapshot.exitCode, 0);
    EXPECT_TRUE (withoutSnapshot.output.contains ("give it with --snapshot")) << withoutSnapshot.output;
}

// A picture's folder is checked before anything is measured or painted (a plot measures for
// about two seconds, a snapshot first plays two seconds of the demo phrase), as every other
// error is said at once: a missing or closed folder is named even where the settings would
// fail too, since setting up the processor is where measuring and playing begin.
TEST_F (RendererTest, PictureIntoAMissingOrClosedFolderIsRefusedBeforeAnythingElse)
{
    const auto missing = folder.getChildFile ("no/such/folder");
    // This exact message must be the entire output, even where a preset or a value is also wrong.
    const auto noSuchFolder = "cannot write to " + missing.getFullPathName() + ": no such folder";
    const std::pair<juce::StringArray, juce::String> cases[] {
        { { "--plot", missing.getChildFile ("plot.png").getFullPathName() }, noSuchFolder },
        { { "--plot", missing.getChildFile ("plot.png").getFullPathName(), "--preset", "No Such Preset" }, noSuchFolder },
        { { "--snapshot", missing.getChildFile ("editor.png").getFullPathName() }, noSuchFolder },
        { { "--snapshot", missing.getChildFile ("editor.png").getFullPathName(), "--set", "warmth=140" }, noSuchFolder },
        { { "--plot", "/proc/plot.png" }, "cannot write to /proc" },
        { { "--snapshot", "/proc/editor.png", "--preset", "No Such Preset" }, "cannot write to /proc" },
    };

    for (const auto& [arguments, expected] : cases)
    {
        SCOPED_TRACE (arguments.joinIntoString (" "));
        const auto result = runRenderer (arguments);
        EXPECT_NE (result.exitCode, 0);
        EXPECT_EQ (result.output, "norvane-render: " + expected + "\n");
    }

    // Nothing under "no" was created, so a picture never makes its folder.
    EXPECT_FALSE (folder.getChildFile ("no").exists());
}

TEST_F (RendererTest, SnapshotNeedsAPngNameAndNoAudioFiles)
{
    const auto notPng = runRenderer ({ "--snapshot", path ("editor.jpg") });
    EXPECT_NE (notPng.exitCode, 0);
    EXPECT_TRUE (notPng.output.contains ("use a .png name")) << notPng.output;

    const auto withAudio = runRenderer ({ "--snapshot", path ("editor.png"), path ("in.wav") });
    EXPECT_NE (withAudio.exitCode, 0);
    EXPECT_TRUE (withAudio.output.contains ("takes no audio files")) << withAudio.output;

    EXPECT_FALSE (folder.getChildFile ("editor.jpg").exists());
    EXPECT_FALSE (folder.getChildFile ("editor.png").exists());
}

// --help gives a line for every option, not only the synopsis.
TEST_F (RendererTest, HelpExplainsEveryOptionOnALineOfItsOwn)
{
    const auto result = runRenderer ({ "--help" });
    ASSERT_EQ (result.exitCode, 0);

    const juce::StringArray options { "--preset", "--set", "--gain-match", "--render-oversampling", "--block-size", "--sample-format", "--keep-latency",
                                      "--quiet", "--save-state", "--settings-after-prepare", "--out-dir", "--format", "--jobs",
                                      "--plot", "--plot-size", "--snapshot", "--scale", "--readout", "--make-demo", "--list-presets",
                                      "--list-parameters", "--version", "--help" };
    const auto lines = juce::StringArray::fromLines (result.output);

    for (const auto& option : options)
    {
        // An option counts as explained when a line's first word, less a trailing comma, is the
        // option, and the trimmed line is more than 20 characters longer than the option. For
        // --jobs, that means a line of over 26 characters.
        const auto explained = std::any_of (lines.begin(), lines.end(), [&] (const juce::String& line)
                                            {
                                                const auto named = line.trimStart().upToFirstOccurrenceOf (" ", false, false);
                                                return named.trimCharactersAtEnd (",") == option && line.trim().length() > option.length() + 20;
                                            });
        EXPECT_TRUE (explained) << option;
    }
}
