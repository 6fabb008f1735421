#include "PluginProcessor.h"
#include "PluginEditor.h"
#include "ParameterLayout.h"
#include "engine/DelayRing.h"

#include <algorithm>
#include <initializer_list>
#include <cmath>
#include <utility>

namespace
{
    std::atomic<float>* rawParameter (juce::AudioProcessorValueTreeState& state, const juce::String& id)
    {
        auto* value = state.getRawParameterValue (id);
        jassert (value != nullptr);
        return value;
    }

    void resetSmoother (OnePoleSmoother& smoother, float coeff, float value)
    {
        smoother.coeff = coeff;
        smoother.current = value;
        smoother.target = value;
    }

    int oversamplingFactor (int mode)
    {
        return mode == 2 ? 4 : (mode == 1 ? 2 : 1);
    }

    // What a host that prepares with no usable rate or block size gets instead: the values a
    // processor starts with. A block size below one could never be served in pieces.
    constexpr double fallbackSampleRate = 44100.0;
    constexpr int fallbackBlockSize = 512;

    // -100 dB and below is silence rather than a tiny gain.
    float gainAboveFloor (float decibels)
    {
        return decibels > -100.0f ? decibelsToGain (decibels) : 0.0f;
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

    bool isSettled (const OnePoleSmoother& smoother)
    {
        return OnePole::isSettled (smoother.current, smoother.target, smoother.coeff);
    }

    // A settled smoother gives every sample the same gain: one power for the block.
    void applySmoothedGain (OnePoleSmoother& smoother, float* const* channels, int numChannels, int numSamples)
    {
        if (isSettled (smoother))
        {
            const auto gain = gainAboveFloor (smoother.current);

            for (int c = 0; c < numChannels; ++c)
                juce::FloatVectorOperations::multiply (channels[c], gain, numSamples);

            return;
        }

        for (int i = 0; i < numSamples; ++i)
        {
            OnePole::step (smoother.current, smoother.target, smoother.coeff);
            const auto gain = gainAboveFloor (smoother.current);

            for (int c = 0; c < numChannels; ++c)
                channels[c][i] *= gain;
        }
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
}

NorvaneProcessor::~NorvaneProcessor() = default;

const juce::String NorvaneProcessor::getName() const { return "Norvane"; }
double NorvaneProcessor::getTailLengthSeconds() const { return 0.0; }
bool NorvaneProcessor::acceptsMidi() const { return false; }
bool NorvaneProcessor::producesMidi() const { return false; }
bool NorvaneProcessor::isMidiEffect() const { return false; }
bool NorvaneProcessor::hasEditor() const { return true; }
int NorvaneProcessor::getNumPrograms() { return 1; }
int NorvaneProcessor::getCurrentProgram() { return 0; }
void NorvaneProcessor::setCurrentProgram (int) {}
const juce::String NorvaneProcessor::getProgramName (int) { return {}; }
void NorvaneProcessor::changeProgramName (int, const juce::String&) {}
void NorvaneProcessor::releaseResources() {}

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

juce::dsp::Oversampling<float>* NorvaneProcessor::oversamplerFor (int mode) const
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
    const auto resampling = oversampler != nullptr ? (double) oversampler->getLatencyInSamples() : 0.0;
    return juce::roundToInt (resampling + lookahead);
}

// The dry delay ring's own delay: the whole latency at the host rate with oversampling off;
// under oversampling only the lookahead, at the oversampled rate inside the round trip.
int NorvaneProcessor::dryDelayFor (int mode) const
{
    return mode == 0 ? modeLatency[0] : transientSoftener.delayLength;
}

void NorvaneProcessor::prepareStages (double moduleRate)
{
    prepare (warmthCompressor, moduleRate);
    prepare (transientSoftener, moduleRate);
    prepare (spectralTiltStage, moduleRate);
    prepare (cohesionEngine, moduleRate);
    prepare (stereoFocusStage, moduleRate);
}

void NorvaneProcessor::prepareAutoGain (double sampleRate)
{
    autoGainWindowLength = juce::jmax ((size_t) 1, (size_t) (sampleRate * 4000.0 * 0.001));
    autoGainInputPowers.resize (autoGainWindowLength);
    autoGainOutputPowers.resize (autoGainWindowLength);
    autoGainCoeff = std::exp (-1.0 / (2.0 * sampleRate));
    restartAutoGain();
}

void NorvaneProcessor::restartAutoGain() noexcept
{
    std::fill (autoGainInputPowers.begin(), autoGainInputPowers.end(), 0.0f);
    std::fill (autoGainOutputPowers.begin(), autoGainOutputPowers.end(), 0.0f);
    autoGainIndex = 0;
    autoGainInputSum = 0.0;
    autoGainOutputSum = 0.0;
    autoGainValue = 1.0;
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
    const auto hostRate = sampleRate > 0.0 ? sampleRate : fallbackSampleRate;
    const auto numChannels = getTotalNumInputChannels();

    oversampler2x = makeResampler (numChannels, 1, preparedBlockSize);
    oversampler4x = makeResampler (numChannels, 2, preparedBlockSize);
    prepare (dryRoundTrip, numChannels, preparedBlockSize);
    reserveLookahead (transientSoftener, hostRate * oversamplingFactor (2));
    prepareAutoGain (hostRate);

    if (dryBuffer.getNumChannels() != numChannels || dryBuffer.getNumSamples() != preparedBlockSize)
        dryBuffer.setSize (numChannels, preparedBlockSize);

    for (int mode = 0; mode < (int) modeLatency.size(); ++mode)
        modeLatency[(size_t) mode] = wetPathLatency (mode, hostRate);

    // Sized for the longest need of any mode: the whole latency at the host rate, or an
    // oversampled block and its lookahead.
    const auto longestLatency = *std::max_element (modeLatency.begin(), modeLatency.end());
    const auto oversampledBlock = preparedBlockSize * oversamplingFactor (2) + lookaheadLength (hostRate * oversamplingFactor (2));
    const auto delayLength = juce::jmax (preparedBlockSize + longestLatency, oversampledBlock) + 1;

    if (dryDelayBuffer.getNumChannels() != numChannels || dryDelayBuffer.getNumSamples() != delayLength)
        dryDelayBuffer.setSize (numChannels, delayLength);

    prepare (bypassFade, numChannels, preparedBlockSize, longestLatency, hostRate);
    dcBlockerPole = (float) std::pow (0.995, 44100.0 / hostRate);

    startMode (oversamplingMode.load (std::memory_order_relaxed));
    setLatencySamples (dryDelaySamples);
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

    const auto hostRate = preparedSampleRate > 0.0 ? preparedSampleRate : fallbackSampleRate;
    prepareStages (hostRate * oversamplingFactor (preparedMode));
    restartAutoGain();

    for (auto* oversampler : { oversampler2x.get(), oversampler4x.get() })
        oversampler->reset();

    clearState (dryRoundTrip);
    dryDelaySamples = modeLatency[(size_t) preparedMode];
    dryDelayBuffer.clear();
    dryDelayWritePos = 0;
    bypassFade.delaySamples = dryDelaySamples;
}

// A change of the oversampling choice, or a restored state whose mode differs from the
// prepared one, switches the engine here on the audio thread: the stages, latency and dry
// delay must always belong to the mode being processed. The host learns the new latency
// from the message thread.
void NorvaneProcessor::followOversamplingChoice() noexcept
{
    const auto choice = (int) oversamplingParam->load (std::memory_order_relaxed);

    if (choice != oversamplingMode.load (std::memory_order_relaxed))
        oversamplingMode.store (choice, std::memory_order_relaxed);

    if (oversamplingMode.load (std::memory_order_relaxed) != preparedMode)
    {
        startMode (oversamplingMode.load (std::memory_order_relaxed));
        latencyReport.post (dryDelaySamples);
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

    const auto numChannels = juce::jmin (buffer.getNumChannels(), dryBuffer.getNumChannels(), 2);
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

void NorvaneProcessor::processChunk (float* const* blockChannels, int numChannels, int startSample, int numSamples,
                                      bool firstOfPreparation, bool bypassed)
{
    std::array<float*, 2> channels {};
    for (int c = 0; c < numChannels; ++c)
        channels[(size_t) c] = blockChannels[c] + startSample;

    storeInput (bypassFade, channels.data(), numChannels, numSamples);
    applySmoothedGain (inputGainSmoother, channels.data(), numChannels, numSamples);

    for (int c = 0; c < numChannels; ++c)
        dryBuffer.copyFrom (c, 0, channels[(size_t) c], numSamples);

    const auto blockPole = std::pow (warmthSmoother.coeff, (float) numSamples);
    warmthSmoother.current = blockPole * warmthSmoother.current + (1.0f - blockPole) * warmthSmoother.target;

    updateStageControls();

    if (firstOfPreparation)
        startStageControlsAtTargets();

    if (auto* oversampler = oversamplerFor (oversamplingMode.load (std::memory_order_relaxed)))
        runStagesOversampled (*oversampler, blockChannels, numChannels, startSample, numSamples);
    else
        runStages (channels[0], channels[(size_t) (numChannels - 1)], numChannels, numSamples);

    alignDry (numChannels, numSamples);
    mixWithAlignedDry (channels.data(), numChannels, numSamples);

    if (autoGainEnabled.load (std::memory_order_relaxed))
        applyAutoGain (channels.data(), numChannels, numSamples);

    applyDcBlocker (channels.data(), numChannels, numSamples);
    applySmoothedGain (outputGainSmoother, channels.data(), numChannels, numSamples);
    applyBypass (bypassFade, bypassed, channels.data(), numChannels, numSamples);
    clearNonFiniteState();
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
        for (int i = 0; i < numSamples; ++i)
            left[i] = spectralTiltStage.processOneSample (left[i], true);

    cohesionEngine.process (left, right, numSamples);

    if (numChannels >= 2 && numSamples >= 1 && std::abs (stereoFocusStage.focus) >= 0.001f)
        applyStereoFocus (stereoFocusStage, left, right, numSamples);
}

void NorvaneProcessor::runStagesOversampled (juce::dsp::Oversampling<float>& oversampler, float* const* blockChannels,
                                             int numChannels, int startSample, int numSamples)
{
    juce::dsp::AudioBlock<float> block (blockChannels, (size_t) numChannels, (size_t) startSample, (size_t) numSamples);
    auto upsampled = oversampler.processSamplesUp (block);

    auto* left = upsampled.getChannelPointer (0);
    auto* right = upsampled.getChannelPointer ((size_t) (numChannels - 1));
    runStages (left, right, numChannels, (int) upsampled.getNumSamples());

    oversampler.processSamplesDown (block);
}

// The dry signal as it meets the processed one: delayed by the whole latency with
// oversampling off, or through the round trip of the processed path's resampling.
void NorvaneProcessor::alignDry (int numChannels, int numSamples)
{
    auto* const* aligned = dryRoundTrip.aligned.getArrayOfWritePointers();
    const auto delay = dryDelayFor (preparedMode);
    auto* resampler = resamplerFor (dryRoundTrip, preparedMode);

    if (resampler == nullptr)
    {
        pushToRing (dryDelayBuffer, dryDelayWritePos, dryBuffer.getArrayOfReadPointers(), numChannels, numSamples);
        readDelayedFromRing (dryDelayBuffer, dryDelayWritePos, delay, aligned, numChannels, numSamples);
        return;
    }

    juce::dsp::AudioBlock<float> dry (dryBuffer.getArrayOfWritePointers(), (size_t) numChannels, (size_t) numSamples);
    auto upsampled = resampler->processSamplesUp (dry);
    std::array<float*, 2> up {};
    for (int c = 0; c < numChannels; ++c)
        up[(size_t) c] = upsampled.getChannelPointer ((size_t) c);

    const auto upsampledLength = (int) upsampled.getNumSamples();
    pushToRing (dryDelayBuffer, dryDelayWritePos, up.data(), numChannels, upsampledLength);
    readDelayedFromRing (dryDelayBuffer, dryDelayWritePos, delay, up.data(), numChannels, upsampledLength);

    juce::dsp::AudioBlock<float> alignedBlock (aligned, (size_t) numChannels, (size_t) numSamples);
    resampler->processSamplesDown (alignedBlock);
}

void NorvaneProcessor::mixWithAlignedDry (float* const* channels, int numChannels, int numSamples)
{
    const auto* const* aligned = dryRoundTrip.aligned.getArrayOfReadPointers();

    if (isSettled (mixSmoother))
    {
        const auto wet = mixSmoother.current / 100.0f;

        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < numSamples; ++i)
                channels[c][i] = aligned[c][i] * (1.0f - wet) + wet * channels[c][i];

        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        OnePole::step (mixSmoother.current, mixSmoother.target, mixSmoother.coeff);
        const auto wet = mixSmoother.current / 100.0f;

        for (int c = 0; c < numChannels; ++c)
            channels[c][i] = aligned[c][i] * (1.0f - wet) + wet * channels[c][i];
    }
}

void NorvaneProcessor::applyAutoGain (float* const* channels, int numChannels, int numSamples)
{
    if (autoGainWindowLength == 0)
        return;

    constexpr double floor = 0.0001;
    const auto maxGain = std::pow (10.0, 0.6);

    for (int i = 0; i < numSamples; ++i)
    {
        float outSum = 0.0f, inSum = 0.0f;
        for (int c = 0; c < numChannels; ++c)
        {
            outSum += channels[c][i];
            inSum += dryBuffer.getSample (c, i);
        }

        const auto outMean = outSum / (float) numChannels;
        const auto inMean = inSum / (float) numChannels;

        autoGainInputSum -= autoGainInputPowers[autoGainIndex];
        autoGainOutputSum -= autoGainOutputPowers[autoGainIndex];
        autoGainInputPowers[autoGainIndex] = inMean * inMean;
        autoGainOutputPowers[autoGainIndex] = outMean * outMean;
        autoGainInputSum += autoGainInputPowers[autoGainIndex];
        autoGainOutputSum += autoGainOutputPowers[autoGainIndex];
        if (++autoGainIndex == autoGainWindowLength)
            autoGainIndex = 0;

        const auto window = (double) autoGainWindowLength;
        const auto rmsIn = std::sqrt (juce::jmax (autoGainInputSum, 0.0) / window);
        const auto rmsOut = std::sqrt (juce::jmax (autoGainOutputSum, 0.0) / window);
        const auto target = rmsIn > floor && rmsOut > floor ? juce::jlimit (1.0 / maxGain, maxGain, rmsIn / rmsOut) : 1.0;

        autoGainValue = autoGainCoeff * autoGainValue + (1.0 - autoGainCoeff) * target;

        for (int c = 0; c < numChannels; ++c)
            channels[c][i] *= (float) autoGainValue;
    }
}

// DC blocker on the output, with a corner that stays where it is at 44.1 kHz.
void NorvaneProcessor::applyDcBlocker (float* const* channels, int numChannels, int numSamples)
{
    for (int c = 0; c < numChannels; ++c)
    {
        auto* samples = channels[c];
        auto lastIn = dcBlockerLastIn[(size_t) c];
        auto lastOut = dcBlockerLastOut[(size_t) c];

        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = samples[i];
            const auto y = x - lastIn + dcBlockerPole * lastOut;
            lastIn = x;
            lastOut = y;
            samples[i] = y;
        }

        dcBlockerLastIn[(size_t) c] = lastIn;
        dcBlockerLastOut[(size_t) c] = lastOut;
    }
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
    {
        for (auto* oversampler : { oversampler2x.get(), oversampler4x.get() })
            if (oversampler != nullptr)
                oversampler->reset();

        clearState (dryRoundTrip);
    }

    if (! allFinite (autoGainInputSum, autoGainOutputSum, autoGainValue))
        restartAutoGain();

    if (! allFinite (dcBlockerLastIn, dcBlockerLastOut))
    {
        dcBlockerLastIn = {};
        dcBlockerLastOut = {};
    }
}

namespace
{
    namespace Tree = ParameterLayout::Tree;

