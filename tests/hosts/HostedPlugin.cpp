/*
 * Helpers the host tests share: loading the built plug-in as VST3 or LV2 through JUCE's formats,
 * driving it block by block, reaching the processor's own state block inside the host's session
 * state, and comparing audio. processorStateOf and restoreProcessorState mirror each other. For
 * VST3, the processor block is base64 text under an IComponent element of a VST3PluginState XML.
 * For LV2, it is a base64 string literal inside the Turtle text the host saves, located by
 * lv2StateLiteral. An LV2 restore splices into the instance's current session, so the instance
 * must already produce one.
 */
#include "HostedPlugin.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

std::string nameOf (PluginKind kind)
{
    // Any kind other than vst3 is named LV2.
    return kind == PluginKind::vst3 ? "VST3" : "LV2";
}

// Gives each parameterized test instance the format's name as its suffix.
std::string formatName (const ::testing::TestParamInfo<PluginKind>& test)
{
    return nameOf (test.param);
}

namespace
{
std::unique_ptr<juce::AudioPluginFormat> makeFormat (PluginKind kind)
{
    if (kind == PluginKind::vst3)
        return std::make_unique<juce::VST3PluginFormat>();

    return std::make_unique<juce::LV2PluginFormat>();
}

// VST3 plug-ins are found by the bundle's path, LV2 plug-ins by their URI. NORVANE_HOST_VST3_BUNDLE
// names another bundle than the built one, such as the copy a package installs.
juce::String identifierOf (PluginKind kind)
{
    // The environment variable wins only when set and non-empty. An empty value falls back to the
    // built bundle.
    if (kind == PluginKind::vst3)
    {
        const auto* other = std::getenv ("NORVANE_HOST_VST3_BUNDLE");
        return juce::File (other != nullptr && *other != 0 ? other : NORVANE_VST3_BUNDLE).getFullPathName();
    }

    return NORVANE_LV2_URI;
}

// JUCE's VST3 host keeps the component's state under "IComponent", base64-encoded.
const juce::String vst3StateTag = "VST3PluginState";
const juce::String vst3ComponentTag = "IComponent";

// JUCE's LV2 wrapper stores the processor's block, base64-encoded, as a string property
// of the plug-in's state; JUCE's LV2 host saves that state as Turtle text.
const juce::String lv2StateProperty = juce::String (NORVANE_LV2_URI) + ":StateString>";

// Finds the first occurrence of the property, then the first pair of double quotes after it. It
// returns the characters between the quotes, excluding them. A missing property or quote gives an
// empty range, and so does an empty literal "". Callers treat all of these as no state. For
// `...:StateString> "xyz" .` the range covers xyz.
juce::Range<int> lv2StateLiteral (const juce::String& turtle)
{
    const auto property = turtle.indexOf (lv2StateProperty);
    if (property < 0)
        return {};

    const auto open = turtle.indexOfChar (property + lv2StateProperty.length(), '"');
    const auto close = open < 0 ? -1 : turtle.indexOfChar (open + 1, '"');
    return close < 0 ? juce::Range<int>() : juce::Range<int> (open + 1, close);
}

// Parameters that are not hosted parameters get an empty id, which never matches a URI.
juce::String idOf (juce::AudioProcessorParameter& parameter)
{
    auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (&parameter);
    return hosted != nullptr ? hosted->getParameterID() : juce::String();
}

juce::String hostStateText (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    return state.toString();
}

// Returns an empty block when the host's state has no processor block to unwrap.
juce::MemoryBlock processorStateOf (PluginKind kind, juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock state;
    plugin.getStateInformation (state);
    juce::MemoryBlock processorState;

    if (kind == PluginKind::vst3)
    {
        if (const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize()))
            if (auto* component = xml->getChildByName (vst3ComponentTag))
                processorState.fromBase64Encoding (component->getAllSubText());

        return processorState;
    }

    const auto turtle = state.toString();
    if (const auto literal = lv2StateLiteral (turtle); ! literal.isEmpty())
        processorState.fromBase64Encoding (turtle.substring (literal.getStart(), literal.getEnd()));

    return processorState;
}
}

HostedPlugin loadPlugin (PluginKind kind, double sampleRate, int blockSize)
{
    HostedPlugin hosted;
    hosted.format = makeFormat (kind);

    juce::OwnedArray<juce::PluginDescription> found;
    hosted.format->findAllTypesForFile (found, identifierOf (kind));

    // Zero matches and several matches both fail. The instance stays null, so the callers'
    // ASSERT_NE stops the test.
    if (found.size() != 1)
    {
        ADD_FAILURE() << nameOf (kind) << ": expected one plug-in at " << identifierOf (kind) << ", found " << found.size();
        return hosted;
    }

    juce::String error;
    hosted.instance = hosted.format->createInstanceFromDescription (*found[0], sampleRate, blockSize, error);

    if (hosted.instance == nullptr)
        ADD_FAILURE() << nameOf (kind) << ": cannot instantiate: " << error;

    return hosted;
}

// Asks for the same canonical set on one input and one output bus. The result tells whether the
// plug-in accepted the layout.
bool useChannels (juce::AudioPluginInstance& plugin, int numChannels)
{
    const auto set = juce::AudioChannelSet::canonicalChannelSet (numChannels);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    return plugin.setBusesLayout (layout);
}

// Tests index parameters by position in this list, so its order is part of the helpers' contract.
const juce::StringArray parameterIds { "inputGain", "outputGain", "mix", "warmth", "character", "transientSoftness",
                                       "attackSmooth", "spectralTilt", "presence", "cohesion", "stereoFocus", "oversampling" };

