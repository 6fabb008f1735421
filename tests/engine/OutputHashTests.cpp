/*
 * Renders every factory preset through a fresh processor in twelve setups (three oversampling
 * modes, mono and stereo, blocks of 512 and 67). It hashes the raw bits of each output with 64-bit
 * FNV-1a and checks each hash against a recorded table. Each render applies the preset, moves the
 * gains and mix off neutral, picks the oversampling, enables auto gain and sets the channel count,
 * all before prepareToPlay. It then processes the buffer in place, block by block, calling
 * automate once between blocks. On any mismatch, the failure prints all twelve rows of that preset
 * in the table's own syntax, ready to paste back.
 */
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
// The same rate goes to prepareToPlay and to the test material, so one second of audio is exactly
// signalLength samples.
constexpr double rate = 48000.0;
// Not a multiple of either block size: at 512 the loop runs 94 blocks, the last one 384 samples
// long; at 67 it runs 717 blocks, the last one 28 samples long.
constexpr int signalLength = 48000; // 1 s
// Late enough for the starting values to run a while, early enough for the smoothed values to
// settle again before the end.
constexpr int automationStart = 19200;
// Indexed by the mode number given to chooseOversampling; the strings appear in every table key,
// so renaming or reordering them breaks every lookup.
const char* const modeNames[] = { "Off", "2x", "4x" };
// 67 does not divide 48000 or automationStart, so block edges, the automation point and the short
// final block all fall differently than with 512.
constexpr int blockSizes[] = { 512, 67 };

// Walks all of channel 0, then channel 1, so swapping the channels or their order changes the
// hash. Hashing bit patterns rather than values means -0.0 and 0.0 differ, and NaNs are hashed as
// whatever bits they carry.
std::uint64_t fnv1a (const juce::AudioBuffer<float>& buffer)
{
    // 64-bit FNV-1a offset basis; a buffer with no channels or samples returns it unchanged.
    std::uint64_t hash = 14695981039346656037ull;

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            std::uint32_t bits = 0;
            const auto sample = buffer.getSample (c, i);
            // memcpy reads the float's four bytes as an integer without breaking aliasing rules; a
            // cast through a pointer would not be well defined.
            std::memcpy (&bits, &sample, sizeof bits);

            // Feeds the low byte first (shift 0, 8, 16, 24), so the byte order is fixed by
            // arithmetic, not by the machine's memory layout.
            for (int byte = 0; byte < 4; ++byte)
            {
                // XOR before multiply is the FNV-1a order; multiplying first would be FNV-1 and
                // would change every recorded fingerprint.
                hash ^= (bits >> (8 * byte)) & 0xffu;
                // The multiply wraps modulo 2^64, which unsigned arithmetic defines.
                hash *= 1099511628211ull;
            }
        }

    return hash;
}

// Part way through, every control that glides or is smoothed moves, and the stereo focus turns
// to narrowing, so settled and moving paths both reach the fingerprint.
void automate (NorvaneProcessor& processor, const FactoryPreset& preset)
{
    // Every value differs from the one set before preparation (input gain -3.5 to 4.5 dB, output
    // 2.5 to -3 dB, mix 85 to 70), so each smoother has a ramp to run.
    setParameter (processor, "inputGain", 4.5f);
    setParameter (processor, "outputGain", -3.0f);
    setParameter (processor, "mix", 70.0f);
    // Offsets from the preset's own value, so every preset sees the control move by the same
    // amount.
    setParameter (processor, "warmth", preset.warmth + 30.0f);
    setParameter (processor, "character", -preset.character - 40.0f);
    setParameter (processor, "transientSoftness", -preset.transientSoftness);
    setParameter (processor, "attackSmooth", 80.0f);
    setParameter (processor, "spectralTilt", 40.0f);
    setParameter (processor, "presence", -6.0f);
    setParameter (processor, "cohesion", 80.0f);
    setParameter (processor, "stereoFocus", -60.0f);
}