    const juce::Identifier autoGainEnabledProperty { "autoGainEnabled" };
    const juce::Identifier oversamplingModeProperty { "oversamplingMode" };

    // The framework's XML reader runs past the end of a text that ends inside a character, or
    // holds bytes that are not UTF-8. The text of a block written by getStateInformation is
    // always whole UTF-8, so a block that is not cannot be ours and is not read at all. The
    // text is the part of the block that the framework's reader takes: after its 8-byte header
    // (a tag and the text length), at most as long as the header says.
    bool holdsWholeCharacters (const void* data, int sizeInBytes)
    {
        constexpr int headerSize = 8;

        if (data == nullptr || sizeInBytes <= headerSize)
            return true;

        const auto textLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
        const auto* text = static_cast<const char*> (data) + headerSize;
        return juce::CharPointer_UTF8::isValidString (text, juce::jmin (sizeInBytes - headerSize, textLength));
    }

    // Replacing the tree resets every parameter without a child to its default, and hands a
    // value that is not a number on as it is (the framework only brings numbers into range),
    // which would leave the audio path computing with it. A state that does not mention a
    // parameter, or gives it no number, leaves that parameter at its present value.
    void keepParametersTheStateLeavesOut (juce::ValueTree& state, juce::AudioProcessorValueTreeState& parameters)
    {
        for (auto* parameter : parameters.processor.getParameters())
        {
            const auto& id = dynamic_cast<juce::RangedAudioParameter&> (*parameter).paramID;
            const auto present = parameters.getRawParameterValue (id)->load();
            auto child = state.getChildWithProperty (Tree::idProperty, id);
            const auto leftOut = ! child.isValid();
            const auto notANumber = child.hasProperty (Tree::valueProperty) && std::isnan ((double) child[Tree::valueProperty]);

            if (leftOut)
            {
                child = juce::ValueTree (Tree::parameterType);
                child.setProperty (Tree::idProperty, id, nullptr);
                state.appendChild (child, nullptr);
            }

            if (leftOut || notANumber)
                child.setProperty (Tree::valueProperty, present, nullptr);
        }
    }
}

void NorvaneProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // A copy, so the two settings never reach the live tree through saving.
    auto state = apvts.copyState();
    state.setProperty (autoGainEnabledProperty, autoGainEnabled.load (std::memory_order_relaxed), nullptr);
    state.setProperty (oversamplingModeProperty, oversamplingMode.load (std::memory_order_relaxed), nullptr);

