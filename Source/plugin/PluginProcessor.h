/*
 * Declares the plug-in's audio processor: the parameter tree, edit session and editor-shared
 * settings are public, while the smoothers, cached parameter pointers, processing stages,
 * resamplers, dry path, bypass fade and meters are private. prepareToPlay builds everything every
 * oversampling mode needs. startMode then resets them for one mode without allocating, so process
 * can switch modes on the audio thread. process splits each block into pieces no longer than
 * preparedBlockSize and hands each piece to processChunk, which runs the whole chain in place.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "presets/EditSession.h"
#include "dsp/CohesionEngine.h"
#include "dsp/DcBlocker.h"
#include "dsp/SpectralTilt.h"
#include "dsp/StereoFocus.h"
#include "dsp/TransientSoftener.h"
#include "dsp/WarmthCompressor.h"
#include "engine/BypassFade.h"
#include "engine/DryPath.h"
#include "engine/GainMatching.h"
#include "engine/HalfBandOversampler.h"
#include "engine/LatencyReport.h"
#include "engine/Metering.h"
#include "engine/OnePoleSmoother.h"
#include "SharedWithEditor.h"
#include "StandaloneDeviceKeeper.h"
#include "Vst3HostEcho.h"

#include <array>
#include <atomic>
#include <memory>

// Also a VST3 client extension, so the host's component handler reaches vst3HostEcho, which wraps
// program changes.
class NorvaneProcessor : public juce::AudioProcessor,
                         public juce::VST3ClientExtensions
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

   #if JUCE_MAJOR_VERSION >= 8
    juce::VST3ClientExtensions* getVST3ClientExtensions() override { return this; }
   #endif
    void setIComponentHandler (Steinberg::FUnknown* handler) override;

    // Must stay declared before session, which is constructed from it.
    juce::AudioProcessorValueTreeState apvts;
    EditSession session { apvts };

    // Read and written from both threads through relaxed atomic loads and stores, such as the
    // oversampling mode, gain matching and editor zoom.
    SharedWithEditor shared;

    // What the meters show, as the last processed block left it.
    const MeterValues& meters() const noexcept { return meterValues; }

private:
    friend struct ProcessorProbe; // the tests' view of the engine's inside

    // Mode 2 gives the 4x resampler, mode 1 the 2x one, and any other mode null, which means
    // processing at the host rate.
    HalfBandOversampler* oversamplerFor (int mode) const;
    // Resampler latency plus the lookahead scaled back to host samples, rounded once for the sum
    // rather than per term.
    int wetPathLatency (int mode, double sampleRate) const;
    void prepareStages (double moduleRate);
    // Clamps the mode to 0 to 2 before using it as an index into modeLatency.
    void startMode (int mode) noexcept;
    void followOversamplingChoice() noexcept;
    void takeRestoredSettingsAtOnce (bool firstBlock) noexcept;

    void process (juce::AudioBuffer<float>& buffer, bool bypassed);
    // numSamples is never more than preparedBlockSize, which is the size the dry path, bypass fade
    // and resamplers were prepared for.
    void processChunk (float* const* channels, int numChannels, int startSample, int numSamples, bool firstOfPreparation, bool bypassed);
    void updateStageControls();
    void startStageControlsAtTargets() noexcept;
    void runStages (float* left, float* right, int numChannels, int numSamples);
    void runStagesOversampled (HalfBandOversampler& oversampler, float* const* host, int numChannels, int numSamples);
    void clearNonFiniteState() noexcept;

    // startMode sets their coefficients: 50 ms for the gains and mix, 100 ms for warmth. A rate of
    // zero gives a coefficient of 0, so each jumps to its target.
    OnePoleSmoother inputGainSmoother;
    OnePoleSmoother outputGainSmoother;
    OnePoleSmoother mixSmoother;
    OnePoleSmoother warmthSmoother;

    // Filled once in the constructor from apvts and then read with relaxed loads on every block.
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

    // Null until prepareToPlay, which makes both for the input channel count.
    std::unique_ptr<HalfBandOversampler> oversampler2x;
    std::unique_ptr<HalfBandOversampler> oversampler4x;

    // Kept as the host gave it, even when unusable; the stages use usableRate of it, but the
    // smoothers use it directly.
    double preparedSampleRate = 44100.0;
    // Falls back to 512 when the host reports no positive block size; it also sets the piece
    // length in process.
    int preparedBlockSize = 512;

    Vst3HostEcho vst3HostEcho;
    std::unique_ptr<StandaloneDeviceKeeper> standaloneDeviceKeeper;

    GainMatching gainMatching;
    DcBlocker dcBlocker;
    DryPath dryPath;
    BypassFade bypassFade;
    LevelMeter inputMeter;
    LevelMeter outputMeter;
    MeterValues meterValues;

    // The mode the stages, latency and dry delay are prepared for, and each mode's latency.
    int preparedMode = 0;
    // Indexed by mode 0 to 2 and filled for all three in prepareToPlay; the largest entry sizes
    // the dry ring and the bypass fade.
    std::array<int, 3> modeLatency {};

    // A restored state not yet seen by a block, and whether no block has run since preparation.
    std::atomic<bool> stateRestored { false };
    // Cleared by the first block after each prepareToPlay; that block snaps the stage controls and
    // the bypass fade to their targets.
    bool awaitingFirstBlock = true;

    // Last, so that it stops before anything it reports on goes.
    LatencyReport latencyReport { [this] (int samples) { setLatencySamples (samples); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NorvaneProcessor)
};

// Chooses the oversampling mode (0 Off, 1 2x, 2 4x) as a restored state does: the parameter
// and the mode the engine is prepared and processes with, so no block has to switch.
void chooseOversampling (NorvaneProcessor& processor, int mode);
