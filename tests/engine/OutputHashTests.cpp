#include "EngineTestUtils.h"

#include <cstdint>
#include <cstring>
#include <map>

using namespace EngineTest;

// The rendered output of a fixed set of settings, compared bit for bit with fingerprints taken
// from a known-good build. Work that only makes the audio path cheaper must leave every
// fingerprint unchanged; a deliberate change of the sound regenerates the table (the failure
// message prints it).
//
// The bits depend on the maths library, on the framework's resampler and on the compiler not
// fusing multiplies and adds, so the table belongs to one platform: Linux x86-64 with glibc and
// JUCE 7, built without FMA code generation. Elsewhere the test is skipped.
namespace
{
constexpr double rate = 48000.0;
constexpr int signalLength = 48000; // 1 s
// Late enough for the starting values to run a while, early enough for the smoothed values to
// settle again before the end.
constexpr int automationStart = 19200;
const char* const modeNames[] = { "Off", "2x", "4x" };
constexpr int blockSizes[] = { 512, 67 };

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
// to narrowing, so settled and moving paths both reach the fingerprint.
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

    std::string key() const
    {
        return juce::String (preset->name).toStdString() + "/" + modeNames[mode] + "/"
               + (numChannels == 1 ? "mono" : "stereo") + "/" + std::to_string (blockSize);
    }
};

std::uint64_t renderFingerprint (const RenderCase& c)
{
    NorvaneProcessor processor;
    EXPECT_TRUE (applyPresetXml (*createPresetXml (*c.preset), processor.apvts).wasOk());
    // Gains and mix away from their neutral values, so their settled paths do real work.
    setParameter (processor, "inputGain", -3.5f);
    setParameter (processor, "outputGain", 2.5f);
    setParameter (processor, "mix", 85.0f);
    chooseOversampling (processor, c.mode);
    processor.autoGainEnabled = true;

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

    // A fingerprint of silence or of NaNs would prove nothing.
    for (int ch = 0; ch < c.numChannels; ++ch)
    {
        const auto rms = buffer.getRMSLevel (ch, 0, signalLength);
        EXPECT_TRUE (std::isfinite (rms) && rms > 0.02f && rms < 0.5f) << c.key() << " channel " << ch << " RMS " << rms;
    }

    return fnv1a (buffer);
}

bool isReferencePlatform()
{
#if JUCE_LINUX && JUCE_INTEL && JUCE_64BIT && defined(__GLIBC__) && JUCE_MAJOR_VERSION == 7 && ! defined(__FMA__)
    return true;
#else
    return false;
#endif
}

