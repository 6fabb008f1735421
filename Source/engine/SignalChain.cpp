#include "SignalChain.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>

namespace
{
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

    HalfBandOversampler* oversamplerFor (const SignalChain& chain, int mode)
    {
        if (mode == 2)
            return chain.oversampler4x.get();

        return mode == 1 ? chain.oversampler2x.get() : nullptr;
    }

    // The clean saturation runs at twice the stages' rate unless they already run at four times
    // the host's: from then on its own anti-aliasing keeps what folds back below the figures
    // the lower modes reach with the doubling.
    int saturationFactor (int mode)
    {
        return mode == 2 ? 1 : 2;
    }

    // The whole delay of the wet path in host samples: the resampler's latency plus the
    // transient softener's lookahead and the clean saturation's delay, rounded once to the
    // nearest whole sample.
    int wetPathLatency (const SignalChain& chain, int mode, bool clean, double sampleRate)
    {
        const auto factor = oversamplingFactor (mode);
        const auto lookahead = (double) lookaheadLength (sampleRate * factor) / factor;
        const auto* oversampler = oversamplerFor (chain, mode);
        const auto resampling = oversampler != nullptr ? (double) oversampler->latencySamples : 0.0;
        const auto saturation = clean ? (double) cleanSaturationDelay (saturationFactor (mode), chain.saturationFiltersLatency) / factor : 0.0;
        return juce::roundToInt (resampling + lookahead + saturation);
    }

    int preparedLatency (const SignalChain& chain) noexcept
    {
        return latencyOfMode (chain, chain.preparedMode, chain.preparedClean);
    }

    int reportedLatency (const SignalChain& chain) noexcept
    {
        return latencyToReport (chain, chain.playbackMode, chain.reportedLatencyMode, chain.preparedClean);
    }

    void prepareStages (SignalChain& chain, double moduleRate)
    {
        prepare (chain.warmthCompressor, moduleRate);
        prepare (chain.transientSoftener, moduleRate);
        prepare (chain.spectralTiltStage, moduleRate);
        prepare (chain.cohesionEngine, moduleRate);
        prepare (chain.stereoFocusStage, moduleRate);
    }

    // What follows the processed mode's latency: the delay of the bypass, and the hold to the
    // latency the host is told.
    void followLatency (SignalChain& chain) noexcept
    {
        chain.bypassFade.delaySamples = chain.dryPath.dryDelaySamples;
        start (chain.latencyHold, reportedLatency (chain) - chain.dryPath.dryDelaySamples);
    }

    // Changes the warmth stage's saturation and nothing else of the running chain: the new one
    // starts from rest, and the latency becomes its own. The dry signal jumps in time with it, so
    // the output must be faded out first.
    void switchSaturation (SignalChain& chain, bool clean) noexcept
    {
        chain.preparedClean = clean;
        chooseSaturation (chain.warmthCompressor, chain.preparedClean, saturationFactor (chain.preparedMode), chain.saturationFilters,
                          chain.saturationFiltersLatency);
        chain.dryPath.dryDelaySamples = preparedLatency (chain);
        followLatency (chain);
    }

    // Starts processing in the controls' modes from rest: smoothers at the present values, stages
    // prepared for the mode's rate with cleared states, gain matching restarted, the resamplers,
    // the dry delay, the output filter and the latency hold cleared, so that a render switched to
    // on its first block carries nothing of the playback before it. Allocates nothing, so that
    // the audio thread can change modes.
    void startMode (SignalChain& chain, const ChainControls& controls) noexcept
    {
        chain.preparedMode = processingMode (controls);
        chain.preparedClean = controls.cleanSaturation;
        chain.reportedLatencyMode = reportedMode (controls);
        chain.playbackMode = juce::jlimit (0, 2, controls.oversampling);

        const auto rate = (float) chain.preparedSampleRate;
        const auto c50 = rate > 0.0f ? std::exp (-1.0f / (rate * 0.05f)) : 0.0f;
        const auto c100 = rate > 0.0f ? std::exp (-1.0f / (rate * 0.1f)) : 0.0f;

        resetSmoother (chain.inputGainSmoother, c50, controls.inputGain);
        resetSmoother (chain.outputGainSmoother, c50, controls.outputGain);
        resetSmoother (chain.mixSmoother, c50, controls.mix);
        resetSmoother (chain.warmthSmoother, c100, controls.warmth);

        prepareStages (chain, usableRate (chain.preparedSampleRate) * oversamplingFactor (chain.preparedMode));
        chooseSaturation (chain.warmthCompressor, chain.preparedClean, saturationFactor (chain.preparedMode), chain.saturationFilters,
                          chain.saturationFiltersLatency);
        clearState (chain.gainMatching);
        clearState (chain.dcBlocker);

        for (auto* oversampler : { chain.oversampler2x.get(), chain.oversampler4x.get() })
            clearState (*oversampler);
        clearState (chain.deltaPath);

        start (chain.dryPath, preparedLatency (chain));
        followLatency (chain);
    }

