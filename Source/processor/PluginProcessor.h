#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "LatencyReport.h"
#include "SharedWithEditor.h"
#include "engine/SignalChain.h"
#include "hosts/StandaloneDeviceKeeper.h"
#include "hosts/Vst3HostEcho.h"
#include "presets/EditSession.h"
#include "settings/HostHandOver.h"
#include "settings/ParameterLayout.h"
#include "settings/SessionState.h"

#include <memory>

// The host-facing processor, and the one place where threads meet. Each entry point says which
// thread runs it. A host's own threads (a restore, a program from its menu) set the parameters
// and the session state at once and hand the rest to the message thread, where the edit
// session takes it in; nothing of ours waits for another thread.
class NorvaneProcessor : public juce::AudioProcessor,
                         public juce::VST3ClientExtensions
{
public:
    NorvaneProcessor();
    ~NorvaneProcessor() override;

    const juce::String getName() const override;
    // The host's thread, before audio runs.
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    // The audio thread.
    using AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using AudioProcessor::processBlockBypassed;
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    // The message thread.
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    // Any thread.
    int getNumPrograms() override;
    int getCurrentProgram() override;
    // Any thread: the program's settings are set at once and become one undo step.
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    // Any thread: a save reads what is set now, a restore sets it at once.
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // The bypass, named to every wrapper but the LV2's: that one would set it from its host's
    // enable port at every block, undoing the editor's switch. There the host's own bypass calls
    // processBlockBypassed, and the switch is the plug-in's own.
    juce::AudioProcessorParameter* getBypassParameter() const override;

   #if JUCE_MAJOR_VERSION >= 8
    juce::VST3ClientExtensions* getVST3ClientExtensions() override { return this; }
   #endif
    void setIComponentHandler (Steinberg::FUnknown* handler) override;

    juce::AudioProcessorValueTreeState apvts;
    SessionState sessionState { apvts };
    SharedWithEditor shared;

private:
    HostHandOver fromHostThreads;

public:
    // The user's history; message thread only.
    EditSession session { apvts, sessionState, fromHostThreads };

    // The bypass that the editor's switch and, but in the LV2, the host's bypass set.
    juce::AudioParameterBool& bypass() noexcept { return *bypassParameter; }

    // What the meters show, as the last processed block left it.
    const MeterValues& meters() const noexcept { return engine.meterValues; }

private:
    friend struct ProcessorProbe;

    ChainControls controls() const noexcept;
    void publishPlaybackLatency (const ChainControls& blockControls) noexcept;
    void process (juce::AudioBuffer<float>& buffer, bool bypassed);
    void tellRestoredLatency();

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

    // The signal path, which the processor hands the controls and each block.
    SignalChain engine;

    std::unique_ptr<juce::AudioParameterBool> bypassParameter = ParameterLayout::createBypassParameter();
    Vst3HostEcho vst3HostEcho;
    std::unique_ptr<StandaloneDeviceKeeper> standaloneDeviceKeeper;

    // A restored state not yet seen by a block.
    std::atomic<bool> stateRestored { false };

    // Last, so that it stops before anything it reports on goes.
    LatencyReport latencyReport { [this] (int samples)
                                  {
                                      shared.latencySamples.store (samples, std::memory_order_relaxed);
                                      setLatencySamples (samples);
                                  } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NorvaneProcessor)
};
