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

// Recorded from the block chain before any work on its speed, and again once the dry path
// under oversampling took the processed path's resampling, the output DC blocker kept its
// corner at every rate and the stages started at their settings.
const std::map<std::string, std::uint64_t> expectedFingerprints {
    { "Default/Off/mono/512", 0x7830bc81383444b2ull },
    { "Default/Off/mono/67", 0xa4c9d70eb7f3cf69ull },
    { "Default/Off/stereo/512", 0xdedc7f09072b9661ull },
    { "Default/Off/stereo/67", 0x65cd042fe27e78f4ull },
    { "Default/2x/mono/512", 0x37db415325360611ull },
    { "Default/2x/mono/67", 0x680e58292ec7b3b0ull },
    { "Default/2x/stereo/512", 0x6d366178cd176989ull },
    { "Default/2x/stereo/67", 0xc22dc5c5d7b8a3f5ull },
    { "Default/4x/mono/512", 0x53644f4d822c092eull },
    { "Default/4x/mono/67", 0x993421e4e01fda73ull },
    { "Default/4x/stereo/512", 0xf23d8520ec29e964ull },
    { "Default/4x/stereo/67", 0x1a899c0e6e08fae0ull },
    { "Subtle Glow/Off/mono/512", 0x2a0af1f03ff13320ull },
    { "Subtle Glow/Off/mono/67", 0x929f111e3287173full },
    { "Subtle Glow/Off/stereo/512", 0x56946ccb4a7c56ffull },
    { "Subtle Glow/Off/stereo/67", 0x166a5806ec189ad0ull },
    { "Subtle Glow/2x/mono/512", 0x571042a78cf51d34ull },
    { "Subtle Glow/2x/mono/67", 0x9b25975fc5f7d036ull },
    { "Subtle Glow/2x/stereo/512", 0xff3361c3b1d7e84bull },
    { "Subtle Glow/2x/stereo/67", 0x4052d6c5b42f8d43ull },
    { "Subtle Glow/4x/mono/512", 0x3720cb72a4a13ba2ull },
    { "Subtle Glow/4x/mono/67", 0x28b0918e69c9babaull },
    { "Subtle Glow/4x/stereo/512", 0x45cfc64fd66bdba6ull },
    { "Subtle Glow/4x/stereo/67", 0x1070788709a79fd3ull },
    { "Vocal Silk/Off/mono/512", 0x7246defa7480f1f4ull },
    { "Vocal Silk/Off/mono/67", 0x3aa9fcab5750df65ull },
    { "Vocal Silk/Off/stereo/512", 0xfb63aa20663cb25cull },
    { "Vocal Silk/Off/stereo/67", 0x9bf26d1aca7d05daull },
    { "Vocal Silk/2x/mono/512", 0x1aacab37d7a2dd2dull },
    { "Vocal Silk/2x/mono/67", 0x1952d58d39f763d5ull },
    { "Vocal Silk/2x/stereo/512", 0x3a57f75eb02944e4ull },
    { "Vocal Silk/2x/stereo/67", 0x77bbc7adbb55dca8ull },
    { "Vocal Silk/4x/mono/512", 0x900ce0685a67d68cull },
    { "Vocal Silk/4x/mono/67", 0x9b98cdc8cb90c6a4ull },
    { "Vocal Silk/4x/stereo/512", 0xe96d4eea3131ff3dull },
    { "Vocal Silk/4x/stereo/67", 0xe1ed0abd35aa6b2aull },
    { "Broadcast/Off/mono/512", 0x0c91455a3f8ea7caull },
    { "Broadcast/Off/mono/67", 0xbffbd46d9e2735bcull },
    { "Broadcast/Off/stereo/512", 0x4e8b208e716ecdc8ull },
    { "Broadcast/Off/stereo/67", 0x0ca82945347476ffull },
    { "Broadcast/2x/mono/512", 0xf77994407224d189ull },
    { "Broadcast/2x/mono/67", 0x3e17dbb88ede2a60ull },
    { "Broadcast/2x/stereo/512", 0xd5dea4c74301ab6full },
    { "Broadcast/2x/stereo/67", 0xe1766ebf0ecbc4a1ull },
    { "Broadcast/4x/mono/512", 0x88e97152ad78e598ull },
    { "Broadcast/4x/mono/67", 0xa39e08a35468a236ull },
    { "Broadcast/4x/stereo/512", 0x694f1995a499a732ull },
    { "Broadcast/4x/stereo/67", 0xe36318d3a3425a9bull },
    { "Drum Cohesion/Off/mono/512", 0x6af06d7cc44f3aa1ull },
    { "Drum Cohesion/Off/mono/67", 0x4a9e91af153f5d31ull },
    { "Drum Cohesion/Off/stereo/512", 0xabb003bfd17242e0ull },
    { "Drum Cohesion/Off/stereo/67", 0x4902c33ef9dec288ull },
    { "Drum Cohesion/2x/mono/512", 0x0d3bc4b70014bc45ull },
    { "Drum Cohesion/2x/mono/67", 0x94ef389ffe0d9fa5ull },
    { "Drum Cohesion/2x/stereo/512", 0xf972c886352cb898ull },
    { "Drum Cohesion/2x/stereo/67", 0x67631403cc5739e9ull },
    { "Drum Cohesion/4x/mono/512", 0x58ccc2c46d7f16bbull },
    { "Drum Cohesion/4x/mono/67", 0x0760587b293227a3ull },
    { "Drum Cohesion/4x/stereo/512", 0x0d2f721ff00ec06cull },
    { "Drum Cohesion/4x/stereo/67", 0x68084a2c087d5c4full },
    { "Percussion Smooth/Off/mono/512", 0x74267c9b127506c2ull },
    { "Percussion Smooth/Off/mono/67", 0x67ac67bd236c9928ull },
    { "Percussion Smooth/Off/stereo/512", 0x56befd9cdad36680ull },
    { "Percussion Smooth/Off/stereo/67", 0x6016b5530656d7e5ull },
    { "Percussion Smooth/2x/mono/512", 0x58d389cda549de83ull },
    { "Percussion Smooth/2x/mono/67", 0x88275c79fd0e63bfull },
    { "Percussion Smooth/2x/stereo/512", 0x6ce6e7973ea5321full },
    { "Percussion Smooth/2x/stereo/67", 0xbbe800c2c8fb99a1ull },
    { "Percussion Smooth/4x/mono/512", 0xdbf7fcedb1637a62ull },
    { "Percussion Smooth/4x/mono/67", 0x3485814faf23a15full },
    { "Percussion Smooth/4x/stereo/512", 0xf04f47500c44acc1ull },
    { "Percussion Smooth/4x/stereo/67", 0x2708d16e3371abd2ull },
    { "Bass Foundation/Off/mono/512", 0x2f7b0b19533945c1ull },
    { "Bass Foundation/Off/mono/67", 0x3e3c6f28675afe4aull },
    { "Bass Foundation/Off/stereo/512", 0xfcb5f68fd08dba25ull },
    { "Bass Foundation/Off/stereo/67", 0xb63dccc4d3437cbaull },
    { "Bass Foundation/2x/mono/512", 0x10bd92a6030761b6ull },
    { "Bass Foundation/2x/mono/67", 0x131e54e61ba82d1bull },
    { "Bass Foundation/2x/stereo/512", 0x45ac7b662749ba00ull },
    { "Bass Foundation/2x/stereo/67", 0xf925e7848a295637ull },
    { "Bass Foundation/4x/mono/512", 0x66d9f986c7b13100ull },
    { "Bass Foundation/4x/mono/67", 0x35536121f3217132ull },
    { "Bass Foundation/4x/stereo/512", 0x541de54aa0a1254full },
    { "Bass Foundation/4x/stereo/67", 0x7f3a54626f5e374aull },
    { "Acoustic Touch/Off/mono/512", 0xa401ee0a3a1450b2ull },
    { "Acoustic Touch/Off/mono/67", 0x5323f578b93d240aull },
    { "Acoustic Touch/Off/stereo/512", 0x60caeef0da2bdc03ull },
    { "Acoustic Touch/Off/stereo/67", 0xf6f1649ca45c0002ull },
    { "Acoustic Touch/2x/mono/512", 0x90afe0ca37edaac4ull },
    { "Acoustic Touch/2x/mono/67", 0x27e88a56cbda9fe3ull },
    { "Acoustic Touch/2x/stereo/512", 0x6e2110befa8f3b1bull },
    { "Acoustic Touch/2x/stereo/67", 0x3a096b020c870f0bull },
    { "Acoustic Touch/4x/mono/512", 0xf0b5f84c3bffb3e6ull },
    { "Acoustic Touch/4x/mono/67", 0x7e07ccff388d11b9ull },
    { "Acoustic Touch/4x/stereo/512", 0xd60cdc869018d4d4ull },
    { "Acoustic Touch/4x/stereo/67", 0xf3770ee3de4a83f5ull },
    { "Guitar Tone/Off/mono/512", 0xc9c525ea07f7efa1ull },
    { "Guitar Tone/Off/mono/67", 0xf4990959641bdc7eull },
    { "Guitar Tone/Off/stereo/512", 0x8491473c49d1603aull },
    { "Guitar Tone/Off/stereo/67", 0xc13e0746869d0476ull },
    { "Guitar Tone/2x/mono/512", 0x070f77d9ae53d4a0ull },
    { "Guitar Tone/2x/mono/67", 0x9618a77a1556e962ull },
    { "Guitar Tone/2x/stereo/512", 0xaa54c60ed7dc3349ull },
    { "Guitar Tone/2x/stereo/67", 0x1d8de7c0fd513588ull },
    { "Guitar Tone/4x/mono/512", 0x38e92fcaad84125eull },
    { "Guitar Tone/4x/mono/67", 0x974372fc592f6f9dull },
    { "Guitar Tone/4x/stereo/512", 0xb192efdec88ba18cull },
    { "Guitar Tone/4x/stereo/67", 0xaddbd8e421999021ull },
    { "Piano Warmth/Off/mono/512", 0x85187bea3e143978ull },
    { "Piano Warmth/Off/mono/67", 0x5f0f3b8be69ffc39ull },
    { "Piano Warmth/Off/stereo/512", 0x84b42d965d62e01full },
    { "Piano Warmth/Off/stereo/67", 0x594bdb9ee43cf5f7ull },
    { "Piano Warmth/2x/mono/512", 0x850929a206bbeeacull },
    { "Piano Warmth/2x/mono/67", 0xe7d1c8d6d559d9acull },
    { "Piano Warmth/2x/stereo/512", 0x93decdac6e5362bcull },
    { "Piano Warmth/2x/stereo/67", 0x2127e279f81a576full },
    { "Piano Warmth/4x/mono/512", 0x26d9d75a20e1d47aull },
    { "Piano Warmth/4x/mono/67", 0x5262c3a0e27bec23ull },
    { "Piano Warmth/4x/stereo/512", 0xdbb7ac88649ebef5ull },
    { "Piano Warmth/4x/stereo/67", 0x9d94abbc555f0e39ull },
    { "String Ensemble/Off/mono/512", 0x0e36f2a52ae89feaull },
    { "String Ensemble/Off/mono/67", 0xc6bec2048c923060ull },
    { "String Ensemble/Off/stereo/512", 0x6efb52a9a5043018ull },
    { "String Ensemble/Off/stereo/67", 0x7801e0cb3eec14c4ull },
    { "String Ensemble/2x/mono/512", 0x7c92b6a175a12542ull },
    { "String Ensemble/2x/mono/67", 0x7d6a70f19e1d3e5full },
    { "String Ensemble/2x/stereo/512", 0x1d73e142f49dc3b5ull },
    { "String Ensemble/2x/stereo/67", 0xfd1d3a1173948636ull },
    { "String Ensemble/4x/mono/512", 0x4c6eb44cb53e2bb4ull },
    { "String Ensemble/4x/mono/67", 0x1dc919d22c11c0caull },
    { "String Ensemble/4x/stereo/512", 0xfc9c87430ba3ce4full },
    { "String Ensemble/4x/stereo/67", 0x8eefcecd2abc3a4cull },
    { "Pad Texture/Off/mono/512", 0x054d80b00ae2ae25ull },
    { "Pad Texture/Off/mono/67", 0x00687c491829970aull },
    { "Pad Texture/Off/stereo/512", 0x685046ab7d4da32bull },
    { "Pad Texture/Off/stereo/67", 0x7d2dc495a78092c2ull },
    { "Pad Texture/2x/mono/512", 0x824340115bb152e8ull },
    { "Pad Texture/2x/mono/67", 0x30f6e68523c27ef8ull },
    { "Pad Texture/2x/stereo/512", 0x45c3d72d0ffee979ull },
    { "Pad Texture/2x/stereo/67", 0xd40fa70311221e38ull },
    { "Pad Texture/4x/mono/512", 0xe2c4c0b9d4cc15a2ull },
    { "Pad Texture/4x/mono/67", 0x206854c5b552b096ull },
    { "Pad Texture/4x/stereo/512", 0x8bf0e5d080a92136ull },
    { "Pad Texture/4x/stereo/67", 0x068def5d72b240c0ull },
    { "Mix Glue/Off/mono/512", 0x7b37a87e8a03e59eull },
    { "Mix Glue/Off/mono/67", 0xf3c28de6ae057a8dull },
    { "Mix Glue/Off/stereo/512", 0x3d36be1bf97f648eull },
    { "Mix Glue/Off/stereo/67", 0xd15aff11f730b773ull },
    { "Mix Glue/2x/mono/512", 0x61d9c96b0e50d63full },
    { "Mix Glue/2x/mono/67", 0x4966e383d72b0f2full },
    { "Mix Glue/2x/stereo/512", 0x5a5c56b9405207f3ull },
    { "Mix Glue/2x/stereo/67", 0xa003876a10cc3aecull },
    { "Mix Glue/4x/mono/512", 0x9a9a2e3f54278a98ull },
    { "Mix Glue/4x/mono/67", 0x167288621bfa4851ull },
    { "Mix Glue/4x/stereo/512", 0x03114023a39bdaeeull },
    { "Mix Glue/4x/stereo/67", 0xb5cfb59df9ff3bdcull },
    { "Master Polish/Off/mono/512", 0x7776cad1f77200e4ull },
    { "Master Polish/Off/mono/67", 0x00ef939aedc7e638ull },
    { "Master Polish/Off/stereo/512", 0xadcf6b915904e510ull },
    { "Master Polish/Off/stereo/67", 0x2d80e0e0d703e226ull },
    { "Master Polish/2x/mono/512", 0x340c7346940ce302ull },
    { "Master Polish/2x/mono/67", 0xfe39d5852bad82b3ull },
    { "Master Polish/2x/stereo/512", 0x71cd42c10585fc0bull },
    { "Master Polish/2x/stereo/67", 0x91cd7e6239c377f8ull },
    { "Master Polish/4x/mono/512", 0xe11194b012d1d01cull },
    { "Master Polish/4x/mono/67", 0x885aab8c5edbe1efull },
    { "Master Polish/4x/stereo/512", 0x0bdfb7055a6c269bull },
    { "Master Polish/4x/stereo/67", 0x7a76723e21ad6e4bull },
    { "Tape Console/Off/mono/512", 0xc7b81d0b8270e0e7ull },
    { "Tape Console/Off/mono/67", 0xbff0535ae14b9798ull },
    { "Tape Console/Off/stereo/512", 0x9ebd49063e766990ull },
    { "Tape Console/Off/stereo/67", 0x8277a76ac8b8b2d3ull },
    { "Tape Console/2x/mono/512", 0xdc0c2b97807aae00ull },
    { "Tape Console/2x/mono/67", 0x392b5c91c08aef93ull },
    { "Tape Console/2x/stereo/512", 0x17a2fc766e22ab5eull },
    { "Tape Console/2x/stereo/67", 0x61d974c152bcdafdull },
    { "Tape Console/4x/mono/512", 0x3c60adcffc6fa710ull },
    { "Tape Console/4x/mono/67", 0x95a4638e0332ca00ull },
    { "Tape Console/4x/stereo/512", 0xba1ee6bd04a81cbaull },
    { "Tape Console/4x/stereo/67", 0x7ae7715e9a742a76ull },
    { "Stereo Tightener/Off/mono/512", 0x234d5593c4a97a82ull },
    { "Stereo Tightener/Off/mono/67", 0x641e5512acba70e8ull },
    { "Stereo Tightener/Off/stereo/512", 0x4f564ee4e31e1e1bull },
    { "Stereo Tightener/Off/stereo/67", 0x5a2fff2660eb3811ull },
    { "Stereo Tightener/2x/mono/512", 0xf4992c0a309e99faull },
    { "Stereo Tightener/2x/mono/67", 0xecdda7f0c9248396ull },
    { "Stereo Tightener/2x/stereo/512", 0xbd657081fc022e65ull },
    { "Stereo Tightener/2x/stereo/67", 0xb27fe9be60ef425eull },
    { "Stereo Tightener/4x/mono/512", 0x0e05407e892aded0ull },
    { "Stereo Tightener/4x/mono/67", 0xb62a4b3bb959306bull },
    { "Stereo Tightener/4x/stereo/512", 0x5388661de9d09f61ull },
    { "Stereo Tightener/4x/stereo/67", 0x24e5d1234b5e5dedull },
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
