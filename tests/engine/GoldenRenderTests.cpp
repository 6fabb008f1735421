#include "EngineTestUtils.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>

using namespace EngineTest;

// Renders of a fixed set of settings (every factory preset, each mode, mono and stereo, two block
// sizes, the clean and the classic saturation), compared with golden data stored beside this file: excerpts of the output and its
// level per quarter of a second. They compare with a tolerance that a build whose floating-point
// arithmetic differs in its last bits (another compiler, fused multiply-adds, another maths
// library or JUCE version) stays within, and that any change of the sound exceeds; a failure
// names the case, the channel and the sample, and by how much.
//
// A deliberate change of the sound regenerates the data: NORVANE_GOLDEN=write ctest -R Golden.
//
// The golden data also holds a hash of every render's bits. Work that only makes the audio path
// cheaper must leave those unchanged: the BitExactRender tests check them, on the platform they
// were recorded on, when asked for (ctest -L bitexact).
namespace
{
constexpr double rate = 48000.0;
constexpr int signalLength = 48000; // 1 s
// Late enough for the starting values to run a while, early enough for the smoothed values to
// settle again before the end.
constexpr int automationStart = 19200;
const char* const modeNames[] = { "Off", "2x", "4x" };
constexpr int blockSizes[] = { 512, 67 };

// Excerpts: settled before the automation, gliding after it, and settled again at the end.
constexpr int excerptStarts[] = { automationStart - 32, automationStart + 2400, signalLength - 32 };
constexpr int excerptLength = 32;
constexpr int levelSegments = 4;

// Measured on these renders: a change of every input sample in its last bit, as another
// platform's rounding would make, moves the excerpts by up to 1.2e-4 and the levels by up to
// 0.0004 dB (the compressors' thresholds turn tiny differences into small ones); a tenth of a
// decibel more output moves the excerpts by up to 3.7e-3 and the levels by 0.1 dB.
constexpr float sampleTolerance = 1.0e-3f;
constexpr double levelToleranceDb = 0.01;

std::uint64_t fnv1a (const juce::AudioBuffer<float>& buffer)
{
    std::uint64_t hash = 14695981039346656037ull;

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            std::uint32_t bits = 0;
            const auto sample = buffer.getSample (c, i);
            std::memcpy (&bits, &sample, sizeof bits);

            for (int byte = 0; byte < 4; ++byte)
            {
                hash ^= (bits >> (8 * byte)) & 0xffu;
                hash *= 1099511628211ull;
            }
        }

    return hash;
}

// Part way through, every control that glides or is smoothed moves, and the stereo focus turns
// to narrowing, so settled and moving paths both reach the renders.
void automate (NorvaneProcessor& processor, const FactoryPreset& preset)
{
    setParameter (processor, "inputGain", 4.5f);
    setParameter (processor, "outputGain", -3.0f);
    setParameter (processor, "mix", 70.0f);
    setParameter (processor, "warmth", preset.warmth + 30.0f);
    setParameter (processor, "character", -preset.character - 40.0f);
    setParameter (processor, "transientSoftness", -preset.transientSoftness);
    setParameter (processor, "attackSmooth", 80.0f);
    setParameter (processor, "spectralTilt", 40.0f);
    setParameter (processor, "presence", -6.0f);
    setParameter (processor, "cohesion", 80.0f);
    setParameter (processor, "stereoFocus", -60.0f);
}

struct RenderCase
{
    const FactoryPreset* preset;
    int mode;
    int numChannels;
    int blockSize;
    bool clean;

    // The classic saturation's keys are those of the renders before there was a choice.
    juce::String key() const
    {
        return juce::String (preset->name).removeCharacters (" ") + "/" + modeNames[mode] + "/" + (numChannels == 1 ? "mono" : "stereo") + "/"
               + juce::String (blockSize) + (clean ? "/clean" : "");
    }
};

std::vector<RenderCase> casesOf (const FactoryPreset& preset)
{
    std::vector<RenderCase> cases;
    for (bool clean : { false, true })
        for (int mode = 0; mode < 3; ++mode)
            for (int numChannels : { 1, 2 })
                for (int blockSize : blockSizes)
                    cases.push_back ({ &preset, mode, numChannels, blockSize, clean });
    return cases;
}