// One render setup; preset points into factoryPresets, which must outlive it. mode indexes
// modeNames, so it must be 0, 1 or 2.
struct RenderCase
{
    const FactoryPreset* preset;
    int mode;
    int numChannels;
    int blockSize;

    // Builds the lookup key, e.g. preset "Subtle Glow", mode 1, two channels, blocks of 67 gives
    // "Subtle Glow/2x/stereo/67". Any channel count other than 1 reads "stereo".
    std::string key() const
    {
        return juce::String (preset->name).toStdString() + "/" + modeNames[mode] + "/"
               + (numChannels == 1 ? "mono" : "stereo") + "/" + std::to_string (blockSize);
    }
};

// A new processor per case, so no filter or smoother state carries from one case into the next,
// and cases can run in any order.
std::uint64_t renderFingerprint (const RenderCase& c)
{
    NorvaneProcessor processor;
    // EXPECT rather than ASSERT: a preset that fails to load is reported, and the render still
    // goes on, so the printed table stays complete.
    EXPECT_TRUE (applyPresetXml (*createPresetXml (*c.preset), processor.apvts).wasOk());
    // Gains and mix away from their neutral values, so their settled paths do real work.
    setParameter (processor, "inputGain", -3.5f);
    setParameter (processor, "outputGain", 2.5f);
    setParameter (processor, "mix", 85.0f);
    // Set before prepareToPlay, so preparation already sees the chosen mode.
    chooseOversampling (processor, c.mode);
    processor.autoGainEnabled = true;

    // Stereo is the default layout, so only mono needs a change, and it must happen before
    // prepareToPlay sizes the buffers.
    if (c.numChannels == 1)
        useChannels (processor, 1);

    // The block size given here is also the largest block the loop passes in; the short final
    // block stays within it.
    processor.prepareToPlay (rate, c.blockSize);

    // Louder than the benchmark material, so the compressors and the band-driven gain work hard.
    auto buffer = beatMaterial (c.numChannels, signalLength, rate, 0.15);
    // Stays empty throughout; it is passed only because processBlock takes one.
    juce::MidiBuffer midi;
    // Guarantees automate runs exactly once, even though many block starts pass automationStart.
    bool automated = false;

    for (int start = 0; start < signalLength; start += c.blockSize)
    {
        // Fires at the first block starting at or after automationStart. For 512 that is block 38
        // at sample 19456; for 67 it is block 287 at sample 19229. The change therefore lands on a
        // different sample per block size, which is part of why each block size has its own
        // fingerprint.
        if (! automated && start >= automationStart)
        {
            automate (processor, *c.preset);
            automated = true;
        }

        // Clamps the last block: 48000 - 716 × 67 = 28 samples.
        const auto length = juce::jmin (c.blockSize, signalLength - start);
        // The block points into buffer's own memory at offset start, so processing overwrites the
        // input in place, and buffer holds the whole output when the loop ends.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), c.numChannels, start, length);
        processor.processBlock (block, midi);
    }

    // A fingerprint of silence or of NaNs would prove nothing.
    for (int ch = 0; ch < c.numChannels; ++ch)
    {
        // Checked over the full second per channel; a NaN fails std::isfinite, and silence or
        // runaway gain fails the bounds.
        const auto rms = buffer.getRMSLevel (ch, 0, signalLength);
        EXPECT_TRUE (std::isfinite (rms) && rms > 0.02f && rms < 0.5f) << c.key() << " channel " << ch << " RMS " << rms;
    }

    // Hashed even if the level check failed, so the printed table still shows this case.
    return fnv1a (buffer);
}

// Decided at compile time. Off the reference setup, the test is skipped rather than compared,
// because the same code can give different bits there.
bool isReferencePlatform()
{
#if JUCE_LINUX && JUCE_INTEL && JUCE_64BIT && defined(__GLIBC__) && JUCE_MAJOR_VERSION == 7 && ! defined(__FMA__)
    return true;
#else
    return false;
#endif
}

