#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "PresetManager.h"
#include "dsp/CohesionEngine.h"
#include "dsp/SpectralTilt.h"
#include "dsp/StereoFocus.h"
#include "dsp/TransientSoftener.h"
#include "dsp/WarmthCompressor.h"
#include "engine/BypassFade.h"
#include "engine/DryRoundTrip.h"
#include "engine/LatencyReport.h"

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
    using AudioProcessor::processBlockBypassed;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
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

    WarmthCompressor warmthCompressor;
    TransientSoftener transientSoftener;
    SpectralTilt spectralTiltStage;
    CohesionEngine cohesionEngine;
    StereoFocus stereoFocusStage;

    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler2x;
    std::unique_ptr<juce::dsp::Oversampling<float>> oversampler4x;

    std::atomic<int> oversamplingMode { 0 };
    double preparedSampleRate = 44100.0;
    int preparedBlockSize = 512;

    std::atomic<bool> autoGainEnabled { false };

    // Gain matching: 4-second rings of squared channel-mean samples with running sums.
    // The sums and the gain are kept in double precision: float sums keep the rounding
    // residue of a loud passage for good, and a float one-pole this slow stalls short of
    // its target.
    std::vector<float> autoGainInputPowers;
    std::vector<float> autoGainOutputPowers;
    size_t autoGainWindowLength = 0;
    size_t autoGainIndex = 0;
    double autoGainInputSum = 0.0;
    double autoGainOutputSum = 0.0;
    double autoGainValue = 1.0;
    double autoGainCoeff = 0.0;

    // The pole keeps the corner it has at 44.1 kHz at every rate.
    float dcBlockerPole = 0.995f;
    std::array<float, 2> dcBlockerLastOut {};
    std::array<float, 2> dcBlockerLastIn {};

    juce::AudioBuffer<float> dryBuffer;
    juce::AudioBuffer<float> dryDelayBuffer;
    int dryDelayWritePos = 0;
    int dryDelaySamples = 0;
    DryRoundTrip dryRoundTrip;

    BypassFade bypassFade;

    // Gain matching on one block: scales the mixed block so its level follows that of the
    // undelayed dry signal in dryBuffer.
    void applyAutoGain (float* const* channels, int numChannels, int numSamples);

private:
    juce::dsp::Oversampling<float>* oversamplerFor (int mode) const;
    int wetPathLatency (int mode, double sampleRate) const;
    int dryDelayFor (int mode) const;
    void prepareStages (double moduleRate);
    void prepareAutoGain (double sampleRate);
    void restartAutoGain() noexcept;
    void startMode (int mode) noexcept;
    void followOversamplingChoice() noexcept;
    void takeRestoredSettingsAtOnce (bool firstBlock) noexcept;

    void process (juce::AudioBuffer<float>& buffer, bool bypassed);
    void processChunk (float* const* channels, int numChannels, int startSample, int numSamples, bool firstOfPreparation, bool bypassed);
    void updateStageControls();
    void startStageControlsAtTargets() noexcept;
    void runStages (float* left, float* right, int numChannels, int numSamples);
    void runStagesOversampled (juce::dsp::Oversampling<float>& oversampler, float* const* channels, int numChannels, int startSample, int numSamples);
    void alignDry (int numChannels, int numSamples);
    void mixWithAlignedDry (float* const* channels, int numChannels, int numSamples);
    void applyDcBlocker (float* const* channels, int numChannels, int numSamples);
    void clearNonFiniteState() noexcept;

    // The mode the stages, latency and dry delay are prepared for, and each mode's latency.
    int preparedMode = 0;
    std::array<int, 3> modeLatency {};

    // A restored state not yet seen by a block, and whether no block has run since preparation.
    std::atomic<bool> stateRestored { false };
    bool awaitingFirstBlock = true;

    // Last, so that it stops before anything it reports on goes.
    LatencyReport latencyReport { [this] (int samples) { setLatencySamples (samples); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NorvaneProcessor)
};

// Chooses the oversampling mode (0 Off, 1 2x, 2 4x) as a restored state does: the parameter
// and the mode the engine is prepared and processes with, so no block has to switch.
void chooseOversampling (NorvaneProcessor& processor, int mode);
