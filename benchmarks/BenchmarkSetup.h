#pragma once

#include "PluginProcessor.h"
#include "ProgramMaterial.h"

// What every benchmark here processes: the "Default" preset with tilt, presence and stereo focus
// moved away from 0 so all five stages do real work, on stereo program material at about
// -27 dBFS RMS.
namespace BenchmarkSetup
{
    constexpr double programRms = 0.0447; // about -27 dBFS

    struct Settings
    {
        float warmth = 35.0f;
        float character = 0.0f;
        float transientSoftness = 30.0f;
        float attackSmooth = 25.0f;
        float spectralTilt = -10.0f;
        float presence = 2.0f;
        float cohesion = 25.0f;
        float stereoFocus = 10.0f;
    };

    inline void setParameter (NorvaneProcessor& processor, const juce::String& id, float plainValue)
    {
        auto* parameter = processor.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    inline void engageEveryStage (NorvaneProcessor& processor, int oversamplingMode)
    {
        const Settings s;
        setParameter (processor, "warmth", s.warmth);
        setParameter (processor, "character", s.character);
        setParameter (processor, "transientSoftness", s.transientSoftness);
        setParameter (processor, "attackSmooth", s.attackSmooth);
        setParameter (processor, "spectralTilt", s.spectralTilt);
        setParameter (processor, "presence", s.presence);
        setParameter (processor, "cohesion", s.cohesion);
        setParameter (processor, "stereoFocus", s.stereoFocus);
        chooseOversampling (processor, oversamplingMode);
    }

    // A few seconds of stereo material, looped by the benchmarks.
    inline juce::AudioBuffer<float> programMaterial (double sampleRate, double seconds = 4.0)
    {
        const auto length = (int) (sampleRate * seconds);
        const auto channels = ProgramMaterial::generate (2, length, sampleRate, programRms);
        juce::AudioBuffer<float> buffer (2, length);

        for (int c = 0; c < 2; ++c)
            buffer.copyFrom (c, 0, channels[(size_t) c].data(), length);

        return buffer;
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
