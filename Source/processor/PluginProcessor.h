#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include "presets/EditSession.h"
#include "engine/LatencyReport.h"
#include "engine/SignalChain.h"
#include "plugin/ParameterLayout.h"
#include "plugin/ProcessorState.h"
#include "plugin/SharedWithEditor.h"
#include "plugin/StandaloneDeviceKeeper.h"
#include "plugin/Vst3HostEcho.h"

#include <array>
#include <atomic>
#include <memory>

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

    // The bypass, named to every wrapper but the LV2's: that one would set it from its host's
    // enable port at every block, undoing the editor's switch. There the host's own bypass calls
    // processBlockBypassed, and the switch is the plug-in's own.
    juce::AudioProcessorParameter* getBypassParameter() const override;

   #if JUCE_MAJOR_VERSION >= 8
    juce::VST3ClientExtensions* getVST3ClientExtensions() override { return this; }
   #endif
    void setIComponentHandler (Steinberg::FUnknown* handler) override;

    juce::AudioProcessorValueTreeState apvts;
    SharedWithEditor shared;
    EditSession session { apvts, shared.autoGainEnabled, shared.renderOversampling, shared.cleanSaturation };

    // Chooses the render quality (0 same as playback, 1 2x, 2 4x) as one undo step; message thread.
    void setRenderOversampling (int choice);
    // Chooses the warmth stage's saturation, clean or classic, as one undo step; message thread.
    void setCleanSaturation (bool clean);

    // The signal path, which the processor hands the controls and each block.
    SignalChain engine;

    // The bypass that the editor's switch and, but in the LV2, the host's bypass set.
    juce::AudioParameterBool& bypass() noexcept { return *bypassParameter; }

    // What the meters show, as the last processed block left it.
    const MeterValues& meters() const noexcept { return engine.meterValues; }

private:
    ChainControls controls() const noexcept;
    void publishLatencies (const ChainControls& blockControls) noexcept;
    void process (juce::AudioBuffer<float>& buffer, bool bypassed);
    SessionSettings sessionSettings() const;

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