juce::AudioBuffer<float> render (const RenderCase& c)
{
    NorvaneProcessor processor;
    applySettings (processor.apvts, settingsOf (*c.preset));
    // Gains and mix away from their neutral values, so their settled paths do real work.
    setParameter (processor, "inputGain", -3.5f);
    setParameter (processor, "outputGain", 2.5f);
    setParameter (processor, "mix", 85.0f);
    chooseOversampling (processor, c.mode);
    processor.sessionState.setSwitch (&SessionSwitches::gainMatch, (bool) (true));
    processor.sessionState.setSwitch (&SessionSwitches::cleanSaturation, (bool) (c.clean));

    if (c.numChannels == 1)
        useChannels (processor, 1);

    processor.prepareToPlay (rate, c.blockSize);

    // Louder than the benchmark material, so the compressors and the band-driven gain work hard.
    auto buffer = beatMaterial (c.numChannels, signalLength, rate, 0.15);
    juce::MidiBuffer midi;
    bool automated = false;

    for (int start = 0; start < signalLength; start += c.blockSize)
    {
        if (! automated && start >= automationStart)
        {
            automate (processor, *c.preset);
            automated = true;
        }

        const auto length = juce::jmin (c.blockSize, signalLength - start);
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), c.numChannels, start, length);
        processor.processBlock (block, midi);
    }

    // Golden data of silence or of NaNs would prove nothing.
    for (int ch = 0; ch < c.numChannels; ++ch)
    {
        const auto rms = buffer.getRMSLevel (ch, 0, signalLength);
        EXPECT_TRUE (std::isfinite (rms) && rms > 0.02f && rms < 0.5f) << c.key() << " channel " << ch << " RMS " << rms;
    }

    return buffer;
}

double segmentLevelDb (const juce::AudioBuffer<float>& buffer, int channel, int segment)
{
    const auto length = buffer.getNumSamples() / levelSegments;
    return juce::Decibels::gainToDecibels ((double) buffer.getRMSLevel (channel, segment * length, length), -200.0);
}

// One case's golden data, as stored: a line of hash, levels per channel and segment, and excerpts.
struct Golden
{
    std::uint64_t hash = 0;
    std::vector<double> levelsDb;   // channel by channel, segment by segment
    std::vector<float> excerpts;    // channel by channel, excerpt by excerpt
};

Golden goldenOf (const juce::AudioBuffer<float>& buffer)
{
    Golden golden;
    golden.hash = fnv1a (buffer);

    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
    {
        for (int segment = 0; segment < levelSegments; ++segment)
            golden.levelsDb.push_back (segmentLevelDb (buffer, ch, segment));

        for (const auto start : excerptStarts)
            for (int i = start; i < start + excerptLength; ++i)
                golden.excerpts.push_back (buffer.getSample (ch, i));
    }

    return golden;
}

juce::File goldenFileOf (const FactoryPreset& preset)
{
    return juce::File (NORVANE_GOLDEN_DIR).getChildFile (juce::String (preset.name).removeCharacters (" ") + ".txt");
}

juce::String lineOf (const RenderCase& c, const Golden& golden)
{
    juce::StringArray fields { c.key(), juce::String::toHexString ((juce::int64) golden.hash).paddedLeft ('0', 16) };
    for (const auto level : golden.levelsDb)
        fields.add (juce::String (level, 6));
    for (const auto sample : golden.excerpts)
        fields.add (juce::String (sample, 9));
    return fields.joinIntoString (" ");
}

std::map<juce::String, Golden> readGoldenFile (const juce::File& file)
{
    std::map<juce::String, Golden> stored;
    juce::StringArray lines;
    file.readLines (lines);

    for (const auto& line : lines)
    {
        const auto fields = juce::StringArray::fromTokens (line, " ", "");
        if (fields.size() < 2)
            continue;

        Golden golden;
        golden.hash = (std::uint64_t) fields[1].getHexValue64();
        const auto numChannels = fields[0].contains ("/mono/") ? 1 : 2;
        for (int i = 2; i < 2 + numChannels * levelSegments; ++i)
            golden.levelsDb.push_back (fields[i].getDoubleValue());
        for (int i = 2 + numChannels * levelSegments; i < fields.size(); ++i)
            golden.excerpts.push_back (fields[i].getFloatValue());

        stored[fields[0]] = golden;
    }

    return stored;
}

