#include "PluginProcessor.h"
#include "editor/PluginEditor.h"
#include "ParameterLayout.h"
#include "presets/HostPrograms.h"
#include "presets/PresetFolder.h"
#include "ProcessorState.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace
{
    std::atomic<float>* rawParameter (juce::AudioProcessorValueTreeState& state, const juce::String& id)
    {
        auto* value = state.getRawParameterValue (id);
        jassert (value != nullptr);
        return value;
    }

    int oversamplingFactor (int mode)
    {
        return mode == 2 ? 4 : (mode == 1 ? 2 : 1);
    }

    // What a host that prepares with no usable rate or block size gets instead: the values a
    // processor starts with. A block size below one could never be served in pieces.
    constexpr double fallbackSampleRate = 44100.0;
    constexpr int fallbackBlockSize = 512;

    std::unique_ptr<HalfBandOversampler> makeOversampler (int numChannels, int stages, int blockSize)
    {
        auto oversampler = std::make_unique<HalfBandOversampler>();
        prepare (*oversampler, numChannels, stages, blockSize);
        return oversampler;
    }

    double usableRate (double sampleRate)
    {
        return sampleRate > 0.0 ? sampleRate : fallbackSampleRate;
    }

    // Clears a stage's running state if it no longer holds numbers; says whether it did.
    template <typename Stage>
    bool clearIfNotFinite (Stage& stage) noexcept
    {
        if (hasFiniteState (stage))
            return false;

        clearState (stage);
        return true;
    }

    // A piece of input that holds non-finite samples ends right after the last of them, so
    // that the states they leave behind are cleared before the clean input that follows:
    // the resampling filters would otherwise smear them to the end of the piece.
    int lengthUpToLastNonFinite (const float* const* channels, int numChannels, int start, int length) noexcept
    {
        for (int i = start + length - 1; i >= start; --i)
            for (int c = 0; c < numChannels; ++c)
                if (! std::isfinite (channels[c][i]))
                    return i - start + 1;

        return length;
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

    if (wrapperType == wrapperType_Standalone)
        standaloneDeviceKeeper = std::make_unique<StandaloneDeviceKeeper>();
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
    vst3HostEcho.applyAndEcho (getParameters(), [&] { loadProgram (session.currentPreset, index); });
}
const juce::String NorvaneProcessor::getProgramName (int index) { return programName (index); }
void NorvaneProcessor::changeProgramName (int, const juce::String&) {}
void NorvaneProcessor::setIComponentHandler (Steinberg::FUnknown* handler) { vst3HostEcho.useComponentHandler (handler); }
// Without audio the meters would hold the last block's levels; they show silence instead.
void NorvaneProcessor::releaseResources()
{
    shared.audioRunning.store (false, std::memory_order_relaxed);
    publishSilence (meterValues);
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

HalfBandOversampler* NorvaneProcessor::oversamplerFor (int mode) const
{
    if (mode == 2)
        return oversampler4x.get();

    return mode == 1 ? oversampler2x.get() : nullptr;
}

// The whole delay of the wet path in host samples: the resampler's latency plus the
// transient softener's lookahead, rounded once to the nearest whole sample.
int NorvaneProcessor::wetPathLatency (int mode, double sampleRate) const
{
    const auto factor = oversamplingFactor (mode);
    const auto lookahead = (double) lookaheadLength (sampleRate * factor) / factor;
    const auto* oversampler = oversamplerFor (mode);
    const auto resampling = oversampler != nullptr ? (double) oversampler->latencySamples : 0.0;
    return juce::roundToInt (resampling + lookahead);
}

void NorvaneProcessor::prepareStages (double moduleRate)
{
    prepare (warmthCompressor, moduleRate);
    prepare (transientSoftener, moduleRate);
    prepare (spectralTiltStage, moduleRate);
    prepare (cohesionEngine, moduleRate);
    prepare (stereoFocusStage, moduleRate);
}

// Everything any mode needs is made here, so that a change of mode on the audio thread
// only switches (startMode).
void NorvaneProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    preparedSampleRate = sampleRate;
    preparedBlockSize = maximumExpectedSamplesPerBlock > 0 ? maximumExpectedSamplesPerBlock : fallbackBlockSize;
    awaitingFirstBlock = true;

    // With no usable rate the smoothers jump (startMode); the filters, envelopes and the
    // delays are prepared for the default rate so that the audio stays defined.
    const auto hostRate = usableRate (sampleRate);
    const auto numChannels = getTotalNumInputChannels();

    oversampler2x = makeOversampler (numChannels, 1, preparedBlockSize);
    oversampler4x = makeOversampler (numChannels, 2, preparedBlockSize);
    reserveLookahead (transientSoftener, hostRate * oversamplingFactor (2));
    prepare (gainMatching, hostRate);

    for (int mode = 0; mode < (int) modeLatency.size(); ++mode)
        modeLatency[(size_t) mode] = wetPathLatency (mode, hostRate);

    // The dry ring serves the longest need of any mode: the whole latency at the host rate, or
    // an oversampled block and its lookahead.
    const auto longestLatency = *std::max_element (modeLatency.begin(), modeLatency.end());
    const auto oversampledBlockSize = preparedBlockSize * oversamplingFactor (2);
    const auto oversampledNeed = oversampledBlockSize + lookaheadLength (hostRate * oversamplingFactor (2));
    prepare (dryPath, numChannels, preparedBlockSize, oversampledBlockSize, juce::jmax (preparedBlockSize + longestLatency, oversampledNeed) + 1);
    prepare (bypassFade, numChannels, preparedBlockSize, longestLatency, hostRate);
    dcBlocker.pole = dcBlockerPole (hostRate);
    clearState (dcBlocker);
    prepare (inputMeter, hostRate);
    prepare (outputMeter, hostRate);

    startMode (shared.oversamplingMode.load (std::memory_order_relaxed));
    latencyReport.tellNow (dryPath.dryDelaySamples);
    shared.audioRunning.store (true, std::memory_order_relaxed);
}

// Starts processing in a mode from rest: smoothers at the present values, stages prepared
// for the mode's rate with cleared states, gain matching restarted, the resamplers and the
// dry delay cleared. Allocates nothing, so that the audio thread can change modes.
void NorvaneProcessor::startMode (int mode) noexcept
{
    preparedMode = juce::jlimit (0, 2, mode);

    const auto rate = (float) preparedSampleRate;
    const auto c50 = rate > 0.0f ? std::exp (-1.0f / (rate * 0.05f)) : 0.0f;
    const auto c100 = rate > 0.0f ? std::exp (-1.0f / (rate * 0.1f)) : 0.0f;

    resetSmoother (inputGainSmoother, c50, inputGainParam->load (std::memory_order_relaxed));
    resetSmoother (outputGainSmoother, c50, outputGainParam->load (std::memory_order_relaxed));
    resetSmoother (mixSmoother, c50, mixParam->load (std::memory_order_relaxed));
    resetSmoother (warmthSmoother, c100, warmthParam->load (std::memory_order_relaxed));

    prepareStages (usableRate (preparedSampleRate) * oversamplingFactor (preparedMode));
    clearState (gainMatching);

    for (auto* oversampler : { oversampler2x.get(), oversampler4x.get() })
        clearState (*oversampler);

    start (dryPath, modeLatency[(size_t) preparedMode]);
    bypassFade.delaySamples = dryPath.dryDelaySamples;
}

// A change of the oversampling choice, or a restored state whose mode differs from the
// prepared one, switches the engine here on the audio thread: the stages, latency and dry
// delay must always belong to the mode being processed. The host learns the new latency
// from the message thread.
void NorvaneProcessor::followOversamplingChoice() noexcept
{
    const auto choice = (int) oversamplingParam->load (std::memory_order_relaxed);

    if (choice != shared.oversamplingMode.load (std::memory_order_relaxed))
        shared.oversamplingMode.store (choice, std::memory_order_relaxed);

    if (shared.oversamplingMode.load (std::memory_order_relaxed) != preparedMode)
    {
        startMode (shared.oversamplingMode.load (std::memory_order_relaxed));
        latencyReport.post (dryPath.dryDelaySamples);
    }
}

// Hosts that prepare a plug-in on creation restore a reopened session afterwards: a state
// restored before the first block is taken at once rather than faded in from the defaults.
// A restore during playback glides like any other change.
void NorvaneProcessor::takeRestoredSettingsAtOnce (bool firstBlock) noexcept
{
    const auto restored = stateRestored.exchange (false, std::memory_order_relaxed);

    if (! (restored && firstBlock))
        return;

    for (auto* smoother : { &inputGainSmoother, &outputGainSmoother, &mixSmoother, &warmthSmoother })
        smoother->current = smoother->target;
}

void NorvaneProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer, false);
}

