#include "PluginProcessor.h"
#include "editor/PluginEditor.h"
#include "plugin/ParameterLayout.h"
#include "presets/HostPrograms.h"
#include "presets/PresetFolder.h"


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
int NorvaneProcessor::getCurrentProgram() { return currentProgramIndex (session.currentPreset); }
void NorvaneProcessor::setCurrentProgram (int index)
{
    session.performFromHost ([&] { vst3HostEcho.applyAndEcho (getParameters(), [&] { loadProgram (session.currentPreset, index); }); });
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
    shared.runningOversampling.store (engine.preparedMode, std::memory_order_relaxed);
    publishLatencies (preparedControls);
    latencyReport.tellNow (::latencySamples (engine));
    shared.audioRunning.store (true, std::memory_order_relaxed);
}

ChainControls NorvaneProcessor::controls() const noexcept
{
    const auto load = [] (const std::atomic<float>* parameter) { return parameter->load (std::memory_order_relaxed); };
    return { load (inputGainParam),   load (outputGainParam),        load (mixParam),          load (warmthParam),
             load (characterParam),   load (transientSoftnessParam), load (attackSmoothParam), load (spectralTiltParam),
             load (presenceParam),    load (cohesionParam),          load (stereoFocusParam),  (int) load (oversamplingParam),
             shared.autoGainEnabled.load (std::memory_order_relaxed),
             shared.renderOversampling.load (std::memory_order_relaxed),
             isNonRealtime(),
             shared.listeningToDelta.load (std::memory_order_relaxed),
             shared.cleanSaturation.load (std::memory_order_relaxed) };
}

void NorvaneProcessor::publishLatencies (const ChainControls& blockControls) noexcept
{
    shared.playbackLatencySamples.store (latencyOfMode (engine, blockControls.oversampling, blockControls.cleanSaturation), std::memory_order_relaxed);
    shared.renderLatencySamples.store (latencyOfMode (engine, reportedMode (blockControls), blockControls.cleanSaturation), std::memory_order_relaxed);
}

void NorvaneProcessor::setRenderOversampling (int choice)
{
    session.perform ([&] { shared.renderOversampling.store (juce::jlimit (0, 2, choice), std::memory_order_relaxed); });
}

void NorvaneProcessor::setCleanSaturation (bool clean)
{
    session.perform ([&] { shared.cleanSaturation.store (clean, std::memory_order_relaxed); });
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
// thread, and the editor what the engine now runs.
void NorvaneProcessor::process (juce::AudioBuffer<float>& buffer, bool bypassed)
{
    if (standaloneDeviceKeeper != nullptr)
        standaloneDeviceKeeper->countBlock();

    if (buffer.getNumChannels() < 1 || buffer.getNumSamples() == 0)
        return;

    const auto modeBefore = engine.preparedMode;
    const auto latencyBefore = ::latencySamples (engine);
    const auto blockControls = controls();
    ::process (engine, buffer, blockControls, bypassed, stateRestored.exchange (false, std::memory_order_relaxed));
    publishLatencies (blockControls);

    if (engine.preparedMode != modeBefore)
        shared.runningOversampling.store (engine.preparedMode, std::memory_order_relaxed);

    if (const auto latency = ::latencySamples (engine); latency != latencyBefore)
        latencyReport.post (latency);
}

SessionSettings NorvaneProcessor::sessionSettings() const
{
    return { shared.autoGainEnabled.load (std::memory_order_relaxed), bypassParameter->get(),
             shared.renderOversampling.load (std::memory_order_relaxed), shared.cleanSaturation.load (std::memory_order_relaxed),
             shared.editorZoom.load (std::memory_order_relaxed),
             session.currentPreset.get(), session.activeSlot() == EditSession::Slot::b, session.inactiveSlot() };
}

void NorvaneProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    writeState (apvts, sessionSettings(), destData);
}

void NorvaneProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto restored = readState (data, sizeInBytes, apvts, sessionSettings());

    if (! restored.has_value())
        return;

    shared.autoGainEnabled.store (restored->gainMatch, std::memory_order_relaxed);
    shared.renderOversampling.store (restored->renderOversampling, std::memory_order_relaxed);
    shared.cleanSaturation.store (restored->cleanSaturation, std::memory_order_relaxed);

    // The host learns the restored modes' latency now, before the block that switches to them:
    // hosts that read the latency after each block would otherwise see the old one first.
    const auto restoredControls = controls();
    if (const auto latency = latencyToReport (engine, restoredControls.oversampling, reportedMode (restoredControls), restoredControls.cleanSaturation);
        latency > 0)
        latencyReport.tellNow (latency);

    if (bypassParameter->get() != restored->bypassed)
        bypassParameter->setValueNotifyingHost (restored->bypassed ? 1.0f : 0.0f);
    shared.editorZoom.store (restored->editorZoom, std::memory_order_relaxed);
    session.currentPreset.set (restored->preset);
    session.restore (restored->slotBActive ? EditSession::Slot::b : EditSession::Slot::a, restored->inactiveSlot);
    stateRestored.store (true, std::memory_order_relaxed);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new NorvaneProcessor();
}