juce::Array<juce::AudioProcessorParameter*> pluginParameters (PluginKind kind, juce::AudioPluginInstance& plugin)
{
    juce::Array<juce::AudioProcessorParameter*> parameters;

    // For VST3 the result is every parameter except bypass and "Program", in the wrapper's own
    // order.
    if (kind == PluginKind::vst3)
    {
        // The wrapper adds one named "Program" for the program list.
        for (auto* parameter : plugin.getParameters())
            if (parameter != plugin.getBypassParameter() && parameter->getName (64) != "Program")
                parameters.add (parameter);

        return parameters;
    }

    // For LV2 each id is looked up in turn. A missing one is reported and skipped, so the result
    // gets shorter and later indices shift.
    for (const auto& id : parameterIds)
    {
        // JUCE's LV2 host marks a parameter's URI with "des:".
        const auto uri = "des:" + juce::String (NORVANE_LV2_URI) + ":" + id;
        const auto& all = plugin.getParameters();
        const auto* found = std::find_if (all.begin(), all.end(), [&] (auto* parameter)
                                          { return idOf (*parameter) == uri; });

        if (found == all.end())
        {
            juce::StringArray seen;
            for (auto* parameter : all)
                seen.add (idOf (*parameter));

            ADD_FAILURE() << "LV2: no parameter " << uri << "; the host has " << seen.joinIntoString (", ");
            continue;
        }

        parameters.add (*found);
    }

    return parameters;
}

// The last block may be shorter. For example, 24000 samples in blocks of 512 gives 46 full blocks
// and a last one of 448. The output has the input's size, and resources are released at the end so
// callers can prepare again.
juce::AudioBuffer<float> renderThroughHost (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                                            double sampleRate, int blockSize)
{
    const auto numChannels = input.getNumChannels();
    plugin.setRateAndBufferSizeDetails (sampleRate, blockSize);
    plugin.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> output (input);
    juce::AudioBuffer<float> block (numChannels, blockSize);
    juce::MidiBuffer midi;

    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        const auto length = juce::jmin (blockSize, input.getNumSamples() - start);
        // With avoidReallocating set, the shorter last block reuses the existing memory.
        block.setSize (numChannels, length, false, false, true);

        for (int c = 0; c < numChannels; ++c)
            block.copyFrom (c, 0, input, c, start, length);

        plugin.processBlock (block, midi);

        for (int c = 0; c < numChannels; ++c)
            output.copyFrom (c, start, block, c, 0, length);
    }

    plugin.releaseResources();
    return output;
}

void processSilence (juce::AudioPluginInstance& plugin, int numSamples)
{
    // The block takes the larger channel count so it serves both the inputs and the outputs.
    juce::AudioBuffer<float> block (juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), numSamples);
    block.clear();
    juce::MidiBuffer midi;
    plugin.processBlock (block, midi);
}

std::unique_ptr<juce::XmlElement> processorStateXmlOf (PluginKind kind, juce::AudioPluginInstance& plugin)
{
    const auto state = processorStateOf (kind, plugin);
    return juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
}

void restoreProcessorState (PluginKind kind, juce::AudioPluginInstance& plugin, const juce::MemoryBlock& processorState)
{
    juce::MemoryBlock hostState;

    if (kind == PluginKind::vst3)
    {
        juce::XmlElement session (vst3StateTag);
        session.createNewChildElement (vst3ComponentTag)->addTextElement (processorState.toBase64Encoding());
        juce::AudioProcessor::copyXmlToBinary (session, hostState);
    }
    else
    {
        // A session saved by this host, with the processor's block in place of the one it held.
        auto turtle = hostStateText (plugin);
        const auto literal = lv2StateLiteral (turtle);
        // ASSERT_FALSE returns only from this helper, leaving the plug-in's state untouched when
        // no literal is found.
        ASSERT_FALSE (literal.isEmpty()) << "the LV2 host's state carries no processor state:\n" << turtle;
        turtle = turtle.replaceSection (literal.getStart(), literal.getLength(), processorState.toBase64Encoding());
        hostState.replaceAll (turtle.toRawUTF8(), turtle.getNumBytesAsUTF8());
    }

    plugin.setStateInformation (hostState.getData(), (int) hostState.getSize());
}

// The condition is checked first, so a condition that already holds returns at once. Otherwise
// messages are dispatched 10 ms at a time until it holds or ten seconds pass.
bool runMessagesUntil (const std::function<bool()>& condition)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    return true;
}

void runMessagesFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// A shape mismatch or any NaN gives infinity, so a comparison against a limit fails.
float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
        return std::numeric_limits<float>::infinity();

    float difference = 0.0f;
    for (int c = 0; c < a.getNumChannels(); ++c)
    {
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            const auto sampleDifference = std::abs (a.getSample (c, i) - b.getSample (c, i));
            if (std::isnan (sampleDifference))
                return std::numeric_limits<float>::infinity();

            difference = juce::jmax (difference, sampleDifference);
        }
    }

    return difference;
}

// Returns the residual energy relative to the expected energy in decibels. If the residual is
// 1e-12 of the signal energy, the result is -120. A shape mismatch returns 0 dB, which fails any
// negative limit.
double nullDepthDecibels (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected)
{
    if (actual.getNumChannels() != expected.getNumChannels() || actual.getNumSamples() != expected.getNumSamples())
        return 0.0;

    double difference = 0.0, signal = 0.0;

    for (int c = 0; c < expected.getNumChannels(); ++c)
        for (int i = 0; i < expected.getNumSamples(); ++i)
        {
            const auto e = (double) expected.getSample (c, i);
            difference += juce::square ((double) actual.getSample (c, i) - e);
            signal += e * e;
        }

    // The 1e-300 floors keep log10 finite when the buffers are identical or the expected audio is
    // silent.
    return 10.0 * std::log10 (juce::jmax (difference, 1.0e-300) / juce::jmax (signal, 1.0e-300));
}
