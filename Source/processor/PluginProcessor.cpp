#include "PluginProcessor.h"
#include "editor/PluginEditor.h"
#include "presets/HostPrograms.h"
#include "presets/PresetFolder.h"
#include "settings/ProcessorState.h"


namespace
{
    std::atomic<float>* rawParameter (juce::AudioProcessorValueTreeState& state, const juce::String& id)
    {
        auto* value = state.getRawParameterValue (id);
        jassert (value != nullptr);
        return value;
    }
}

NorvaneProcessor::NorvaneProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, ParameterLayout::Tree::type, ParameterLayout::createParameterLayout())
{
    namespace IDs = ParameterLayout::IDs;
    inputGainParam = rawParameter (apvts, IDs::inputGain);
    outputGainParam = rawParameter (apvts, IDs::outputGain);
    mixParam = rawParameter (apvts, IDs::mix);
    warmthParam = rawParameter (apvts, IDs::warmth);
    characterParam = rawParameter (apvts, IDs::character);
    transientSoftnessParam = rawParameter (apvts, IDs::transientSoftness);
    attackSmoothParam = rawParameter (apvts, IDs::attackSmooth);
    spectralTiltParam = rawParameter (apvts, IDs::spectralTilt);
    presenceParam = rawParameter (apvts, IDs::presence);
    cohesionParam = rawParameter (apvts, IDs::cohesion);
    stereoFocusParam = rawParameter (apvts, IDs::stereoFocus);
    oversamplingParam = rawParameter (apvts, IDs::oversampling);

    writeMissingFactoryPresets();
    session.presetExists = [] (const juce::String& name)
    { return findFactoryPreset (name) != nullptr || userPresetFile (presetFolder(), name).existsAsFile(); };

    if (wrapperType == wrapperType_Standalone)
        standaloneDeviceKeeper = std::make_unique<StandaloneDeviceKeeper> (shared.audioDeviceLost);
}

NorvaneProcessor::~NorvaneProcessor() = default;

const juce::String NorvaneProcessor::getName() const { return "Norvane"; }
double NorvaneProcessor::getTailLengthSeconds() const { return 0.0; }
bool NorvaneProcessor::acceptsMidi() const { return false; }
bool NorvaneProcessor::producesMidi() const { return false; }
bool NorvaneProcessor::isMidiEffect() const { return false; }
bool NorvaneProcessor::hasEditor() const { return true; }
// The host's program list is the factory presets and the settings as they are.
int NorvaneProcessor::getNumPrograms() { return numPrograms(); }
int NorvaneProcessor::getCurrentProgram() { return currentProgramIndex (sessionState.preset()); }

// The host sees the program's values at once (a VST3 host through the echo), and the edit
// session gets the change as one step when the message thread next looks.
void NorvaneProcessor::setCurrentProgram (int index)
{
    const auto program = programAt (index);

    if (! program.has_value())
        return;

    auto before = captureMoment (apvts, sessionState);
    const auto settings = presetKeepingQuality (program->settings, before.parameters);
    vst3HostEcho.applyAndEcho (getParameters(), [&] { sessionState.loadPreset (program->preset, settings); });
    fromHostThreads.handOverChange (std::move (before), captureMoment (apvts, sessionState));
}

const juce::String NorvaneProcessor::getProgramName (int index) { return programName (index); }
void NorvaneProcessor::changeProgramName (int, const juce::String&) {}
void NorvaneProcessor::setIComponentHandler (Steinberg::FUnknown* handler) { vst3HostEcho.useComponentHandler (handler); }
// Without audio the meters would hold the last block's levels; they show silence instead.
void NorvaneProcessor::releaseResources()
{
    shared.audioRunning.store (false, std::memory_order_relaxed);
    publishSilence (engine.meterValues);
}

juce::AudioProcessorEditor* NorvaneProcessor::createEditor()
{
    return new NorvaneEditor (*this);
}

bool NorvaneProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != layouts.getMainInputChannelSet())
        return false;

    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}

