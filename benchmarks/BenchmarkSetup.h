#pragma once

#include "SignalSources.h"
#include "StageSettings.h"

// What every benchmark here processes: the moderate standard stage settings, so all five stages
// do real work, on stereo program material at about -27 dBFS RMS.
namespace BenchmarkSetup
{
    constexpr double programRms = 0.0447; // about -27 dBFS

    inline constexpr auto& settings = TestSupport::StandardStages::moderate;

    // A few seconds of stereo material, looped by the benchmarks.
    inline juce::AudioBuffer<float> programMaterial (double sampleRate, double seconds = 4.0)
    {
        return TestSupport::beatMaterial (2, (int) (sampleRate * seconds), sampleRate, programRms);
    }

    // Hands out consecutive blocks of the material, wrapping at its end.
    class BlockFeeder
    {
    public:
        BlockFeeder (const juce::AudioBuffer<float>& materialIn, int blockSizeIn)
            : material (materialIn), block (materialIn.getNumChannels(), blockSizeIn), blockSize (blockSizeIn)
        {
        }

        juce::AudioBuffer<float>& next()
        {
            if (position + blockSize > material.getNumSamples())
                position = 0;

            for (int c = 0; c < block.getNumChannels(); ++c)
                block.copyFrom (c, 0, material, c, position, blockSize);

            position += blockSize;
            return block;
        }

    private:
        const juce::AudioBuffer<float>& material;
        juce::AudioBuffer<float> block;
        int blockSize;
        int position = 0;
    };
}
