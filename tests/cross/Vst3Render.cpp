// Renders an audio file through the built VST3 as a host loads it: JUCE's VST3 hosting opens the
// plug-in (on Windows the module inside the bundle, Contents/x86_64-win/Norvane.vst3), restores a
// state the renderer saved (norvane-render --save-state) as a host reopening a session delivers
// it, and the offline render runs block by block as the renderer's does.
//
//   norvane-vst3-render PLUGIN STATE IN.wav OUT.wav
//
// OUT.wav is 32-bit float, aligned to the input as the renderer writes it.

#include "OfflineRender.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdio>

namespace
{
juce::AudioBuffer<float> readWav (const juce::File& file, double& sampleRate)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return {};

    sampleRate = reader->sampleRate;
    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    file.deleteFile();
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), sampleRate,
                                                                          (unsigned int) audio.getNumChannels(), 32, {}, 0));
    return writer != nullptr && writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

// JUCE's VST3 hosting keeps a plug-in's state inside its own document.
void restoreState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& processorState)
{
    juce::XmlElement session ("VST3PluginState");
    session.createNewChildElement ("IComponent")->addTextElement (processorState.toBase64Encoding());
    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (session, hostState);
    plugin.setStateInformation (hostState.getData(), (int) hostState.getSize());
}

int fail (const juce::String& message)
{
    std::fprintf (stderr, "norvane-vst3-render: %s\n", message.toRawUTF8());
    return 1;
}
}

int main (int argc, char** argv)
{
    if (argc != 5)
        return fail ("usage: norvane-vst3-render PLUGIN STATE IN.wav OUT.wav");

    const juce::ScopedJuceInitialiser_GUI framework;
    const juce::File pluginFile (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const juce::File stateFile (juce::File::getCurrentWorkingDirectory().getChildFile (argv[2]));
    const juce::File inFile (juce::File::getCurrentWorkingDirectory().getChildFile (argv[3]));
    const juce::File outFile (juce::File::getCurrentWorkingDirectory().getChildFile (argv[4]));

    double sampleRate = 0.0;
    const auto input = readWav (inFile, sampleRate);
    if (input.getNumSamples() == 0)
        return fail ("cannot read " + inFile.getFullPathName());

    juce::MemoryBlock state;
    if (! stateFile.loadFileAsData (state))
        return fail ("cannot read " + stateFile.getFullPathName());

    OfflineRenderSettings settings;
    settings.sampleRate = sampleRate;

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, pluginFile.getFullPathName());
    if (found.isEmpty())
        return fail ("no VST3 plug-in in " + pluginFile.getFullPathName());

    juce::String error;
    auto plugin = format.createInstanceFromDescription (*found.getFirst(), sampleRate, settings.blockSize, error);
    if (plugin == nullptr)
        return fail ("cannot load " + pluginFile.getFullPathName() + ": " + error);

    restoreState (*plugin, state);
    const auto output = renderOffline (*plugin, input, settings);

    if (! writeWav (outFile, output, sampleRate))
        return fail ("cannot write " + outFile.getFullPathName());

    return 0;
}
