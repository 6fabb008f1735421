#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <functional>

// The plug-in formats built on Linux that a host loads as shared objects.
enum class PluginKind
{
    vst3,
    lv2
};

std::string nameOf (PluginKind kind);

inline void PrintTo (PluginKind kind, std::ostream* stream) { *stream << nameOf (kind); }

// One loaded plug-in: the format that found it stays alive as long as the instance.
struct HostedPlugin
{
    std::unique_ptr<juce::AudioPluginFormat> format;
    std::unique_ptr<juce::AudioPluginInstance> instance;

    juce::AudioPluginInstance* operator->() const { return instance.get(); }
};

// Finds and instantiates the built bundle through JUCE's plug-in hosting, as a host does.
// On failure the instance is empty and the reason has been reported to the running test.
HostedPlugin loadPlugin (PluginKind kind, double sampleRate = 48000.0, int blockSize = 512);

// Asks for equal input and output layouts of a channel count and reports whether the plug-in took them.
bool useChannels (juce::AudioPluginInstance& plugin, int numChannels);

// The IDs of the twelve parameters, in the order the processor declares them.
extern const juce::StringArray parameterIds;

// The twelve parameters in the order the processor declares them, without the bypass and program
// parameters a wrapper adds. VST3 keeps the declared order as the host's order. LV2 parameters carry no order,
// only URIs (the plug-in's URI, a colon and the ID): they are looked up by URI, and a parameter
// that cannot be found is reported and missing from the result.
juce::Array<juce::AudioProcessorParameter*> pluginParameters (PluginKind kind, juce::AudioPluginInstance& plugin);

// Prepares the plug-in and feeds it the input block by block in place, as a host's audio
// callback does. The result is what the host records: the latency is not trimmed.
juce::AudioBuffer<float> renderThroughHost (juce::AudioPluginInstance& plugin, const juce::AudioBuffer<float>& input,
                                            double sampleRate, int blockSize);

// Processes one block of silence, which delivers pending parameter changes to the plug-in.
void processSilence (juce::AudioPluginInstance& plugin, int numSamples);

// The processor's own state block, as the wrapper carries it inside the host's saved state, as
// XML; nullptr if the host's state does not carry one.
std::unique_ptr<juce::XmlElement> processorStateXmlOf (PluginKind kind, juce::AudioPluginInstance& plugin);

// Hands a processor state block to the plug-in the way the host restores a saved session.
void restoreProcessorState (PluginKind kind, juce::AudioPluginInstance& plugin, const juce::MemoryBlock& processorState);

// Runs the message loop until the condition holds; false if it still does not after a generous wait.
bool runMessagesUntil (const std::function<bool()>& condition);

// Runs the message loop for a moment, for work the plug-in or the host hands to it.
void runMessagesFor (int milliseconds);

// Largest absolute difference between two buffers of the same shape; infinity if the shapes differ.
float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b);

// The energy of the difference against the energy of the expected signal, in dB; 0 dB for
// buffers of different shapes.
double nullDepthDecibels (const juce::AudioBuffer<float>& actual, const juce::AudioBuffer<float>& expected);

// Every host test runs once per format.
class HostTest : public ::testing::TestWithParam<PluginKind>
{
protected:
    PluginKind kind() const { return GetParam(); }
};

// Names the instances of a host test after their format.
std::string formatName (const ::testing::TestParamInfo<PluginKind>& test);

#define NORVANE_FOR_EACH_FORMAT(Suite) \
    INSTANTIATE_TEST_SUITE_P (Hosted, Suite, ::testing::Values (PluginKind::vst3, PluginKind::lv2), formatName)
