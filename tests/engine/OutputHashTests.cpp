#include "EngineTestUtils.h"
#include "ProgramMaterial.h"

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
constexpr int signalLength = 28800; // 0.6 s
constexpr int automationStart = signalLength / 2;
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

// Louder than the benchmark material, so the compressors and the band-driven gain work hard.
juce::AudioBuffer<float> material (int numChannels)
{
    const auto channels = ProgramMaterial::generate (numChannels, signalLength, rate, 0.15);
    juce::AudioBuffer<float> buffer (numChannels, signalLength);

    for (int c = 0; c < numChannels; ++c)
        buffer.copyFrom (c, 0, channels[(size_t) c].data(), signalLength);

    return buffer;
}

// Halfway through, every control that glides or is smoothed moves, and the stereo focus turns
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
    setParameter (processor, "oversampling", (float) c.mode);
    processor.oversamplingMode = c.mode;
    processor.autoGainEnabled = true;

    if (c.numChannels == 1)
        useMono (processor);

    processor.prepareToPlay (rate, c.blockSize);

    auto buffer = material (c.numChannels);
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

// Recorded from the block chain before any work on its speed.
const std::map<std::string, std::uint64_t> expectedFingerprints {
    { "Default/Off/mono/512", 0x2485c93ed16bf303ull },
    { "Default/Off/mono/67", 0x7cde439b107e2ca4ull },
    { "Default/Off/stereo/512", 0x71224b9c90edc7b7ull },
    { "Default/Off/stereo/67", 0x6e072fd2e6890d3full },
    { "Default/2x/mono/512", 0xef018fb1331e91f9ull },
    { "Default/2x/mono/67", 0x697dfcdd0c3cb499ull },
    { "Default/2x/stereo/512", 0xd0a991c91a0f1673ull },
    { "Default/2x/stereo/67", 0xb5bad1d6d014c281ull },
    { "Default/4x/mono/512", 0x522069a81c92b41eull },
    { "Default/4x/mono/67", 0x23154fd48a53f32dull },
    { "Default/4x/stereo/512", 0xe23b5795629f95ffull },
    { "Default/4x/stereo/67", 0x18dc68ec95703c68ull },
    { "Subtle Glow/Off/mono/512", 0x0ab795fdd1c8e569ull },
    { "Subtle Glow/Off/mono/67", 0x30fda2d5dab7e786ull },
    { "Subtle Glow/Off/stereo/512", 0x305e3b78e7a65a43ull },
    { "Subtle Glow/Off/stereo/67", 0x4ea70154e48f0e2aull },
    { "Subtle Glow/2x/mono/512", 0xab133f7059cd9bb6ull },
    { "Subtle Glow/2x/mono/67", 0xa81e19ccf02fe9f5ull },
    { "Subtle Glow/2x/stereo/512", 0xb563744416f8f5b3ull },
    { "Subtle Glow/2x/stereo/67", 0x2147e1d61a718714ull },
    { "Subtle Glow/4x/mono/512", 0xa86e9f5e12297011ull },
    { "Subtle Glow/4x/mono/67", 0xb406c10e869bc777ull },
    { "Subtle Glow/4x/stereo/512", 0x4b82859853a910dbull },
    { "Subtle Glow/4x/stereo/67", 0x4c3c536f8bc63e70ull },
    { "Vocal Silk/Off/mono/512", 0x9b69e66ddd1050d2ull },
    { "Vocal Silk/Off/mono/67", 0xb209b2c79f7b1bf3ull },
    { "Vocal Silk/Off/stereo/512", 0x9640e98b16e8cbf0ull },
    { "Vocal Silk/Off/stereo/67", 0x957f0bf5f8644b48ull },
    { "Vocal Silk/2x/mono/512", 0x3ef113f6116dc30bull },
    { "Vocal Silk/2x/mono/67", 0xf12d72ff242c21ceull },
    { "Vocal Silk/2x/stereo/512", 0xf00418098453b0b6ull },
    { "Vocal Silk/2x/stereo/67", 0x4f4d93e1b8d54455ull },
    { "Vocal Silk/4x/mono/512", 0x2e9a8ff0cbd416b1ull },
    { "Vocal Silk/4x/mono/67", 0x377ab744c2173a48ull },
    { "Vocal Silk/4x/stereo/512", 0x821dde10e694299cull },
    { "Vocal Silk/4x/stereo/67", 0x4b5e6f8cdee4fcc9ull },
    { "Broadcast/Off/mono/512", 0x3ec96e34d13628a3ull },
    { "Broadcast/Off/mono/67", 0xfd304c56afd892cfull },
    { "Broadcast/Off/stereo/512", 0xba3115a9e04bf59aull },
    { "Broadcast/Off/stereo/67", 0xab3083ec4230aac2ull },
    { "Broadcast/2x/mono/512", 0x6051edc1892b4577ull },
    { "Broadcast/2x/mono/67", 0x1f1421f6abe7c3d8ull },
    { "Broadcast/2x/stereo/512", 0x2d2597ca13d80fa1ull },
    { "Broadcast/2x/stereo/67", 0x1d46b069ddce8c9bull },
    { "Broadcast/4x/mono/512", 0xc94b76d581379c64ull },
    { "Broadcast/4x/mono/67", 0x2cdc32a65a8d3520ull },
    { "Broadcast/4x/stereo/512", 0x1845915857e4cd1full },
    { "Broadcast/4x/stereo/67", 0xfa28b06a9fe6017aull },
    { "Drum Cohesion/Off/mono/512", 0x54ee0d79f9b485c7ull },
    { "Drum Cohesion/Off/mono/67", 0x60655bc91cbe2ddbull },
    { "Drum Cohesion/Off/stereo/512", 0x9f4c770b7aa167daull },
    { "Drum Cohesion/Off/stereo/67", 0x9db70269c1de577cull },
    { "Drum Cohesion/2x/mono/512", 0xb33cc0d3efe29f2eull },
    { "Drum Cohesion/2x/mono/67", 0xe92376bfd2f71e7cull },
    { "Drum Cohesion/2x/stereo/512", 0xb6aa7befc0786c6cull },
    { "Drum Cohesion/2x/stereo/67", 0xf20b63c5d9900e2aull },
    { "Drum Cohesion/4x/mono/512", 0x62c6022f1a32f1ceull },
    { "Drum Cohesion/4x/mono/67", 0x83ee8cd6e48acc5dull },
    { "Drum Cohesion/4x/stereo/512", 0x805867dbeae668a5ull },
    { "Drum Cohesion/4x/stereo/67", 0x0c2ce8b737d733d8ull },
    { "Percussion Smooth/Off/mono/512", 0x31e8af693ac76417ull },
    { "Percussion Smooth/Off/mono/67", 0xa2b75e8bade8d958ull },
    { "Percussion Smooth/Off/stereo/512", 0x4edc204342fa1dacull },
    { "Percussion Smooth/Off/stereo/67", 0x9150b42e8d570185ull },
    { "Percussion Smooth/2x/mono/512", 0x253e2db3254d9c2dull },
    { "Percussion Smooth/2x/mono/67", 0x959dd879ae972c50ull },
    { "Percussion Smooth/2x/stereo/512", 0xc570876c63228e82ull },
    { "Percussion Smooth/2x/stereo/67", 0x469157326428c0c0ull },
    { "Percussion Smooth/4x/mono/512", 0xb4b8b3370b255ef6ull },
    { "Percussion Smooth/4x/mono/67", 0xfff3295a0acc5e64ull },
    { "Percussion Smooth/4x/stereo/512", 0x38c97c5fe11b03afull },
    { "Percussion Smooth/4x/stereo/67", 0x91f855af345f9e6full },
    { "Bass Foundation/Off/mono/512", 0x7998ad364ed974efull },
    { "Bass Foundation/Off/mono/67", 0x3d1e41984d40059cull },
    { "Bass Foundation/Off/stereo/512", 0x7713cebd162dce20ull },
    { "Bass Foundation/Off/stereo/67", 0xc34ee9b5d694a30eull },
    { "Bass Foundation/2x/mono/512", 0x57617349acbeb1f7ull },
    { "Bass Foundation/2x/mono/67", 0x14d1370b2a9ab256ull },
    { "Bass Foundation/2x/stereo/512", 0xcd3e98c357632ee1ull },
    { "Bass Foundation/2x/stereo/67", 0x5d543e81d5d104d5ull },
    { "Bass Foundation/4x/mono/512", 0x79c40f48b8532499ull },
    { "Bass Foundation/4x/mono/67", 0x3d949fd70b1e7118ull },
    { "Bass Foundation/4x/stereo/512", 0x60406293dd1189f4ull },
    { "Bass Foundation/4x/stereo/67", 0xce7dbc9afbd768dcull },
    { "Acoustic Touch/Off/mono/512", 0x655ea82a01f02d91ull },
    { "Acoustic Touch/Off/mono/67", 0xa9eb73b360b317adull },
    { "Acoustic Touch/Off/stereo/512", 0x88d6a42f53c6081cull },
    { "Acoustic Touch/Off/stereo/67", 0x027e5f16afdfbc4dull },
    { "Acoustic Touch/2x/mono/512", 0x9a45c92f7d314759ull },
    { "Acoustic Touch/2x/mono/67", 0x37cd7c9fe0c2c821ull },
    { "Acoustic Touch/2x/stereo/512", 0xbe5d44754d5ecc59ull },
    { "Acoustic Touch/2x/stereo/67", 0x7e47b5322240088cull },
    { "Acoustic Touch/4x/mono/512", 0x20e452afa6806ac8ull },
    { "Acoustic Touch/4x/mono/67", 0x6fc598e59e0bff54ull },
    { "Acoustic Touch/4x/stereo/512", 0x2fae8b26c7d048d4ull },
    { "Acoustic Touch/4x/stereo/67", 0x772f16d620140c9eull },
    { "Guitar Tone/Off/mono/512", 0x17021b0ec4c19d41ull },
    { "Guitar Tone/Off/mono/67", 0x9c479c344b3b263aull },
    { "Guitar Tone/Off/stereo/512", 0xe5208db3fdb48420ull },
    { "Guitar Tone/Off/stereo/67", 0xe606e827c6886008ull },
    { "Guitar Tone/2x/mono/512", 0xa7e0082a7374d025ull },
    { "Guitar Tone/2x/mono/67", 0xd9e77a2ed706221cull },
    { "Guitar Tone/2x/stereo/512", 0xa09c362a5fd9f323ull },
    { "Guitar Tone/2x/stereo/67", 0xf74961376361509bull },
    { "Guitar Tone/4x/mono/512", 0x716eca6acd2d9a02ull },
    { "Guitar Tone/4x/mono/67", 0x67902182ea6dd0fdull },
    { "Guitar Tone/4x/stereo/512", 0xd1baefd6c7e75560ull },
    { "Guitar Tone/4x/stereo/67", 0xcf7ad4eb382d06abull },
    { "Piano Warmth/Off/mono/512", 0xd39e82ac40aee9d3ull },
    { "Piano Warmth/Off/mono/67", 0x91d6fe04b3a2d864ull },
    { "Piano Warmth/Off/stereo/512", 0x520de51fc904f7d0ull },
    { "Piano Warmth/Off/stereo/67", 0xcfc51e3e65af3e0bull },
    { "Piano Warmth/2x/mono/512", 0xf6e37f5ea37aed8aull },
    { "Piano Warmth/2x/mono/67", 0xdecfd0555d4c3a5eull },
    { "Piano Warmth/2x/stereo/512", 0x5107f7cec07af5f5ull },
    { "Piano Warmth/2x/stereo/67", 0x10f2d88eec6b9c39ull },
    { "Piano Warmth/4x/mono/512", 0x6c4906cf8c0ca6f4ull },
    { "Piano Warmth/4x/mono/67", 0xfcab4c70541525b4ull },
    { "Piano Warmth/4x/stereo/512", 0x38be877ad88fd3ebull },
    { "Piano Warmth/4x/stereo/67", 0x3b3d74f6b862f20dull },
    { "String Ensemble/Off/mono/512", 0x4d897ba0fa27da92ull },
    { "String Ensemble/Off/mono/67", 0xaff8d68acd7eabe5ull },
    { "String Ensemble/Off/stereo/512", 0x810cdaa8cca63413ull },
    { "String Ensemble/Off/stereo/67", 0x0fff14cc4dc2f1c4ull },
    { "String Ensemble/2x/mono/512", 0xc76856def1b5ef15ull },
    { "String Ensemble/2x/mono/67", 0xe4b16dbbec4b5534ull },
    { "String Ensemble/2x/stereo/512", 0xe0a134a0721322acull },
    { "String Ensemble/2x/stereo/67", 0xc3442a3a566d78d6ull },
    { "String Ensemble/4x/mono/512", 0x3b341bb511b3197bull },
    { "String Ensemble/4x/mono/67", 0x5e2afdc1363f61c5ull },
    { "String Ensemble/4x/stereo/512", 0xcb307cf0483e29ceull },
    { "String Ensemble/4x/stereo/67", 0x38a6fb1638c09780ull },
    { "Pad Texture/Off/mono/512", 0x8cde3d12eae9463aull },
    { "Pad Texture/Off/mono/67", 0x2621032b2e33d308ull },
    { "Pad Texture/Off/stereo/512", 0x1d59265f04b288a6ull },
    { "Pad Texture/Off/stereo/67", 0x90c932d9c74624d3ull },
    { "Pad Texture/2x/mono/512", 0x5d6735b0e776e929ull },
    { "Pad Texture/2x/mono/67", 0xea32370aa15735e7ull },
    { "Pad Texture/2x/stereo/512", 0x4f59d6257cb2541aull },
    { "Pad Texture/2x/stereo/67", 0x0e4bea62c0a6b850ull },
    { "Pad Texture/4x/mono/512", 0x2e0917447bdd8bb2ull },
    { "Pad Texture/4x/mono/67", 0x1b346fc72d31fce8ull },
    { "Pad Texture/4x/stereo/512", 0x4594c10385392fa1ull },
    { "Pad Texture/4x/stereo/67", 0x3c553820b8c363e0ull },
    { "Mix Glue/Off/mono/512", 0xe968cd291b72e943ull },
    { "Mix Glue/Off/mono/67", 0x8058073e73f6991bull },
    { "Mix Glue/Off/stereo/512", 0x88bf2112c03f8453ull },
    { "Mix Glue/Off/stereo/67", 0x62dada0e66494f0dull },
    { "Mix Glue/2x/mono/512", 0xed6fb9123fb97dfbull },
    { "Mix Glue/2x/mono/67", 0x5b45aae37736f024ull },
    { "Mix Glue/2x/stereo/512", 0x6aebb0669f44ef3bull },
    { "Mix Glue/2x/stereo/67", 0x74eb908ef03079afull },
    { "Mix Glue/4x/mono/512", 0x64d7e18354b9f2ecull },
    { "Mix Glue/4x/mono/67", 0x43ded51c7498a34dull },
    { "Mix Glue/4x/stereo/512", 0x81ce36a1a9abb0a6ull },
    { "Mix Glue/4x/stereo/67", 0xf4b71bf7aa79572aull },
    { "Master Polish/Off/mono/512", 0x233916f5069c8a03ull },
    { "Master Polish/Off/mono/67", 0xba85e81f1e9fce5bull },
    { "Master Polish/Off/stereo/512", 0x613fe64323918faaull },
    { "Master Polish/Off/stereo/67", 0x8fefd1d8af8381edull },
    { "Master Polish/2x/mono/512", 0x7b7817e318bb53b6ull },
    { "Master Polish/2x/mono/67", 0x93040051ab029055ull },
    { "Master Polish/2x/stereo/512", 0x488805bdda741a7cull },
    { "Master Polish/2x/stereo/67", 0xe3410b0403bf7a93ull },
    { "Master Polish/4x/mono/512", 0xda09eed5f547c365ull },
    { "Master Polish/4x/mono/67", 0x8314579cd996d3ccull },
    { "Master Polish/4x/stereo/512", 0x981df04aeae8517full },
    { "Master Polish/4x/stereo/67", 0x259aa38cef18247full },
    { "Tape Console/Off/mono/512", 0x947d2bffe15d252eull },
    { "Tape Console/Off/mono/67", 0xe5c7788f6ef119c8ull },
    { "Tape Console/Off/stereo/512", 0x9212368cff4ede40ull },
    { "Tape Console/Off/stereo/67", 0xea033846722fcb47ull },
    { "Tape Console/2x/mono/512", 0x4f3889c50e03548eull },
    { "Tape Console/2x/mono/67", 0x7300c08c8729f5d5ull },
    { "Tape Console/2x/stereo/512", 0xb9a658c1e0e39160ull },
    { "Tape Console/2x/stereo/67", 0xb7cd9e8b024fa039ull },
    { "Tape Console/4x/mono/512", 0xf61d9f8404fd9e86ull },
    { "Tape Console/4x/mono/67", 0xaae5924084dac43eull },
    { "Tape Console/4x/stereo/512", 0xf3be2e83b6ed6c8dull },
    { "Tape Console/4x/stereo/67", 0xc0193dff81c01932ull },
    { "Stereo Tightener/Off/mono/512", 0xbeffed2987cf38c5ull },
    { "Stereo Tightener/Off/mono/67", 0x0b77f7084ef83a9bull },
    { "Stereo Tightener/Off/stereo/512", 0x8c19e0b2f2e7c57dull },
    { "Stereo Tightener/Off/stereo/67", 0xc11343246cbfbad1ull },
    { "Stereo Tightener/2x/mono/512", 0x24f110ee329775cfull },
    { "Stereo Tightener/2x/mono/67", 0x3e16d84644738170ull },
    { "Stereo Tightener/2x/stereo/512", 0x7430b022257a17fcull },
    { "Stereo Tightener/2x/stereo/67", 0x7fd57b5fb8da9dc2ull },
    { "Stereo Tightener/4x/mono/512", 0xf5904ebee37e23c7ull },
    { "Stereo Tightener/4x/mono/67", 0x56a52fd7c3271a1aull },
    { "Stereo Tightener/4x/stereo/512", 0xc6adf60d739ce2feull },
    { "Stereo Tightener/4x/stereo/67", 0xe372dfea55d55651ull },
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