// Recorded from the block chain as it was before any work on its speed.
const std::map<std::string, std::uint64_t> expectedFingerprints {
    { "Default/Off/mono/512", 0x8488fec2fada8438ull },
    { "Default/Off/mono/67", 0x82aff930c8ab1defull },
    { "Default/Off/stereo/512", 0x589f3d89af26d4b9ull },
    { "Default/Off/stereo/67", 0x7304bd077d015eb9ull },
    { "Default/2x/mono/512", 0x3401f9794f83500dull },
    { "Default/2x/mono/67", 0xed9758d15362f57bull },
    { "Default/2x/stereo/512", 0x375ad10d186c10e6ull },
    { "Default/2x/stereo/67", 0xd3c65a83c96e3352ull },
    { "Default/4x/mono/512", 0x7ce629e86fbcaf89ull },
    { "Default/4x/mono/67", 0x8e7cd5993785f1a9ull },
    { "Default/4x/stereo/512", 0xa7f5ec51809499ecull },
    { "Default/4x/stereo/67", 0x57c36257821ef1feull },
    { "Subtle Glow/Off/mono/512", 0xe36992fcc19fef82ull },
    { "Subtle Glow/Off/mono/67", 0xead6ea65859397ceull },
    { "Subtle Glow/Off/stereo/512", 0xb616fbae1526fe4dull },
    { "Subtle Glow/Off/stereo/67", 0xc33f1a6c456dc387ull },
    { "Subtle Glow/2x/mono/512", 0x5b7803a71c4a2d84ull },
    { "Subtle Glow/2x/mono/67", 0xbce2e10d30b1e6d8ull },
    { "Subtle Glow/2x/stereo/512", 0x87700cd68c7899c8ull },
    { "Subtle Glow/2x/stereo/67", 0x19053646d5983e73ull },
    { "Subtle Glow/4x/mono/512", 0xcd44fcdd54140a02ull },
    { "Subtle Glow/4x/mono/67", 0xdd9f781f4be21920ull },
    { "Subtle Glow/4x/stereo/512", 0xa1fe62af0174c388ull },
    { "Subtle Glow/4x/stereo/67", 0xd06e7920086e602eull },
    { "Vocal Silk/Off/mono/512", 0x33abd6f7c65b2a86ull },
    { "Vocal Silk/Off/mono/67", 0x2a7946fb3068857cull },
    { "Vocal Silk/Off/stereo/512", 0x70949399bc66cfa3ull },
    { "Vocal Silk/Off/stereo/67", 0x783d4b754613401cull },
    { "Vocal Silk/2x/mono/512", 0x25d7a57e2ead95bfull },
    { "Vocal Silk/2x/mono/67", 0x5ed26135f08d157full },
    { "Vocal Silk/2x/stereo/512", 0xc988f32f0af44ce3ull },
    { "Vocal Silk/2x/stereo/67", 0xf739fa14da4d654aull },
    { "Vocal Silk/4x/mono/512", 0x81bc6f0d53e841aeull },
    { "Vocal Silk/4x/mono/67", 0xa9a37d48555953aeull },
    { "Vocal Silk/4x/stereo/512", 0x10dccd38a3259de7ull },
    { "Vocal Silk/4x/stereo/67", 0x1f73f10e46c5cff4ull },
    { "Broadcast/Off/mono/512", 0x9599cca927a1310bull },
    { "Broadcast/Off/mono/67", 0x3daa9708dcef86edull },
    { "Broadcast/Off/stereo/512", 0x81ea7368a37504d0ull },
    { "Broadcast/Off/stereo/67", 0x585624eed5a442a8ull },
    { "Broadcast/2x/mono/512", 0xb2d8773ed0d81294ull },
    { "Broadcast/2x/mono/67", 0x9197c85db100533dull },
    { "Broadcast/2x/stereo/512", 0x7dd02cc764b1e905ull },
    { "Broadcast/2x/stereo/67", 0xc5d606ef050e4d55ull },
    { "Broadcast/4x/mono/512", 0x2f56c5d250c666ccull },
    { "Broadcast/4x/mono/67", 0xa40043e1e689a9f1ull },
    { "Broadcast/4x/stereo/512", 0x349556fd7671d99cull },
    { "Broadcast/4x/stereo/67", 0xd8bcdbe5fa11b2c5ull },
    { "Drum Cohesion/Off/mono/512", 0x60380df1523c7116ull },
    { "Drum Cohesion/Off/mono/67", 0x17351f8688882516ull },
    { "Drum Cohesion/Off/stereo/512", 0xd85aae10f8c13136ull },
    { "Drum Cohesion/Off/stereo/67", 0x7be2735e22b3f4e5ull },
    { "Drum Cohesion/2x/mono/512", 0xf05c279d3e54d12eull },
    { "Drum Cohesion/2x/mono/67", 0x68ba2a93d51ab968ull },
    { "Drum Cohesion/2x/stereo/512", 0xbacdcaa6832924acull },
    { "Drum Cohesion/2x/stereo/67", 0xdcb37b47f731c829ull },
    { "Drum Cohesion/4x/mono/512", 0x49ed81612b0792fbull },
    { "Drum Cohesion/4x/mono/67", 0x16a1249a193ccb93ull },
    { "Drum Cohesion/4x/stereo/512", 0x0dc9a6b4d2262f3dull },
    { "Drum Cohesion/4x/stereo/67", 0x8041eb5a94120e32ull },
    { "Percussion Smooth/Off/mono/512", 0x99262cfeacba9322ull },
    { "Percussion Smooth/Off/mono/67", 0xca265921d40d6233ull },
    { "Percussion Smooth/Off/stereo/512", 0x26ab9c240bbdd428ull },
    { "Percussion Smooth/Off/stereo/67", 0x66e731866ad228c1ull },
    { "Percussion Smooth/2x/mono/512", 0x109f716dae7d4e94ull },
    { "Percussion Smooth/2x/mono/67", 0xfba36ecc4e80403bull },
    { "Percussion Smooth/2x/stereo/512", 0x63e06846455df3e2ull },
    { "Percussion Smooth/2x/stereo/67", 0xebec2cb34f6c1febull },
    { "Percussion Smooth/4x/mono/512", 0xfe1b0a2c521665bcull },
    { "Percussion Smooth/4x/mono/67", 0x360495410e6793d6ull },
    { "Percussion Smooth/4x/stereo/512", 0x2b263fc49e8b9703ull },
    { "Percussion Smooth/4x/stereo/67", 0x80786ade515c9547ull },
    { "Bass Foundation/Off/mono/512", 0x373b78342a185f11ull },
    { "Bass Foundation/Off/mono/67", 0xef545b17cba48215ull },
    { "Bass Foundation/Off/stereo/512", 0x342a1ec41c0574f9ull },
    { "Bass Foundation/Off/stereo/67", 0xcde836198793161dull },
    { "Bass Foundation/2x/mono/512", 0xb93078c16f3c61c4ull },
    { "Bass Foundation/2x/mono/67", 0xfe5e25e7480db124ull },
    { "Bass Foundation/2x/stereo/512", 0x85ed18675d364250ull },
    { "Bass Foundation/2x/stereo/67", 0x33d942bf3f1a0799ull },
    { "Bass Foundation/4x/mono/512", 0x4e9077abb5543383ull },
    { "Bass Foundation/4x/mono/67", 0xc00b95131288d863ull },
    { "Bass Foundation/4x/stereo/512", 0x4147716e191d28feull },
    { "Bass Foundation/4x/stereo/67", 0x1a4ed99757427e6full },
    { "Acoustic Touch/Off/mono/512", 0x47fe0fe22a519ee7ull },
    { "Acoustic Touch/Off/mono/67", 0x97af14d7c627579dull },
    { "Acoustic Touch/Off/stereo/512", 0x9e1e0b2a6c3c588cull },
    { "Acoustic Touch/Off/stereo/67", 0x9afa2bf0a70362c1ull },
    { "Acoustic Touch/2x/mono/512", 0x1b0a280bfa1aacc9ull },
    { "Acoustic Touch/2x/mono/67", 0xceea1f45ab34a393ull },
    { "Acoustic Touch/2x/stereo/512", 0x8db820ef4e1af4ddull },
    { "Acoustic Touch/2x/stereo/67", 0x3510fb1616555300ull },
    { "Acoustic Touch/4x/mono/512", 0x93f673accec6119cull },
    { "Acoustic Touch/4x/mono/67", 0x95a2c6333cea9f72ull },
    { "Acoustic Touch/4x/stereo/512", 0xc16540d1612f3227ull },
    { "Acoustic Touch/4x/stereo/67", 0xe5e1bffd4c49df60ull },
    { "Guitar Tone/Off/mono/512", 0x8d9a079420f19a11ull },
    { "Guitar Tone/Off/mono/67", 0xb78cf495b365c71aull },
    { "Guitar Tone/Off/stereo/512", 0xe7cec329675fbf82ull },
    { "Guitar Tone/Off/stereo/67", 0x5e925c59a7736af0ull },
    { "Guitar Tone/2x/mono/512", 0x828bb6075170eb48ull },
    { "Guitar Tone/2x/mono/67", 0x3beef2cf1c46c400ull },
    { "Guitar Tone/2x/stereo/512", 0x7a5dd7576cb40743ull },
    { "Guitar Tone/2x/stereo/67", 0x4c488d0799a41453ull },
    { "Guitar Tone/4x/mono/512", 0xa844ded5403d27c6ull },
    { "Guitar Tone/4x/mono/67", 0xfc7a65438a5cf4e4ull },
    { "Guitar Tone/4x/stereo/512", 0x1cab13b9bc2ce058ull },
    { "Guitar Tone/4x/stereo/67", 0x9d55797b624f6c37ull },
    { "Piano Warmth/Off/mono/512", 0xc36cbb4a2e647809ull },
    { "Piano Warmth/Off/mono/67", 0x318d3f94194cd7beull },
    { "Piano Warmth/Off/stereo/512", 0xab7aa3971807abbaull },
    { "Piano Warmth/Off/stereo/67", 0x1e5484a2ae3c7f6bull },
    { "Piano Warmth/2x/mono/512", 0x1b3c71bad2efabbeull },
    { "Piano Warmth/2x/mono/67", 0xc7f7f9df5859c0c8ull },
    { "Piano Warmth/2x/stereo/512", 0x76d6a4f5c115b5b5ull },
    { "Piano Warmth/2x/stereo/67", 0xc0bed88dc34e2d75ull },
    { "Piano Warmth/4x/mono/512", 0x938805c47f142034ull },
    { "Piano Warmth/4x/mono/67", 0x100d5ce9458a5b56ull },
    { "Piano Warmth/4x/stereo/512", 0x2439dc6978cf7b5cull },
    { "Piano Warmth/4x/stereo/67", 0x80872bb2a4fb34d1ull },
    { "String Ensemble/Off/mono/512", 0x6b43f00c87b9ca66ull },
    { "String Ensemble/Off/mono/67", 0x0de3438ca8c53cc6ull },
    { "String Ensemble/Off/stereo/512", 0xcb04f929ae0ca3c1ull },
    { "String Ensemble/Off/stereo/67", 0xfd0b3ea9b960a040ull },
    { "String Ensemble/2x/mono/512", 0x79544f40357b9f06ull },
    { "String Ensemble/2x/mono/67", 0x75c3121386f79431ull },
    { "String Ensemble/2x/stereo/512", 0x4da3bc5d795ad6b1ull },
    { "String Ensemble/2x/stereo/67", 0xbd2f4ed58794e40bull },
    { "String Ensemble/4x/mono/512", 0x279f0f7eff060645ull },
    { "String Ensemble/4x/mono/67", 0xe08a916f9d4c7e84ull },
    { "String Ensemble/4x/stereo/512", 0xb9b1ebff09dfbad0ull },
    { "String Ensemble/4x/stereo/67", 0x049cd7b10d799d3full },
    { "Pad Texture/Off/mono/512", 0xc1d9b09557f2b399ull },
    { "Pad Texture/Off/mono/67", 0xee31e06de2e30258ull },
    { "Pad Texture/Off/stereo/512", 0xb83deaf0318635f8ull },
    { "Pad Texture/Off/stereo/67", 0x67940dd07fc13f51ull },
    { "Pad Texture/2x/mono/512", 0xba5bcbc31e776379ull },
    { "Pad Texture/2x/mono/67", 0x1d48250ef1ab3c64ull },
    { "Pad Texture/2x/stereo/512", 0x37b463300acd2b11ull },
    { "Pad Texture/2x/stereo/67", 0x497b40df21839565ull },
    { "Pad Texture/4x/mono/512", 0xfad610eef5634336ull },
    { "Pad Texture/4x/mono/67", 0x7cdbca8d1c4a7fd9ull },
    { "Pad Texture/4x/stereo/512", 0x83218653be83f0e0ull },
    { "Pad Texture/4x/stereo/67", 0xd7003b24f69560d4ull },
    { "Mix Glue/Off/mono/512", 0xdf0df6e735fe4351ull },
    { "Mix Glue/Off/mono/67", 0xcad30b518e65105aull },
    { "Mix Glue/Off/stereo/512", 0x005a776698da3fddull },
    { "Mix Glue/Off/stereo/67", 0x10b8788b2c0021b0ull },
    { "Mix Glue/2x/mono/512", 0xc33ae385389ba460ull },
    { "Mix Glue/2x/mono/67", 0x8939d93b41c4b150ull },
    { "Mix Glue/2x/stereo/512", 0x540de478c3c4eeafull },
    { "Mix Glue/2x/stereo/67", 0x096732e3235f91f5ull },
    { "Mix Glue/4x/mono/512", 0x73b8b977091dcfbfull },
    { "Mix Glue/4x/mono/67", 0x4e1034d4b58abf2aull },
    { "Mix Glue/4x/stereo/512", 0xd7a4f091f65cecc7ull },
    { "Mix Glue/4x/stereo/67", 0x9d6672c23952634eull },
    { "Master Polish/Off/mono/512", 0xaaaa09b0d1a44fecull },
    { "Master Polish/Off/mono/67", 0xf1c225cedcc84bd1ull },
    { "Master Polish/Off/stereo/512", 0xda5ccba4bcc0890eull },
    { "Master Polish/Off/stereo/67", 0x0b28a6554804aed1ull },
    { "Master Polish/2x/mono/512", 0xa9533b47f27d37beull },
    { "Master Polish/2x/mono/67", 0xd30ebf6765f6d8b1ull },
    { "Master Polish/2x/stereo/512", 0xa25948d3499528daull },
    { "Master Polish/2x/stereo/67", 0x90ddfb30c5c57dc9ull },
    { "Master Polish/4x/mono/512", 0xba50fd45726581d7ull },
    { "Master Polish/4x/mono/67", 0x06d2b3be35e523e2ull },
    { "Master Polish/4x/stereo/512", 0xf72a995d5d04d1f0ull },
    { "Master Polish/4x/stereo/67", 0xa81ddfe4f4ccd659ull },
    { "Tape Console/Off/mono/512", 0xd9d61e700e6de134ull },
    { "Tape Console/Off/mono/67", 0x8f98b353dce1376bull },
    { "Tape Console/Off/stereo/512", 0xbd9a73b5a4afdbdeull },
    { "Tape Console/Off/stereo/67", 0x1910197d3aa5d9e8ull },
    { "Tape Console/2x/mono/512", 0x2ad098ab98f1cd46ull },
    { "Tape Console/2x/mono/67", 0xb8b8a14ccbdc4d4cull },
    { "Tape Console/2x/stereo/512", 0xd9045925662ace14ull },
    { "Tape Console/2x/stereo/67", 0x03968538fceba1beull },
    { "Tape Console/4x/mono/512", 0xb84d8923532b689cull },
    { "Tape Console/4x/mono/67", 0xc97fc1bae00fae5full },
    { "Tape Console/4x/stereo/512", 0xe998007a8a7aa5a5ull },
    { "Tape Console/4x/stereo/67", 0xd6993bfb313d4518ull },
    { "Stereo Tightener/Off/mono/512", 0x25a67fb484db29c9ull },
    { "Stereo Tightener/Off/mono/67", 0xfd6fe820504696e6ull },
    { "Stereo Tightener/Off/stereo/512", 0x3cad68a86b569d09ull },
    { "Stereo Tightener/Off/stereo/67", 0x2fb925d121f49068ull },
    { "Stereo Tightener/2x/mono/512", 0x933fb11e38d864adull },
    { "Stereo Tightener/2x/mono/67", 0x99a6b13bf200a40dull },
    { "Stereo Tightener/2x/stereo/512", 0xe05d0fb11556e1e8ull },
    { "Stereo Tightener/2x/stereo/67", 0xf0f1f2db454291bdull },
    { "Stereo Tightener/4x/mono/512", 0xbbe19d1574702cb9ull },
    { "Stereo Tightener/4x/mono/67", 0xe683886f50fe196bull },
    { "Stereo Tightener/4x/stereo/512", 0x2ded5d8c1c1191a5ull },
    { "Stereo Tightener/4x/stereo/67", 0x0b846891211fd94bull },
};

