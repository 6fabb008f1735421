/*
 * Runs a whole buffer through a processor as a host would. It sets one input and one output bus
 * with the input's channel count, and prepares the processor. It then processes a copy of the
 * input, padded with silence as long as the latency, block by block in place, and cuts the output
 * from that stream.
 */
#include "OfflineRender.h"

namespace
{
    void configureChannels (juce::AudioProcessor& processor, int numChannels)
    {
        // canonicalChannelSet gives, for example, mono for 1 channel and stereo for 2.
        const auto set = juce::AudioChannelSet::canonicalChannelSet (numChannels);
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        processor.setBusesLayout (layout);
    }
}

juce::AudioBuffer<float> renderOffline (juce::AudioProcessor& processor,
                                        const juce::AudioBuffer<float>& input,
                                        const OfflineRenderSettings& settings,
                                        const RenderProgress& progress)
{
    const auto numChannels = input.getNumChannels();
    configureChannels (processor, numChannels);
    processor.setRateAndBufferSizeDetails (settings.sampleRate, settings.blockSize);
    processor.setNonRealtime (settings.offline);
    processor.prepareToPlay (settings.sampleRate, settings.blockSize);

    if (settings.afterPrepare)
        settings.afterPrepare();

    // Latency is trimmed only when aligning. For example, with 1000 input samples and 64 samples
    // of latency, the stream is 1064 long, and the output takes samples 64 to 1063, which is the
    // delayed input plus its flushed tail.
    const auto latency = settings.alignToInput ? processor.getLatencySamples() : 0;
    const auto inputLength = input.getNumSamples();
    const auto streamLength = inputLength + latency;

    juce::AudioBuffer<float> stream (numChannels, streamLength);
    stream.clear();
    for (int c = 0; c < numChannels; ++c)
        stream.copyFrom (c, 0, input, c, 0, inputLength);

    juce::AudioBuffer<float> block (numChannels, settings.blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < streamLength; start += settings.blockSize)
    {
        const auto length = juce::jmin (settings.blockSize, streamLength - start);
        // The last block may be shorter; avoidReallocating reuses the block's memory instead of
        // allocating in the loop.
        block.setSize (numChannels, length, false, false, true);

        for (int c = 0; c < numChannels; ++c)
            block.copyFrom (c, 0, stream, c, start, length);

        processor.processBlock (block, midi);

        for (int c = 0; c < numChannels; ++c)
            stream.copyFrom (c, start, block, c, 0, length);

        // The fraction reaches exactly 1 after the last block, because start + length then equals
        // streamLength.
        if (progress)
            progress ((double) (start + length) / (double) streamLength);
    }

    if (settings.releaseWhenDone)
        processor.releaseResources();

    juce::AudioBuffer<float> output (numChannels, inputLength);
    for (int c = 0; c < numChannels; ++c)
        output.copyFrom (c, 0, stream, c, latency, inputLength);

    return output;
}