// A plug-in with latency must keep a bypassed track in time: the host's bypass gives the
// input delayed by the reported latency, through a short fade.
void NorvaneProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    process (buffer, true);
}

void NorvaneProcessor::process (juce::AudioBuffer<float>& buffer, bool bypassed)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numChannels = juce::jmin (buffer.getNumChannels(), dryPath.dryBuffer.getNumChannels(), 2);
    const auto numSamples = buffer.getNumSamples();

    if (buffer.getNumChannels() < 1 || numSamples == 0)
        return;

    inputGainSmoother.target = inputGainParam->load (std::memory_order_relaxed);
    outputGainSmoother.target = outputGainParam->load (std::memory_order_relaxed);
    warmthSmoother.target = warmthParam->load (std::memory_order_relaxed);
    mixSmoother.target = mixParam->load (std::memory_order_relaxed);

    followOversamplingChoice();
    const auto firstBlock = std::exchange (awaitingFirstBlock, false);
    takeRestoredSettingsAtOnce (firstBlock);

    if (numChannels < 1)
        return;

    // A host that sends more than it prepared for gets the block processed in pieces
    // the buffers were sized for.
    auto* const* channels = buffer.getArrayOfWritePointers();
    for (int start = 0; start < numSamples;)
    {
        const auto length = lengthUpToLastNonFinite (channels, numChannels, start, juce::jmin (preparedBlockSize, numSamples - start));
        processChunk (channels, numChannels, start, length, firstBlock && start == 0, bypassed);
        start += length;
    }
}

