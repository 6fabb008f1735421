/*
 * Owns one 2x and one 4x JUCE resampler for the dry path, built by makeResampler, and returns the
 * one that matches an oversampling mode.
 */
#include "DryRoundTrip.h"

std::unique_ptr<juce::dsp::Oversampling<float>> makeResampler (int numChannels, size_t stages, int blockSize)
{
    // Half-band polyphase IIR, with the maximum-quality flag set and integer latency off.
    auto resampler = std::make_unique<juce::dsp::Oversampling<float>> (
        (size_t) numChannels, stages, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    // initProcessing sets the largest block the resampler takes; each prepare builds new
    // resamplers, so earlier filter state is dropped.
    resampler->initProcessing ((size_t) blockSize);
    return resampler;
}

void prepare (DryRoundTrip& roundTrip, int numChannels, int blockSize)
{
    roundTrip.resampler2x = makeResampler (numChannels, 1, blockSize);
    roundTrip.resampler4x = makeResampler (numChannels, 2, blockSize);

    if (roundTrip.aligned.getNumChannels() != numChannels || roundTrip.aligned.getNumSamples() != blockSize)
        roundTrip.aligned.setSize (numChannels, blockSize);
}

void clearState (DryRoundTrip& roundTrip) noexcept
{
    for (auto* resampler : { roundTrip.resampler2x.get(), roundTrip.resampler4x.get() })
        if (resampler != nullptr)
            resampler->reset();
}

juce::dsp::Oversampling<float>* resamplerFor (const DryRoundTrip& roundTrip, int mode) noexcept
{
    // Mode 2 is 4x and mode 1 is 2x; any other mode gets nullptr.
    if (mode == 2)
        return roundTrip.resampler4x.get();

    return mode == 1 ? roundTrip.resampler2x.get() : nullptr;
}