    // Hosts that prepare a plug-in on creation restore a reopened session afterwards: a state
    // restored before the first block is taken at once rather than faded in from the defaults.
    // A restore during playback glides like any other change.
    void takeRestoredSettingsAtOnce (SignalChain& chain) noexcept
    {
        for (auto* smoother : { &chain.inputGainSmoother, &chain.outputGainSmoother, &chain.mixSmoother, &chain.warmthSmoother })
            smoother->current = smoother->target;
    }

    void updateStageControls (SignalChain& chain, const ChainControls& controls)
    {
        updateControls (chain.transientSoftener, controls.transientSoftness, controls.attackSmooth);
        updateControls (chain.warmthCompressor, chain.warmthSmoother.current, controls.character);
        updateControls (chain.spectralTiltStage, controls.spectralTilt, controls.presence);
        updateControls (chain.cohesionEngine, controls.cohesion);
        updateControls (chain.stereoFocusStage, controls.stereoFocus);
    }

    // A render or a bounce starts at its settings: the stages' own smoothed controls begin at
    // their targets, as the chain's smoothers do after preparation.
    void startStageControlsAtTargets (SignalChain& chain) noexcept
    {
        startAtTargets (chain.transientSoftener);
        startAtTargets (chain.warmthCompressor);
    }

    // With one channel, left and right are the same array and every stage sees each sample once.
    void runStages (SignalChain& chain, float* left, float* right, int numChannels, int numSamples)
    {
        chain.transientSoftener.process (left, right, numSamples);
        chain.warmthCompressor.process (left, right, numSamples);

        if (right != left)
            chain.spectralTiltStage.processStereo (left, right, numSamples);
        else
            chain.spectralTiltStage.processMono (left, numSamples);

        chain.cohesionEngine.process (left, right, numSamples);

        if (numChannels >= 2 && numSamples >= 1 && std::abs (chain.stereoFocusStage.focus) >= 0.001f)
            applyStereoFocus (chain.stereoFocusStage, left, right, numSamples);
    }

    // How long the stages hold the signal, at their rate: the transient softener's lookahead and
    // the clean saturation's delay.
    int wetStagesDelay (const SignalChain& chain) noexcept
    {
        return chain.transientSoftener.delayLength + chain.warmthCompressor.inputDelay.length;
    }

    // The dry signal takes the processed path's own resampling: the up-sampled input, before the
    // stages, waits out the lookahead and is mixed in ahead of the down-sampling filter.
    void runStagesOversampled (SignalChain& chain, HalfBandOversampler& oversampler, float* const* host, int numChannels, int numSamples)
    {
        auto* const* up = upsample (oversampler, host, numChannels, numSamples);

        const auto upsampledLength = numSamples * oversampler.factor;
        alignUpsampledDry (chain.dryPath, up, wetStagesDelay (chain), numChannels, upsampledLength);
        runStages (chain, up[0], up[numChannels - 1], numChannels, upsampledLength);
        mixInto (chain.dryPath, chain.mixSmoother, up, numChannels, upsampledLength, oversampler.factor);
        takeDifference (chain.deltaPath, up, chain.dryPath.aligned.getArrayOfReadPointers(), numChannels, numSamples, oversampler.factor);

        downsample (oversampler, host, numChannels, numSamples);
    }

    // A NaN or infinity in the input would stay in every recursion it reaches and the output would
    // never come clean again. The samples themselves pass through as they are; once per block,
    // every running state they may have entered is cleared if it no longer holds numbers.
    void clearNonFiniteState (SignalChain& chain) noexcept
    {
        const bool cleared[] { clearIfNotFinite (chain.transientSoftener), clearIfNotFinite (chain.warmthCompressor),
                               clearIfNotFinite (chain.spectralTiltStage), clearIfNotFinite (chain.cohesionEngine),
                               clearIfNotFinite (chain.stereoFocusStage) };

        // The resampling filters cannot be inspected, but they filter exactly what enters and
        // leaves the stages, so they went non-finite together with them.
        if (std::find (std::begin (cleared), std::end (cleared), true) != std::end (cleared))
        {
            for (auto* oversampler : { chain.oversampler2x.get(), chain.oversampler4x.get() })
                if (oversampler != nullptr)
                    clearState (*oversampler);
            clearResampling (chain.deltaPath);
        }

        clearIfNotFinite (chain.gainMatching);
        clearIfNotFinite (chain.dcBlocker);
        clearIfNotFinite (chain.deltaPath);
    }

