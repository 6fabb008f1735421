#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "PresetManager.h"

#include <array>
#include <atomic>
#include <memory>

// One-pole parameter smoother; one step moves current toward target by (1 - coeff).
struct OnePoleSmoother
{
    float current = 0.0f;
    float target = 0.0f;
    float coeff = 0.0f;
};

class NorvaneProcessor : public juce::AudioProcessor
{
public:
    NorvaneProcessor();
    ~NorvaneProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    using AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    juce::AudioProcessorValueTreeState apvts;
    PresetManager presetManager;

    OnePoleSmoother inputGainSmoother;
    OnePoleSmoother outputGainSmoother;
    OnePoleSmoother mixSmoother;
    OnePoleSmoother warmthSmoother;

    std::atomic<float>* inputGainParam = nullptr;
    std::atomic<float>* outputGainParam = nullptr;
    std::atomic<float>* mixParam = nullptr;
    std::atomic<float>* warmthParam = nullptr;
    std::atomic<float>* characterParam = nullptr;
    std::atomic<float>* transientSoftnessParam = nullptr;
    std::atomic<float>* attackSmoothParam = nullptr;
    std::atomic<float>* spectralTiltParam = nullptr;
    std::atomic<float>* presenceParam = nullptr;
    std::atomic<float>* cohesionParam = nullptr;
    std::atomic<float>* stereoFocusParam = nullptr;
    std::atomic<float>* oversamplingParam = nullptr;

    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler2x;
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler4x;

    std::atomic<int> oversamplingMode { 0 };
    double preparedSampleRate = 44100.0;
    int preparedBlockSize = 512;

    std::atomic<bool> autoGainEnabled { false };

    std::array<float, 2> dcBlockerLastOut {};
    std::array<float, 2> dcBlockerLastIn {};

    juce::AudioBuffer<float> dryBuffer;
    juce::AudioBuffer<float> dryDelayBuffer;
    int dryDelayWritePos = 0;
    int dryDelaySamples = 0;

private:
    static std::unique_ptr<juce::dsp::Oversampling<float>> makeOversampler (int numChannels, size_t stages, int blockSize);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NorvaneProcessor)
};
