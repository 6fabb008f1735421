#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

// Deterministic stand-in for program material: pink noise under a drum-like click train
// (a pitched kick on the beat, a noisy snare on the off-beat), normalised to a chosen RMS.
// Only plain float and integer arithmetic goes into the samples, so every machine and every
// build produces the same bits; tests hash outputs rendered from it and benchmarks feed it to
// several plug-ins alike.
namespace BeatMaterial
{
    class NoiseSource
    {
    public:
        explicit NoiseSource (std::uint32_t seed) : state (seed != 0 ? seed : 1u) {}

        // White noise, uniform in [-1, 1).
        float next() noexcept
        {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            return (float) (state >> 8) * (2.0f / 16777216.0f) - 1.0f;
        }

    private:
        std::uint32_t state;
    };

    // Paul Kellet's economy pink filter: -3 dB per octave within about 0.5 dB.
    class PinkFilter
    {
    public:
        float process (float white) noexcept
        {
            b0 = 0.99765f * b0 + white * 0.0990460f;
            b1 = 0.96300f * b1 + white * 0.2965164f;
            b2 = 0.57000f * b2 + white * 1.0526913f;
            return b0 + b1 + b2 + white * 0.1848f;
        }

    private:
        float b0 = 0.0f, b1 = 0.0f, b2 = 0.0f;
    };

    // A decaying oscillator struck at each hit: rotation by a fixed angle, so no sine is
    // evaluated per sample.
    struct Drum
    {
        float cosStep = 1.0f, sinStep = 0.0f, decay = 0.0f, noiseShare = 0.0f;
        float re = 0.0f, im = 0.0f, envelope = 0.0f;

        void strike (float level) noexcept
        {
            re = 1.0f;
            im = 0.0f;
            envelope = level;
        }

        float next (float noise) noexcept
        {
            const float tone = im;
            const float nextRe = re * cosStep - im * sinStep;
            im = re * sinStep + im * cosStep;
            re = nextRe;
            const float out = envelope * (tone * (1.0f - noiseShare) + noise * noiseShare);
            envelope *= decay;
            return out;
        }
    };

    // cos and sin of a small angle from their series, so the drum pitch does not depend on
    // the maths library.
    inline Drum makeDrum (double hz, double decaySeconds, float noiseShare, double sampleRate)
    {
        const double w = 2.0 * 3.14159265358979323846 * hz / sampleRate;
        const double w2 = w * w;
        Drum drum;
        drum.cosStep = (float) (1.0 - w2 / 2.0 + w2 * w2 / 24.0 - w2 * w2 * w2 / 720.0);
        drum.sinStep = (float) (w * (1.0 - w2 / 6.0 + w2 * w2 / 120.0 - w2 * w2 * w2 / 5040.0));
        drum.decay = (float) (1.0 - 1.0 / (decaySeconds * sampleRate));
        drum.noiseShare = noiseShare;
        return drum;
    }

    // numChannels (1 or 2) channels of numSamples samples whose RMS over all channels is
    // targetRms (linear; 0.0447 is about -27 dBFS), with a
    // beat of 120 per minute. The two channels share most of the noise and the drums, with
    // the snare a little to the right.
    inline std::vector<std::vector<float>> generate (int numChannels, int numSamples, double sampleRate, double targetRms)
    {
        NoiseSource common (0x9e3779b9u), left (0x85ebca6bu), right (0xc2b2ae35u), snareNoise (0x27d4eb2fu);
        PinkFilter commonPink, leftPink, rightPink;
        auto kick = makeDrum (55.0, 0.12, 0.05f, sampleRate);
        auto snare = makeDrum (190.0, 0.06, 0.7f, sampleRate);
        const auto beat = (long) (sampleRate * 0.5);

        std::vector<std::vector<float>> channels ((size_t) numChannels, std::vector<float> ((size_t) numSamples));
        double sumOfSquares = 0.0;

        for (int i = 0; i < numSamples; ++i)
        {
            if (i % beat == 0)
                kick.strike (4.0f);
            if (i % beat == beat / 2)
                snare.strike (2.5f);

            const float bed = commonPink.process (common.next());
            const float drumL = kick.next (0.0f);
            const float snareSample = snare.next (snareNoise.next());
            const float l = bed + 0.6f * leftPink.process (left.next()) + drumL + 0.8f * snareSample;
            const float r = bed + 0.6f * rightPink.process (right.next()) + drumL + 1.0f * snareSample;

            channels[0][(size_t) i] = numChannels > 1 ? l : 0.5f * (l + r);
            if (numChannels > 1)
                channels[1][(size_t) i] = r;

            for (const auto& channel : channels)
                sumOfSquares += (double) channel[(size_t) i] * channel[(size_t) i];
        }

        const auto count = (double) numSamples * (double) numChannels;
        const auto rms = count > 0.0 ? std::sqrt (sumOfSquares / count) : 0.0;
        const auto scale = rms > 0.0 ? (float) (targetRms / rms) : 0.0f;

        for (auto& channel : channels)
            for (auto& sample : channel)
                sample *= scale;

        return channels;
    }
}
