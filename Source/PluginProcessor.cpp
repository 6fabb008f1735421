#include "PluginProcessor.h"
#include "ParameterLayout.h"

#include <cmath>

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
}

NorvaneProcessor::NorvaneProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "Parameters", ParameterLayout::createParameterLayout())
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
    return new juce::GenericAudioProcessorEditor (*this);
}

bool NorvaneProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto output = layouts.getMainOutputChannelSet();

    if (output != layouts.getMainInputChannelSet())
        return false;

    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}

std::unique_ptr<juce::dsp::Oversampling<float>> NorvaneProcessor::makeOversampler (int numChannels, size_t stages, int blockSize)
{
    auto oversampler = std::make_unique<juce::dsp::Oversampling<float>> (
        (size_t) numChannels, stages, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    oversampler->initProcessing ((size_t) blockSize);
    return oversampler;
}

void NorvaneProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    preparedSampleRate = sampleRate;
    preparedBlockSize = maximumExpectedSamplesPerBlock;

    const auto rate = (float) sampleRate;
    const auto c50 = rate > 0.0f ? std::exp (-1.0f / (rate * 0.05f)) : 0.0f;
    const auto c100 = rate > 0.0f ? std::exp (-1.0f / (rate * 0.1f)) : 0.0f;

    resetSmoother (inputGainSmoother, c50, inputGainParam->load (std::memory_order_relaxed));
    resetSmoother (outputGainSmoother, c50, outputGainParam->load (std::memory_order_relaxed));
    resetSmoother (mixSmoother, c50, mixParam->load (std::memory_order_relaxed));
    resetSmoother (warmthSmoother, c100, warmthParam->load (std::memory_order_relaxed));

    const auto numChannels = getTotalNumInputChannels();
    oversampler2x = makeOversampler (numChannels, 1, maximumExpectedSamplesPerBlock);
    oversampler4x = makeOversampler (numChannels, 2, maximumExpectedSamplesPerBlock);

    const auto mode = oversamplingMode.load (std::memory_order_relaxed);
    [[maybe_unused]] const auto moduleRate = sampleRate * oversamplingFactor (mode);

    if (dryBuffer.getNumChannels() != numChannels || dryBuffer.getNumSamples() != maximumExpectedSamplesPerBlock)
        dryBuffer.setSize (numChannels, maximumExpectedSamplesPerBlock);

    dryDelaySamples = 0;
    if (mode == 2)
        dryDelaySamples = (int) oversampler4x->getLatencyInSamples();
    else if (mode == 1)
        dryDelaySamples = (int) oversampler2x->getLatencyInSamples();
    setLatencySamples (dryDelaySamples);

    const auto longestLatency = juce::jmax (0,
                                            (int) oversampler2x->getLatencyInSamples(),
                                            (int) oversampler4x->getLatencyInSamples());
    const auto delayLength = maximumExpectedSamplesPerBlock + longestLatency + 1;

    if (dryDelayBuffer.getNumChannels() != numChannels || dryDelayBuffer.getNumSamples() != delayLength)
        dryDelayBuffer.setSize (numChannels, delayLength);

    dryDelayBuffer.clear();
    dryDelayWritePos = 0;
}

void NorvaneProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    if (buffer.getNumChannels() < 1 || buffer.getNumSamples() == 0)
        return;
}

namespace
{
    const juce::Identifier autoGainEnabledProperty { "autoGainEnabled" };
    const juce::Identifier oversamplingModeProperty { "oversamplingMode" };
    const juce::Identifier parameterType { "PARAM" };
    const juce::Identifier parameterIdProperty { "id" };
    const juce::Identifier parameterValueProperty { "value" };

    // Replacing the tree resets every parameter without a child to its default. A state that
    // does not mention a parameter should leave it alone, so it gets a child with its present value.
    void addMissingParameters (juce::ValueTree& state, juce::AudioProcessorValueTreeState& parameters)
    {
        for (auto* parameter : parameters.processor.getParameters())
        {
            const auto& id = dynamic_cast<juce::RangedAudioParameter&> (*parameter).paramID;

            if (state.getChildWithProperty (parameterIdProperty, id).isValid())
                continue;

            juce::ValueTree child (parameterType);
            child.setProperty (parameterIdProperty, id, nullptr);
            child.setProperty (parameterValueProperty, parameters.getRawParameterValue (id)->load(), nullptr);
            state.appendChild (child, nullptr);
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
    const auto xml = getXmlFromBinary (data, sizeInBytes);

    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (apvts.state.getType().toString()))
        return;

    auto state = juce::ValueTree::fromXml (*xml);

    if (state.hasProperty (oversamplingModeProperty))
        oversamplingMode.store (juce::jlimit (0, 2, (int) state[oversamplingModeProperty]), std::memory_order_relaxed);

    if (state.hasProperty (autoGainEnabledProperty))
        autoGainEnabled.store ((bool) state[autoGainEnabledProperty], std::memory_order_relaxed);

    addMissingParameters (state, apvts);
    apvts.replaceState (state);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new NorvaneProcessor();
}