// Recorded from the block chain before any work on its speed, and again once the dry path
// under oversampling took the processed path's resampling (mixed in ahead of the down-sampling
// filter), the output DC blocker kept its corner at every rate and the stages started at their
// settings.
const std::map<std::string, std::uint64_t> expectedFingerprints {
    { "Default/Off/mono/512", 0x7830bc81383444b2ull },
    { "Default/Off/mono/67", 0xa4c9d70eb7f3cf69ull },
    { "Default/Off/stereo/512", 0xdedc7f09072b9661ull },
    { "Default/Off/stereo/67", 0x65cd042fe27e78f4ull },
    { "Default/2x/mono/512", 0x7c341f573fe7a7cbull },
    { "Default/2x/mono/67", 0xca042c2ef88c1f32ull },
    { "Default/2x/stereo/512", 0x740f7b07280a2838ull },
    { "Default/2x/stereo/67", 0xfdb31046935a19f0ull },
    { "Default/4x/mono/512", 0xa83a6b17b455c621ull },
    { "Default/4x/mono/67", 0xb93aa868988c0387ull },
    { "Default/4x/stereo/512", 0x2b69f207e6be2f81ull },
    { "Default/4x/stereo/67", 0xf9c4da0bd7f2eb94ull },
    { "Subtle Glow/Off/mono/512", 0x2a0af1f03ff13320ull },
    { "Subtle Glow/Off/mono/67", 0x929f111e3287173full },
    { "Subtle Glow/Off/stereo/512", 0x56946ccb4a7c56ffull },
    { "Subtle Glow/Off/stereo/67", 0x166a5806ec189ad0ull },
    { "Subtle Glow/2x/mono/512", 0x5712b244ecbed1ebull },
    { "Subtle Glow/2x/mono/67", 0x890bb8df2e094bd4ull },
    { "Subtle Glow/2x/stereo/512", 0x72fe4019693636f8ull },
    { "Subtle Glow/2x/stereo/67", 0xc3a99b17bb25da1full },
    { "Subtle Glow/4x/mono/512", 0x9b654eec85cbc061ull },
    { "Subtle Glow/4x/mono/67", 0x48b10934c77b56ffull },
    { "Subtle Glow/4x/stereo/512", 0x26dab9ab2fcb9a7cull },
    { "Subtle Glow/4x/stereo/67", 0x7e52f1928933d4b4ull },
    { "Vocal Silk/Off/mono/512", 0x7246defa7480f1f4ull },
    { "Vocal Silk/Off/mono/67", 0x3aa9fcab5750df65ull },
    { "Vocal Silk/Off/stereo/512", 0xfb63aa20663cb25cull },
    { "Vocal Silk/Off/stereo/67", 0x9bf26d1aca7d05daull },
    { "Vocal Silk/2x/mono/512", 0xe8c341714233efadull },
    { "Vocal Silk/2x/mono/67", 0x6e1619fa05a9b826ull },
    { "Vocal Silk/2x/stereo/512", 0xc34d01aa2a5485e3ull },
    { "Vocal Silk/2x/stereo/67", 0x6103edc4318ccfbfull },
    { "Vocal Silk/4x/mono/512", 0x6a29dfbb5129935cull },
    { "Vocal Silk/4x/mono/67", 0x5cf1f25a499e32fdull },
    { "Vocal Silk/4x/stereo/512", 0xcdd580eba6280ffdull },
    { "Vocal Silk/4x/stereo/67", 0x98b2183eb69ac9ecull },
    { "Broadcast/Off/mono/512", 0x0c91455a3f8ea7caull },
    { "Broadcast/Off/mono/67", 0xbffbd46d9e2735bcull },
    { "Broadcast/Off/stereo/512", 0x4e8b208e716ecdc8ull },
    { "Broadcast/Off/stereo/67", 0x0ca82945347476ffull },
    { "Broadcast/2x/mono/512", 0x563665e7fe23f24cull },
    { "Broadcast/2x/mono/67", 0x0c6ca64de1cf1d94ull },
    { "Broadcast/2x/stereo/512", 0x512316c9d738dceaull },
    { "Broadcast/2x/stereo/67", 0x361a4a220c0f01d3ull },
    { "Broadcast/4x/mono/512", 0x84b7cac12f8faefbull },
    { "Broadcast/4x/mono/67", 0xdbecc8dd12170887ull },
    { "Broadcast/4x/stereo/512", 0x53be8c5b940c1fb6ull },
    { "Broadcast/4x/stereo/67", 0xbb1bdb48e0331b62ull },
    { "Drum Cohesion/Off/mono/512", 0x6af06d7cc44f3aa1ull },
    { "Drum Cohesion/Off/mono/67", 0x4a9e91af153f5d31ull },
    { "Drum Cohesion/Off/stereo/512", 0xabb003bfd17242e0ull },
    { "Drum Cohesion/Off/stereo/67", 0x4902c33ef9dec288ull },
    { "Drum Cohesion/2x/mono/512", 0xcf27590d046616a3ull },
    { "Drum Cohesion/2x/mono/67", 0x2057bb2fb454334full },
    { "Drum Cohesion/2x/stereo/512", 0xc49a2ba62d66e891ull },
    { "Drum Cohesion/2x/stereo/67", 0xb36bae507b445720ull },
    { "Drum Cohesion/4x/mono/512", 0x6c9c860636853cd0ull },
    { "Drum Cohesion/4x/mono/67", 0x46ad40e5eb75584bull },
    { "Drum Cohesion/4x/stereo/512", 0xccc9ee301e555ff7ull },
    { "Drum Cohesion/4x/stereo/67", 0x03d03bbb79033e94ull },
    { "Percussion Smooth/Off/mono/512", 0x74267c9b127506c2ull },
    { "Percussion Smooth/Off/mono/67", 0x67ac67bd236c9928ull },
    { "Percussion Smooth/Off/stereo/512", 0x56befd9cdad36680ull },
    { "Percussion Smooth/Off/stereo/67", 0x6016b5530656d7e5ull },
    { "Percussion Smooth/2x/mono/512", 0x18fec1e80866741bull },
    { "Percussion Smooth/2x/mono/67", 0x1f62a012a0ac52b8ull },
    { "Percussion Smooth/2x/stereo/512", 0x8a568242f3793d83ull },
    { "Percussion Smooth/2x/stereo/67", 0xf785d40d32f8d1aeull },
    { "Percussion Smooth/4x/mono/512", 0xd0c4c134e3cb55eaull },
    { "Percussion Smooth/4x/mono/67", 0xe2db33a8c7f12103ull },
    { "Percussion Smooth/4x/stereo/512", 0xf049a2a5bd22556eull },
    { "Percussion Smooth/4x/stereo/67", 0xf40d9c40bf3d7085ull },
    { "Bass Foundation/Off/mono/512", 0x2f7b0b19533945c1ull },
    { "Bass Foundation/Off/mono/67", 0x3e3c6f28675afe4aull },
    { "Bass Foundation/Off/stereo/512", 0xfcb5f68fd08dba25ull },
    { "Bass Foundation/Off/stereo/67", 0xb63dccc4d3437cbaull },
    { "Bass Foundation/2x/mono/512", 0x81d763cc4740d520ull },
    { "Bass Foundation/2x/mono/67", 0xbe005e7b8037a7adull },
    { "Bass Foundation/2x/stereo/512", 0xdd0e146aa9d13526ull },
    { "Bass Foundation/2x/stereo/67", 0xd71e38d932a1c49bull },
    { "Bass Foundation/4x/mono/512", 0xb123f89d11bc1d5bull },
    { "Bass Foundation/4x/mono/67", 0x5f96ce3139bed143ull },
    { "Bass Foundation/4x/stereo/512", 0xe488d294e98ac618ull },
    { "Bass Foundation/4x/stereo/67", 0xa4411c6aef3252c4ull },
    { "Acoustic Touch/Off/mono/512", 0xa401ee0a3a1450b2ull },
    { "Acoustic Touch/Off/mono/67", 0x5323f578b93d240aull },
    { "Acoustic Touch/Off/stereo/512", 0x60caeef0da2bdc03ull },
    { "Acoustic Touch/Off/stereo/67", 0xf6f1649ca45c0002ull },
    { "Acoustic Touch/2x/mono/512", 0x5407bb49dd9f21ffull },
    { "Acoustic Touch/2x/mono/67", 0xc0b1431aa70a22a3ull },
    { "Acoustic Touch/2x/stereo/512", 0x4725e9173483bc1full },
    { "Acoustic Touch/2x/stereo/67", 0xcfa148952fa74dfeull },
    { "Acoustic Touch/4x/mono/512", 0x3a5ce35def1e25e5ull },
    { "Acoustic Touch/4x/mono/67", 0xfa8ec03305aa42e1ull },
    { "Acoustic Touch/4x/stereo/512", 0xcff9c1a4b062bbb9ull },
    { "Acoustic Touch/4x/stereo/67", 0x86f0e6de6f2efb79ull },
    { "Guitar Tone/Off/mono/512", 0xc9c525ea07f7efa1ull },
    { "Guitar Tone/Off/mono/67", 0xf4990959641bdc7eull },
    { "Guitar Tone/Off/stereo/512", 0x8491473c49d1603aull },
    { "Guitar Tone/Off/stereo/67", 0xc13e0746869d0476ull },
    { "Guitar Tone/2x/mono/512", 0x43877381d73df625ull },
    { "Guitar Tone/2x/mono/67", 0xe27e3b61e8f041c1ull },
    { "Guitar Tone/2x/stereo/512", 0xb87ff6f5fa0b6a1eull },
    { "Guitar Tone/2x/stereo/67", 0x841aa7eb552e1217ull },
    { "Guitar Tone/4x/mono/512", 0x3d93731c6101dd09ull },
    { "Guitar Tone/4x/mono/67", 0x112e1b348f66c741ull },
    { "Guitar Tone/4x/stereo/512", 0x1c9daf3a59469ac3ull },
    { "Guitar Tone/4x/stereo/67", 0x7791a52f11779d13ull },
    { "Piano Warmth/Off/mono/512", 0x85187bea3e143978ull },
    { "Piano Warmth/Off/mono/67", 0x5f0f3b8be69ffc39ull },
    { "Piano Warmth/Off/stereo/512", 0x84b42d965d62e01full },
    { "Piano Warmth/Off/stereo/67", 0x594bdb9ee43cf5f7ull },
    { "Piano Warmth/2x/mono/512", 0x5fd840a8e1dbd300ull },
    { "Piano Warmth/2x/mono/67", 0x14a26fe9e8d7c572ull },
    { "Piano Warmth/2x/stereo/512", 0xc996272f82b55d4eull },
    { "Piano Warmth/2x/stereo/67", 0xa4b6b4e61080c9d4ull },
    { "Piano Warmth/4x/mono/512", 0x2c908613d5813959ull },
    { "Piano Warmth/4x/mono/67", 0xd95f248797019defull },
    { "Piano Warmth/4x/stereo/512", 0xed451f00c2d08f4aull },
    { "Piano Warmth/4x/stereo/67", 0xdef9fd9fa0d97c09ull },
    { "String Ensemble/Off/mono/512", 0x0e36f2a52ae89feaull },
    { "String Ensemble/Off/mono/67", 0xc6bec2048c923060ull },
    { "String Ensemble/Off/stereo/512", 0x6efb52a9a5043018ull },
    { "String Ensemble/Off/stereo/67", 0x7801e0cb3eec14c4ull },
    { "String Ensemble/2x/mono/512", 0x2e44d7511c6b9b30ull },
    { "String Ensemble/2x/mono/67", 0x067aaa0ff9890f6aull },
    { "String Ensemble/2x/stereo/512", 0xb07907c9e923ba25ull },
    { "String Ensemble/2x/stereo/67", 0x6696ab81d9e9bf2bull },
    { "String Ensemble/4x/mono/512", 0x28f71d3f960e387aull },
    { "String Ensemble/4x/mono/67", 0x9c960cd3d3fbaf0dull },
    { "String Ensemble/4x/stereo/512", 0x32f30fc3a3976690ull },
    { "String Ensemble/4x/stereo/67", 0x724ddbc43f0504d0ull },
    { "Pad Texture/Off/mono/512", 0x054d80b00ae2ae25ull },
    { "Pad Texture/Off/mono/67", 0x00687c491829970aull },
    { "Pad Texture/Off/stereo/512", 0x685046ab7d4da32bull },
    { "Pad Texture/Off/stereo/67", 0x7d2dc495a78092c2ull },
    { "Pad Texture/2x/mono/512", 0xe47c6fe08cb964b0ull },
    { "Pad Texture/2x/mono/67", 0xeb0f47ad7af2ab75ull },
    { "Pad Texture/2x/stereo/512", 0x78148ad4c2b57252ull },
    { "Pad Texture/2x/stereo/67", 0x020ba48e4da1514eull },
    { "Pad Texture/4x/mono/512", 0xcb722af58a75435aull },
    { "Pad Texture/4x/mono/67", 0x8d5df3b6b6ddce6dull },
    { "Pad Texture/4x/stereo/512", 0xf203ce246e2027cfull },
    { "Pad Texture/4x/stereo/67", 0x4a38b5ece3ab0931ull },
    { "Mix Glue/Off/mono/512", 0x7b37a87e8a03e59eull },
    { "Mix Glue/Off/mono/67", 0xf3c28de6ae057a8dull },
    { "Mix Glue/Off/stereo/512", 0x3d36be1bf97f648eull },
    { "Mix Glue/Off/stereo/67", 0xd15aff11f730b773ull },
    { "Mix Glue/2x/mono/512", 0x20f59ce9af9bb6f7ull },
    { "Mix Glue/2x/mono/67", 0x613721421351cf8eull },
    { "Mix Glue/2x/stereo/512", 0x15fc1188d93038a7ull },
    { "Mix Glue/2x/stereo/67", 0xf2f3ea62ecd31667ull },
    { "Mix Glue/4x/mono/512", 0xe6e13ed167e899a8ull },
    { "Mix Glue/4x/mono/67", 0xb55ec5a089725ba0ull },
    { "Mix Glue/4x/stereo/512", 0xbab552f63372d2cdull },
    { "Mix Glue/4x/stereo/67", 0x791452e6d6871323ull },
    { "Master Polish/Off/mono/512", 0x7776cad1f77200e4ull },
    { "Master Polish/Off/mono/67", 0x00ef939aedc7e638ull },
    { "Master Polish/Off/stereo/512", 0xadcf6b915904e510ull },
    { "Master Polish/Off/stereo/67", 0x2d80e0e0d703e226ull },
    { "Master Polish/2x/mono/512", 0x8f2be9efbfd0bbb6ull },
    { "Master Polish/2x/mono/67", 0xf378693348819d19ull },
    { "Master Polish/2x/stereo/512", 0xfe0fc4571bda2450ull },
    { "Master Polish/2x/stereo/67", 0x379c810d94e5139full },
    { "Master Polish/4x/mono/512", 0x2744e3147dd9ef7cull },
    { "Master Polish/4x/mono/67", 0xa0f2b4da0b0245f9ull },
    { "Master Polish/4x/stereo/512", 0xe961fb5c6b4f0918ull },
    { "Master Polish/4x/stereo/67", 0x7edadafb5c3316edull },
    { "Tape Console/Off/mono/512", 0xc7b81d0b8270e0e7ull },
    { "Tape Console/Off/mono/67", 0xbff0535ae14b9798ull },
    { "Tape Console/Off/stereo/512", 0x9ebd49063e766990ull },
    { "Tape Console/Off/stereo/67", 0x8277a76ac8b8b2d3ull },
    { "Tape Console/2x/mono/512", 0xf2cb7ab03f184219ull },
    { "Tape Console/2x/mono/67", 0x8054ccb19986bc96ull },
    { "Tape Console/2x/stereo/512", 0xe60c855e11f19c54ull },
    { "Tape Console/2x/stereo/67", 0x20ce68e83b0405a3ull },
    { "Tape Console/4x/mono/512", 0x30c613b173adab15ull },
    { "Tape Console/4x/mono/67", 0x08cb860ff3b75dd3ull },
    { "Tape Console/4x/stereo/512", 0x65fad244634ee705ull },
    { "Tape Console/4x/stereo/67", 0xd048688aa8a1fc0dull },
    { "Stereo Tightener/Off/mono/512", 0x234d5593c4a97a82ull },
    { "Stereo Tightener/Off/mono/67", 0x641e5512acba70e8ull },
    { "Stereo Tightener/Off/stereo/512", 0x4f564ee4e31e1e1bull },
    { "Stereo Tightener/Off/stereo/67", 0x5a2fff2660eb3811ull },
    { "Stereo Tightener/2x/mono/512", 0x8a3bb88ed407a259ull },
    { "Stereo Tightener/2x/mono/67", 0xc71e504ebaad2736ull },
    { "Stereo Tightener/2x/stereo/512", 0x50832874ad272ba5ull },
    { "Stereo Tightener/2x/stereo/67", 0x71374c05a21feeafull },
    { "Stereo Tightener/4x/mono/512", 0x083cc5a3611120eaull },
    { "Stereo Tightener/4x/mono/67", 0xc39ebfe52a9cad0dull },
    { "Stereo Tightener/4x/stereo/512", 0xe806184df1adf7d1ull },
    { "Stereo Tightener/4x/stereo/67", 0x0c0864bd44e50107ull },
};

