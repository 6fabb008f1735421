/*
 * Drives the processor as a host would in tests. Parameters go through setValueNotifyingHost in
 * normalised form, layouts through setBusesLayout, and audio through processBlock in consecutive
 * blocks.
 */
#include "Processing.h"
#include "settings/ParameterLayout.h"

void chooseOversampling (NorvaneProcessor& processor, int mode)
{
    TestSupport::setParameter (processor, ParameterLayout::IDs::oversampling, (float) mode);
}

namespace TestSupport
{
void setParameter (NorvaneProcessor& processor, const juce::String& id, float plainValue)
{
    auto* parameter = processor.apvts.getParameter (id);
    // convertTo0to1 turns a plain value, such as mode number 2, into the normalised value the host
    // interface takes.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

bool useChannels (NorvaneProcessor& processor, int numChannels)
{
    const auto set = numChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    return processor.setBusesLayout (layout);
}

void prepareInMode (NorvaneProcessor& processor, double sampleRate, int blockSize, int mode)
{
    chooseOversampling (processor, mode);
    processor.prepareToPlay (sampleRate, blockSize);
}

juce::AudioBuffer<float> processInBlocks (NorvaneProcessor& processor, const juce::AudioBuffer<float>& input, int blockSize)
{
    // The output starts as a copy of the input and is processed in place.
    juce::AudioBuffer<float> output (input);
    juce::MidiBuffer midi;

    for (int start = 0; start < output.getNumSamples(); start += blockSize)
    {
        const auto length = juce::jmin (blockSize, output.getNumSamples() - start);
        // The block points into the output's channel memory from start for length samples, so
        // nothing is copied. The last block is shorter: 1000 samples in blocks of 512 give 512 and
        // then 488.
        juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), output.getNumChannels(), start, length);
        processor.processBlock (block, midi);
    }

    return output;
}
}