// The signal flow of one piece of a block.
void NorvaneProcessor::processChunk (float* const* blockChannels, int numChannels, int startSample, int numSamples,
                                      bool firstOfPreparation, bool bypassed)
{
    std::array<float*, 2> channels {};
    for (int c = 0; c < numChannels; ++c)
        channels[(size_t) c] = blockChannels[c] + startSample;

    storeInput (bypassFade, channels.data(), numChannels, numSamples);
    applySmoothedGain (inputGainSmoother, channels.data(), numChannels, numSamples);
    measureBlock (inputMeter, meterValues.input, channels.data(), numChannels, numSamples);
    keepDry (dryPath, channels.data(), numChannels, numSamples);

    const auto blockPole = std::pow (warmthSmoother.coeff, (float) numSamples);
    warmthSmoother.current = blockPole * warmthSmoother.current + (1.0f - blockPole) * warmthSmoother.target;

    updateStageControls();

    if (firstOfPreparation)
    {
        startStageControlsAtTargets();
        startAt (bypassFade, bypassed);
    }

    if (auto* oversampler = oversamplerFor (preparedMode))
    {
        runStagesOversampled (*oversampler, channels.data(), numChannels, numSamples);
    }
    else
    {
        runStages (channels[0], channels[(size_t) (numChannels - 1)], numChannels, numSamples);
        alignKeptDry (dryPath, dryPath.dryDelaySamples, numChannels, numSamples);
        mixInto (dryPath, mixSmoother, channels.data(), numChannels, numSamples, 1);
    }

    const auto matchingGain = shared.autoGainEnabled.load (std::memory_order_relaxed);
    if (matchingGain)
        applyGainMatching (gainMatching, dryPath.dryBuffer.getArrayOfReadPointers(), channels.data(), numChannels, numSamples);

    applyDcBlocker (dcBlocker, channels.data(), numChannels, numSamples);
    applySmoothedGain (outputGainSmoother, channels.data(), numChannels, numSamples);
    applyBypass (bypassFade, bypassed, channels.data(), numChannels, numSamples);
    measureBlock (outputMeter, meterValues.output, channels.data(), numChannels, numSamples);
    clearNonFiniteState();
    publishStageGains (meterValues, warmthCompressor, cohesionEngine, gainMatching, matchingGain);
}

void NorvaneProcessor::updateStageControls()
{
    const auto character = characterParam->load (std::memory_order_relaxed);
    const auto transientSoftness = transientSoftnessParam->load (std::memory_order_relaxed);
    const auto attackSmooth = attackSmoothParam->load (std::memory_order_relaxed);
    const auto spectralTilt = spectralTiltParam->load (std::memory_order_relaxed);
    const auto presence = presenceParam->load (std::memory_order_relaxed);
    const auto cohesion = cohesionParam->load (std::memory_order_relaxed);
    const auto stereoFocus = stereoFocusParam->load (std::memory_order_relaxed);

    updateControls (transientSoftener, transientSoftness, attackSmooth);
    updateControls (warmthCompressor, warmthSmoother.current, character);
    updateControls (spectralTiltStage, spectralTilt, presence);
    updateControls (cohesionEngine, cohesion);
    updateControls (stereoFocusStage, stereoFocus);
}

// A render or a bounce starts at its settings: the stages' own smoothed controls begin at
// their targets, as the processor's smoothers do after preparation.
void NorvaneProcessor::startStageControlsAtTargets() noexcept
{
    startAtTargets (transientSoftener);
    startAtTargets (warmthCompressor);
}