// Parameterised by an index into factoryPresets, not by the preset itself, so presetTestName can
// look the name up.
class OutputFingerprint : public ::testing::TestWithParam<size_t>
{
};

// Test names are preset names with spaces removed, e.g. "Mix Glue" becomes "MixGlue". They must
// stay unique and valid as test identifiers.
std::string presetTestName (const ::testing::TestParamInfo<size_t>& param)
{
    return juce::String (factoryPresets[param.param].name).removeCharacters (" ").toStdString();
}
}

// All twelve setups run even after a mismatch, so the printed table always covers the whole
// preset.
TEST_P (OutputFingerprint, MatchesTheRecordedRender)
{
    // Checked before rendering anything, so a skipped run costs no processing.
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
                // A key missing from the table counts as a mismatch, so a new or renamed preset
                // fails and prints the rows to add.
                const auto found = expectedFingerprints.find (renderCase.key());

                if (found == expectedFingerprints.end() || found->second != actual)
                    ++mismatches;

                // Padding to 16 hex digits keeps leading zeros, so rows such as 0x054d... come out
                // in the same form as the table.
                table << "    { \"" << renderCase.key() << "\", 0x"
                      << juce::String::toHexString ((juce::int64) actual).paddedLeft ('0', 16) << "ull },\n";
            }

    // One failure per preset. The message lists every row, matching ones included, so the preset's
    // block in the table can be replaced whole.
    EXPECT_EQ (mismatches, 0) << "rendered fingerprints of " << preset.name << ":\n" << table;
}

// Indices 0 to size - 1, one test per factory preset; adding a preset adds a test automatically.
INSTANTIATE_TEST_SUITE_P (FactoryPresets, OutputFingerprint, ::testing::Range<size_t> (0, factoryPresets.size()), presetTestName);