// Everything any mode needs is made here, so that a change of mode on the audio thread
// only switches.
void NorvaneProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const auto preparedControls = controls();
    prepare (engine, sampleRate, maximumExpectedSamplesPerBlock, getTotalNumInputChannels(), preparedControls);
    publishPlaybackLatency (preparedControls);
    latencyReport.tellNow (::latencySamples (engine));
    shared.audioRunning.store (true, std::memory_order_relaxed);
}

ChainControls NorvaneProcessor::controls() const noexcept
{
    const auto load = [] (const std::atomic<float>* parameter) { return parameter->load (std::memory_order_relaxed); };
    const auto switches = sessionState.switches();
    return { load (inputGainParam),   load (outputGainParam),        load (mixParam),          load (warmthParam),
             load (characterParam),   load (transientSoftnessParam), load (attackSmoothParam), load (spectralTiltParam),
             load (presenceParam),    load (cohesionParam),          load (stereoFocusParam),  (int) load (oversamplingParam),
             switches.gainMatch,
             switches.renderOversampling,
             isNonRealtime(),
             shared.listeningToDelta.load (std::memory_order_relaxed),
             switches.cleanSaturation };
}

void NorvaneProcessor::publishPlaybackLatency (const ChainControls& blockControls) noexcept
{
    shared.playbackLatencySamples.store (latencyOfMode (engine, blockControls.oversampling, blockControls.cleanSaturation),
                                         std::memory_order_relaxed);
}

void NorvaneProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    shared.bypassedByHost.store (false, std::memory_order_relaxed);
    process (buffer, bypassParameter->get());
}

// A plug-in with latency must keep a bypassed track in time: the bypass gives the input
// delayed by the reported latency, through a short fade.
void NorvaneProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    shared.bypassedByHost.store (true, std::memory_order_relaxed);
    process (buffer, true);
}

juce::AudioProcessorParameter* NorvaneProcessor::getBypassParameter() const
{
    return wrapperType == wrapperType_LV2 ? nullptr : bypassParameter.get();
}

// A change of the oversampling choices, or the host starting or ending an offline render,
// switches the engine on the audio thread; the host learns a new latency from the message
// thread.
void NorvaneProcessor::process (juce::AudioBuffer<float>& buffer, bool bypassed)
{
    if (standaloneDeviceKeeper != nullptr)
        standaloneDeviceKeeper->countBlock();

    if (buffer.getNumChannels() < 1 || buffer.getNumSamples() == 0)
        return;

    const auto latencyBefore = ::latencySamples (engine);
    const auto blockControls = controls();
    ::process (engine, buffer, blockControls, bypassed, stateRestored.exchange (false, std::memory_order_relaxed));
    publishPlaybackLatency (blockControls);

    if (const auto latency = ::latencySamples (engine); latency != latencyBefore)
        latencyReport.post (latency);
}

void NorvaneProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    writeState (captureSettings (apvts), bypassParameter->get(), sessionState.get(), destData);
}

void NorvaneProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto restored = readState (data, sizeInBytes, apvts, sessionState.get());

    if (! restored.has_value())
        return;

    if (restored->parameters.has_value())
        applySettings (apvts, *restored->parameters, Touch::restore);

    sessionState.restore (restored->session);
    fromHostThreads.handOverRestore();
    tellRestoredLatency();

    if (bypassParameter->get() != restored->bypassed)
        bypassParameter->setValueNotifyingHost (restored->bypassed ? 1.0f : 0.0f);
    stateRestored.store (true, std::memory_order_relaxed);
}

// The host learns the restored modes' latency now, before the block that switches to them:
// hosts that read the latency after each block would otherwise see the old one first.
void NorvaneProcessor::tellRestoredLatency()
{
    const auto restoredControls = controls();
    if (const auto latency = latencyToReport (engine, restoredControls.oversampling, reportedMode (restoredControls), restoredControls.cleanSaturation);
        latency > 0)
        latencyReport.tellNow (latency);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new NorvaneProcessor();
}