    // Everything after the mix, for the output and, alike, for the delta.
    void finishOutput (SignalChain& chain, float* const* channels, int numChannels, int numSamples, bool gainMatch) noexcept
    {
        auto& delta = chain.deltaPath;

        if (gainMatch)
        {
            applyGainMatching (chain.gainMatching, chain.dryPath.dryBuffer.getArrayOfReadPointers(), channels, numChannels, numSamples,
                               delta.gainMatchingGains.data());
            scaleByGainMatching (delta, numChannels, numSamples);
        }

        applyDcBlocker (chain.dcBlocker, channels, numChannels, numSamples);
        blockDc (delta, numChannels, numSamples);

        applyOutputGain (delta, chain.outputGainSmoother, numChannels, numSamples);
        applySmoothedGain (chain.outputGainSmoother, channels, numChannels, numSamples);
    }

    // The signal flow of one piece of a block.
    void processChunk (SignalChain& chain, float* const* blockChannels, int numChannels, int startSample, int numSamples,
                       const ChainControls& controls, bool firstOfPreparation, bool bypassed)
    {
        std::array<float*, 2> channels {};
        for (int c = 0; c < numChannels; ++c)
            channels[(size_t) c] = blockChannels[c] + startSample;

        storeInput (chain.bypassFade, channels.data(), numChannels, numSamples);
        applySmoothedGain (chain.inputGainSmoother, channels.data(), numChannels, numSamples);
        measureBlock (chain.inputMeter, chain.meterValues.input, channels.data(), numChannels, numSamples);
        keepDry (chain.dryPath, channels.data(), numChannels, numSamples);

        auto& warmth = chain.warmthSmoother;
        const auto blockPole = std::pow (warmth.coeff, (float) numSamples);
        warmth.current = blockPole * warmth.current + (1.0f - blockPole) * warmth.target;

        updateStageControls (chain, controls);

        if (firstOfPreparation)
        {
            startStageControlsAtTargets (chain);
            startAt (chain.bypassFade, bypassed);
            startAt (chain.deltaPath, controls.delta);
        }

        if (auto* oversampler = oversamplerFor (chain, chain.preparedMode))
        {
            runStagesOversampled (chain, *oversampler, channels.data(), numChannels, numSamples);
        }
        else
        {
            runStages (chain, channels[0], channels[(size_t) (numChannels - 1)], numChannels, numSamples);
            alignKeptDry (chain.dryPath, wetStagesDelay (chain), numChannels, numSamples);
            mixInto (chain.dryPath, chain.mixSmoother, channels.data(), numChannels, numSamples, 1);
            takeDifference (chain.deltaPath, channels.data(), chain.dryPath.aligned.getArrayOfReadPointers(), numChannels, numSamples, 1);
        }

        finishOutput (chain, channels.data(), numChannels, numSamples, controls.gainMatch);
        listen (chain.deltaPath, controls.delta, channels.data(), numChannels, numSamples);
        applySwitchFade (chain.saturationSwitch, channels.data(), numChannels, numSamples);
        applyBypass (chain.bypassFade, bypassed, channels.data(), numChannels, numSamples);
        applyHold (chain.latencyHold, channels.data(), numChannels, numSamples);
        measureBlock (chain.outputMeter, chain.meterValues.output, channels.data(), numChannels, numSamples);
        clearNonFiniteState (chain);
        publishStageGains (chain.meterValues, chain.warmthCompressor, chain.cohesionEngine, chain.gainMatching, controls.gainMatch);
    }
}

void prepare (SignalChain& chain, double sampleRate, int maximumBlockSize, int numChannels, const ChainControls& controls)
{
    chain.preparedSampleRate = sampleRate;
    chain.preparedBlockSize = maximumBlockSize > 0 ? maximumBlockSize : fallbackBlockSize;
    chain.awaitingFirstBlock = true;

    // With no usable rate the smoothers jump (startMode); the filters, envelopes and the
    // delays are prepared for the default rate so that the audio stays defined.
    const auto hostRate = usableRate (sampleRate);
    const auto blockSize = chain.preparedBlockSize;

    chain.oversampler2x = makeOversampler (numChannels, 1, blockSize);
    chain.oversampler4x = makeOversampler (numChannels, 2, blockSize);
    reserveLookahead (chain.transientSoftener, hostRate * oversamplingFactor (2));
    prepare (chain.gainMatching, hostRate);

    chain.saturationFiltersLatency = designHostRateStage (chain.saturationFilters);

    for (int clean = 0; clean < 2; ++clean)
        for (int mode = 0; mode < 3; ++mode)
            chain.modeLatency[(size_t) clean][(size_t) mode].store (wetPathLatency (chain, mode, clean == 1, hostRate), std::memory_order_relaxed);

    // The dry ring serves the longest need of any mode: the whole latency at the host rate, or
    // an oversampled block and its lookahead.
    auto longestLatency = 0;
    auto shortestLatency = std::numeric_limits<int>::max();
    for (const auto& saturation : chain.modeLatency)
        for (const auto& latency : saturation)
        {
            longestLatency = juce::jmax (longestLatency, latency.load (std::memory_order_relaxed));
            shortestLatency = juce::jmin (shortestLatency, latency.load (std::memory_order_relaxed));
        }

    const auto oversampledBlockSize = blockSize * oversamplingFactor (2);
    const auto oversampledNeed = oversampledBlockSize + lookaheadLength (hostRate * oversamplingFactor (2)) + ShortDelay::capacity;
    prepare (chain.dryPath, numChannels, blockSize, oversampledBlockSize, juce::jmax (blockSize + longestLatency, oversampledNeed) + 1);
    prepare (chain.bypassFade, numChannels, blockSize, longestLatency, hostRate);
    prepare (chain.saturationSwitch, hostRate);
    prepare (chain.deltaPath, numChannels, blockSize, hostRate);
    prepare (chain.latencyHold, numChannels, blockSize, longestLatency - shortestLatency);
    chain.dcBlocker.pole = dcBlockerPole (hostRate);
    prepare (chain.inputMeter, hostRate);
    prepare (chain.outputMeter, hostRate);

    startMode (chain, controls);
}

