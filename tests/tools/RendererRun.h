/*
 * Lets the renderer tests run a program and capture its exit code and output. It also provides a
 * fixture that writes, truncates and reads audio files inside a per-test folder, which is removed
 * after each test.
 */
#pragma once

#include "../engine/EngineTestUtils.h"

// Runs the built renderer as a user does and keeps its files in a temporary folder.
namespace RendererRun
{
struct CommandResult
{
    int exitCode;
    juce::String output;
};

// The program's exit code and its standard output and error, interleaved.
inline CommandResult runCommand (const juce::StringArray& command)
{
    juce::ChildProcess process;
    // A program that cannot start gives exit code -1 and a message, so a test's exit-code check
    // fails and prints why.
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return { -1, "could not start " + command[0] };

    // All output is read before waiting, so a program that fills the pipe is not left blocked. The
    // wait then allows up to 60 seconds.
    const auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    return { (int) process.getExitCode(), output };
}

inline CommandResult runRenderer (const juce::StringArray& arguments)
{
    juce::StringArray command { NORVANE_RENDER_PATH };
    command.addArray (arguments);
    return runCommand (command);
}

class RendererTest : public ::testing::Test
{
protected:
    juce::TemporaryFile folderName;
    // This member is initialised after folderName because of the declaration order, so it takes
    // the temporary file's unused path. SetUp makes that path a folder, and TearDown deletes it
    // with everything inside.
    juce::File folder = folderName.getFile();

    void SetUp() override { folder.createDirectory(); }
    void TearDown() override { folder.deleteRecursively(); }

    juce::File writeAudioFile (const juce::String& name, const juce::AudioBuffer<float>& audio, double sampleRate, int bitsPerSample = 32)
    {
        const auto file = folder.getChildFile (name);
        file.getParentDirectory().createDirectory();
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        // The format is chosen by the extension of the name. The writer takes the released stream,
        // and the file is finished when the writer is destroyed as this method returns.
        std::unique_ptr<juce::AudioFormatWriter> writer (formats.findFormatForFileExtension (file.getFileExtension())
                                                             ->createWriterFor (file.createOutputStream().release(), sampleRate,
                                                                                (unsigned int) audio.getNumChannels(), bitsPerSample, {}, 0));
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
        return file;
    }

    juce::File writeWav (const juce::String& name, const juce::AudioBuffer<float>& audio, double sampleRate)
    {
        return writeAudioFile (name, audio, sampleRate);
    }

    // The first bytes of a file, as an interrupted copy or download leaves it.
    juce::File writeCutCopy (const juce::File& file, const juce::String& name, size_t bytes)
    {
        juce::MemoryBlock data;
        file.loadFileAsData (data);
        const auto cut = folder.getChildFile (name);
        // bytes must not exceed the source file's size. Keeping, for example, 10000 bytes of a WAV
        // keeps its header, which still claims the full length.
        cut.replaceWithData (data.getData(), bytes);
        return cut;
    }

    static std::unique_ptr<juce::AudioFormatReader> openAudio (const juce::File& file)
    {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        return std::unique_ptr<juce::AudioFormatReader> (formats.createReaderFor (file));
    }

    static juce::AudioBuffer<float> readWav (const juce::File& file)
    {
        const auto reader = openAudio (file);
        // Reads as many frames as the header claims. The last two arguments ask for both the left
        // and the right channel to be filled.
        juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
        reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
        return audio;
    }

    juce::String path (const juce::String& name) const { return folder.getChildFile (name).getFullPathName(); }
};
} // namespace RendererRun