    if (const auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

void NorvaneProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (! holdsWholeCharacters (data, sizeInBytes))
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (apvts.state.getType().toString()))
        return;

    auto state = juce::ValueTree::fromXml (*xml);

    if (state.hasProperty (oversamplingModeProperty))
    {
        const auto mode = juce::jlimit (0, 2, (int) state[oversamplingModeProperty]);
        oversamplingMode.store (mode, std::memory_order_relaxed);

        // The host learns the restored mode's latency now, before the block that switches to
        // it: hosts that read the latency after each block would otherwise see the old one first.
        if (modeLatency[(size_t) mode] > 0)
            setLatencySamples (modeLatency[(size_t) mode]);
    }

    if (state.hasProperty (autoGainEnabledProperty))
        autoGainEnabled.store ((bool) state[autoGainEnabledProperty], std::memory_order_relaxed);

    keepParametersTheStateLeavesOut (state, apvts);
    apvts.replaceState (state);
    stateRestored.store (true, std::memory_order_relaxed);
}

void chooseOversampling (NorvaneProcessor& processor, int mode)
{
    auto* parameter = processor.apvts.getParameter (ParameterLayout::IDs::oversampling);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) mode));
    processor.oversamplingMode.store (mode, std::memory_order_relaxed);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new NorvaneProcessor();
}