int processingMode (const ChainControls& controls) noexcept
{
    return controls.offline ? reportedMode (controls) : juce::jlimit (0, 2, controls.oversampling);
}

int reportedMode (const ChainControls& controls) noexcept
{
    return juce::jlimit (0, 2, juce::jmax (controls.oversampling, controls.renderOversampling));
}

int latencySamples (const SignalChain& chain) noexcept
{
    return chain.dryPath.dryDelaySamples + chain.latencyHold.delaySamples;
}

int latencyOfMode (const SignalChain& chain, int mode, bool cleanSaturation) noexcept
{
    return chain.modeLatency[cleanSaturation ? 1 : 0][(size_t) juce::jlimit (0, 2, mode)].load (std::memory_order_relaxed);
}

int latencyToReport (const SignalChain& chain, int playbackMode, int renderMode, bool cleanSaturation) noexcept
{
    return juce::jmax (latencyOfMode (chain, playbackMode, cleanSaturation), latencyOfMode (chain, renderMode, cleanSaturation));
}

void process (SignalChain& chain, juce::AudioBuffer<float>& buffer, const ChainControls& controls, bool bypassed,
              bool restoredSinceLastBlock) noexcept
{
    juce::ScopedNoDenormals noDenormals;

    const auto numChannels = juce::jmin (buffer.getNumChannels(), chain.dryPath.dryBuffer.getNumChannels(), 2);
    const auto numSamples = buffer.getNumSamples();

    if (buffer.getNumChannels() < 1 || numSamples == 0)
        return;

    chain.inputGainSmoother.target = controls.inputGain;
    chain.outputGainSmoother.target = controls.outputGain;
    chain.warmthSmoother.target = controls.warmth;
    chain.mixSmoother.target = controls.mix;

    // The stages, latency and dry delay must always belong to the mode being processed. A change
    // of the saturation alone waits for the output to fade out in the old one.
    if (processingMode (controls) != chain.preparedMode || reportedMode (controls) != chain.reportedLatencyMode
        || juce::jlimit (0, 2, controls.oversampling) != chain.playbackMode)
    {
        startMode (chain, controls);
    }
    else if (controls.cleanSaturation != chain.preparedClean)
    {
        // Before the first block there is nothing to fade: a restored session starts at once.
        if (chain.awaitingFirstBlock)
        {
            startMode (chain, controls);
        }
        else if (isSilent (chain.saturationSwitch))
        {
            switchSaturation (chain, controls.cleanSaturation);
            // The held output and the new saturation's delays start empty.
            fadeIn (chain.saturationSwitch, chain.latencyHold.delaySamples + chain.warmthCompressor.inputDelay.length);
        }
        else
        {
            fadeOut (chain.saturationSwitch);
        }
    }
    else
    {
        // Back at the saturation it was fading out of.
        fadeIn (chain.saturationSwitch);
    }

    const auto firstBlock = std::exchange (chain.awaitingFirstBlock, false);

    if (restoredSinceLastBlock && firstBlock)
        takeRestoredSettingsAtOnce (chain);

    if (numChannels < 1)
        return;

    // A host that sends more than it prepared for gets the block processed in pieces
    // the buffers were sized for.
    auto* const* channels = buffer.getArrayOfWritePointers();
    for (int start = 0; start < numSamples;)
    {
        const auto length = lengthUpToLastNonFinite (channels, numChannels, start, juce::jmin (chain.preparedBlockSize, numSamples - start));
        processChunk (chain, channels, numChannels, start, length, controls, firstBlock && start == 0, bypassed);
        start += length;
    }
}