// Where the render leaves its golden data by more than the tolerance, in words; empty if nowhere.
juce::String differenceFrom (const Golden& stored, const Golden& actual, int numChannels)
{
    if (stored.levelsDb.size() != actual.levelsDb.size() || stored.excerpts.size() != actual.excerpts.size())
        return "the stored data has another shape";

    juce::String report;
    float worstSample = 0.0f;
    int worstIndex = -1;

    for (size_t i = 0; i < actual.excerpts.size(); ++i)
        if (const auto difference = std::abs (actual.excerpts[i] - stored.excerpts[i]); difference > worstSample)
        {
            worstSample = difference;
            worstIndex = (int) i;
        }

    if (worstSample > sampleTolerance)
    {
        const auto perChannel = (int) actual.excerpts.size() / numChannels;
        const auto within = worstIndex % perChannel;
        report << "sample " << excerptStarts[within / excerptLength] + within % excerptLength << " of channel "
               << worstIndex / perChannel << " differs by " << worstSample << " (tolerance " << sampleTolerance << "); ";
    }

    for (size_t i = 0; i < actual.levelsDb.size(); ++i)
        if (const auto difference = std::abs (actual.levelsDb[i] - stored.levelsDb[i]); difference > levelToleranceDb)
            report << "the level of channel " << (int) i / levelSegments << " in quarter " << (int) i % levelSegments + 1
                   << " differs by " << difference << " dB; ";

    return report;
}

bool writingGolden()
{
    return juce::SystemStats::getEnvironmentVariable ("NORVANE_GOLDEN", {}) == "write";
}

bool isBitExactPlatform()
{
#if JUCE_LINUX && JUCE_INTEL && JUCE_64BIT && defined(__GLIBC__) && JUCE_MAJOR_VERSION == 7 && ! defined(__FMA__)
    return true;
#else
    return false;
#endif
}

class GoldenRender : public ::testing::TestWithParam<size_t>
{
};

class BitExactRender : public ::testing::TestWithParam<size_t>
{
};

std::string presetTestName (const ::testing::TestParamInfo<size_t>& param)
{
    return juce::String (factoryPresets[param.param].name).removeCharacters (" ").toStdString();
}
}

TEST_P (GoldenRender, StaysWithinTheToleranceOfTheStoredRenders)
{
    const auto& preset = factoryPresets[GetParam()];
    const auto file = goldenFileOf (preset);

    if (writingGolden())
    {
        juce::StringArray lines;
        for (const auto& c : casesOf (preset))
            lines.add (lineOf (c, goldenOf (render (c))));

        ASSERT_TRUE (file.replaceWithText (lines.joinIntoString ("\n") + "\n")) << file.getFullPathName();
        return;
    }

    const auto stored = readGoldenFile (file);
    ASSERT_FALSE (stored.empty()) << "no golden data in " << file.getFullPathName() << "; NORVANE_GOLDEN=write makes it";

    for (const auto& c : casesOf (preset))
    {
        const auto found = stored.find (c.key());
        ASSERT_NE (found, stored.end()) << c.key() << " has no golden data";
        const auto report = differenceFrom (found->second, goldenOf (render (c)), c.numChannels);
        EXPECT_TRUE (report.isEmpty()) << c.key() << ": " << report;
    }
}

TEST_P (BitExactRender, MatchesTheStoredHash)
{
    if (! isBitExactPlatform())
        GTEST_SKIP() << "the hashes are recorded for Linux x86-64, glibc and JUCE 7 without FMA only";

    const auto& preset = factoryPresets[GetParam()];
    const auto stored = readGoldenFile (goldenFileOf (preset));

    for (const auto& c : casesOf (preset))
    {
        const auto found = stored.find (c.key());
        ASSERT_NE (found, stored.end()) << c.key() << " has no golden data";
        EXPECT_EQ (fnv1a (render (c)), found->second.hash) << c.key();
    }
}

INSTANTIATE_TEST_SUITE_P (FactoryPresets, GoldenRender, ::testing::Range<size_t> (0, factoryPresets.size()), presetTestName);
INSTANTIATE_TEST_SUITE_P (FactoryPresets, BitExactRender, ::testing::Range<size_t> (0, factoryPresets.size()), presetTestName);