class OutputFingerprint : public ::testing::TestWithParam<size_t>
{
};

std::string presetTestName (const ::testing::TestParamInfo<size_t>& param)
{
    return juce::String (factoryPresets[param.param].name).removeCharacters (" ").toStdString();
}
}

TEST_P (OutputFingerprint, MatchesTheRecordedRender)
{
    if (! isReferencePlatform())
        GTEST_SKIP() << "fingerprints are recorded for Linux x86-64, glibc and JUCE 7 without FMA only";

    const auto& preset = factoryPresets[GetParam()];
    juce::String table;
    int mismatches = 0;

    for (int mode = 0; mode < 3; ++mode)
        for (int numChannels : { 1, 2 })
            for (int blockSize : blockSizes)
            {
                const RenderCase renderCase { &preset, mode, numChannels, blockSize };
                const auto actual = renderFingerprint (renderCase);
                const auto found = expectedFingerprints.find (renderCase.key());

                if (found == expectedFingerprints.end() || found->second != actual)
                    ++mismatches;

                table << "    { \"" << renderCase.key() << "\", 0x"
                      << juce::String::toHexString ((juce::int64) actual).paddedLeft ('0', 16) << "ull },\n";
            }

    EXPECT_EQ (mismatches, 0) << "rendered fingerprints of " << preset.name << ":\n" << table;
}

INSTANTIATE_TEST_SUITE_P (FactoryPresets, OutputFingerprint, ::testing::Range<size_t> (0, factoryPresets.size()), presetTestName);