// With one channel, left and right are the same array and every stage sees each sample once.
void NorvaneProcessor::runStages (float* left, float* right, int numChannels, int numSamples)
{
    transientSoftener.process (left, right, numSamples);
    warmthCompressor.process (left, right, numSamples);

    if (right != left)
        spectralTiltStage.processStereo (left, right, numSamples);
    else
        spectralTiltStage.processMono (left, numSamples);

    cohesionEngine.process (left, right, numSamples);

    if (numChannels >= 2 && numSamples >= 1 && std::abs (stereoFocusStage.focus) >= 0.001f)
        applyStereoFocus (stereoFocusStage, left, right, numSamples);
}

// The dry signal takes the processed path's own resampling: the up-sampled input, before the
// stages, waits out the lookahead and is mixed in ahead of the down-sampling filter.
void NorvaneProcessor::runStagesOversampled (HalfBandOversampler& oversampler, float* const* host, int numChannels, int numSamples)
{
    auto* const* up = upsample (oversampler, host, numChannels, numSamples);

    const auto upsampledLength = numSamples * oversampler.factor;
    alignUpsampledDry (dryPath, up, transientSoftener.delayLength, numChannels, upsampledLength);
    runStages (up[0], up[numChannels - 1], numChannels, upsampledLength);
    mixInto (dryPath, mixSmoother, up, numChannels, upsampledLength, oversampler.factor);

    downsample (oversampler, host, numChannels, numSamples);
}

// A NaN or infinity in the input would stay in every recursion it reaches and the output would
// never come clean again. The samples themselves pass through as they are; once per block,
// every running state they may have entered is cleared if it no longer holds numbers.
void NorvaneProcessor::clearNonFiniteState() noexcept
{
    const bool cleared[] { clearIfNotFinite (transientSoftener), clearIfNotFinite (warmthCompressor),
                           clearIfNotFinite (spectralTiltStage), clearIfNotFinite (cohesionEngine),
                           clearIfNotFinite (stereoFocusStage) };

    // The resampling filters cannot be inspected, but they filter exactly what enters and
    // leaves the stages, so they went non-finite together with them.
    if (std::find (std::begin (cleared), std::end (cleared), true) != std::end (cleared))
        for (auto* oversampler : { oversampler2x.get(), oversampler4x.get() })
            if (oversampler != nullptr)
                clearState (*oversampler);

    clearIfNotFinite (gainMatching);
    clearIfNotFinite (dcBlocker);
}

void NorvaneProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const auto preset = session.currentPreset.get();
    EngineSettings settings;
    settings.autoGainEnabled = shared.autoGainEnabled.load (std::memory_order_relaxed);
    settings.oversamplingMode = shared.oversamplingMode.load (std::memory_order_relaxed);
    settings.editorZoom = shared.editorZoom.load (std::memory_order_relaxed);
    settings.presetName = preset.name;
    settings.presetModified = preset.modified;
    settings.slotBActive = session.activeSlot() == EditSession::Slot::b;

    if (const auto other = session.inactiveSlot())
        settings.inactiveSlot = SavedSlot { other->settings, other->preset.name, other->preset.modified };

    writeState (apvts, settings, destData);
}

void NorvaneProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto restored = readState (data, sizeInBytes, apvts);

    if (! restored.has_value())
        return;

    if (const auto mode = restored->oversamplingMode)
    {
        shared.oversamplingMode.store (*mode, std::memory_order_relaxed);

        // The host learns the restored mode's latency now, before the block that switches to
        // it: hosts that read the latency after each block would otherwise see the old one first.
        if (modeLatency[(size_t) *mode] > 0)
            latencyReport.tellNow (modeLatency[(size_t) *mode]);
    }

    if (const auto enabled = restored->autoGainEnabled)
        shared.autoGainEnabled.store (*enabled, std::memory_order_relaxed);

    if (const auto zoom = restored->editorZoom)
        shared.editorZoom.store (*zoom, std::memory_order_relaxed);
    session.currentPreset.set ({ restored->presetName, restored->presetModified });

    std::optional<EditSession::SlotContents> inactive;
    if (const auto& slot = restored->inactiveSlot)
        inactive = EditSession::SlotContents { slot->settings, { slot->presetName, slot->presetModified } };
    session.restore (restored->slotBActive ? EditSession::Slot::b : EditSession::Slot::a, inactive);

    stateRestored.store (true, std::memory_order_relaxed);
}

void chooseOversampling (NorvaneProcessor& processor, int mode)
{
    auto* parameter = processor.apvts.getParameter (ParameterLayout::IDs::oversampling);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) mode));
    processor.shared.oversamplingMode.store (mode, std::memory_order_relaxed);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new NorvaneProcessor();
}
