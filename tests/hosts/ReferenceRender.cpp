/*
 * Renders a signal through the reference renderer, run as a child process, to get what the
 * in-process processor produces, so host renders can be compared with it. renderReference writes
 * the input to a temporary WAV file and turns ReferenceSettings into command-line flags. It reads
 * back the rendered WAV and the state file, and parses the latency from the renderer's printed
 * output. The temporary files are deleted when they go out of scope at the end of the call.
 * hostTestSignal builds a repeatable input, and parameterValuesIn reads plain parameter values
 * back out of a state block.
 */
#include "ReferenceRender.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>

namespace
{
// Writes 32-bit samples to match the renderer's "--sample-format 32f". The writer owns the stream,
// and destroying it at the end of the function finishes the file before the renderer opens it.
void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (file.createOutputStream().release(), sampleRate,
                                                                          (unsigned int) audio.getNumChannels(), 32, {}, 0));
    writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

// Returns an empty buffer, with no channels and no samples, when the file cannot be read as WAV.
juce::AudioBuffer<float> readWav (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    if (reader == nullptr)
        return {};

    juce::AudioBuffer<float> audio ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

// The renderer's summary line says "latency N samples".
int latencyIn (const juce::String& summary)
{
    // For example, "... latency 128 samples" leaves "128 samples", which gives 128. A summary with
    // no "latency " leaves empty text, and "latency unknown" does not start with a digit; both
    // give -1.
    const auto text = summary.fromFirstOccurrenceOf ("latency ", false, false);
    return text.isNotEmpty() && juce::CharacterFunctions::isDigit (text[0]) ? text.getIntValue() : -1;
}
}

// On any failure only error is filled: audio stays empty and latency stays -1.
ReferenceRender renderReference (const juce::AudioBuffer<float>& input, double sampleRate, const ReferenceSettings& settings)
{
    ReferenceRender result;
    const juce::TemporaryFile inFile (".wav"), outFile (".wav"), stateFile (".state");
    writeWav (inFile.getFile(), input, sampleRate);

    // The program started is command[0]. "--keep-latency" keeps the output aligned the way a host
    // records it.
    juce::StringArray command { NORVANE_RENDER_PATH, inFile.getFile().getFullPathName(), outFile.getFile().getFullPathName(),
                                "--keep-latency", "--sample-format", "32f", "--block-size", juce::String (settings.blockSize),
                                "--save-state", stateFile.getFile().getFullPathName(), "--quiet" };

    if (settings.preset.isNotEmpty())
        command.addArray ({ "--preset", settings.preset });

    for (const auto& setting : settings.settings)
        command.addArray ({ "--set", setting });

    if (settings.gainMatch)
        command.addArray ({ "--gain-match", "on" });

    if (settings.settingsAfterPrepare)
        command.add ("--settings-after-prepare");

    if (settings.renderOversampling.isNotEmpty())
        command.addArray ({ "--render-oversampling", settings.renderOversampling });

    if (settings.saturation.isNotEmpty())
        command.addArray ({ "--saturation", settings.saturation });

    juce::ChildProcess renderer;
    if (! renderer.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        result.error = "cannot start " + command[0];
        return result;
    }

    // The output text read here serves both as the failure message and as the source of the
    // latency.
    const auto output = renderer.readAllProcessOutput();
    // The renderer has up to 120 seconds to finish. A non-zero exit code also counts as failure.
    if (! renderer.waitForProcessToFinish (120000) || renderer.getExitCode() != 0)
    {
        result.error = command.joinIntoString (" ") + " failed: " + output;
        return result;
    }

    result.audio = readWav (outFile.getFile());
    stateFile.getFile().loadFileAsData (result.state);
    result.latency = latencyIn (output);
    return result;
}

// Only LV2 sets settingsAfterPrepare to true. For VST3 it is forced to false, whatever the caller
// passed.
ReferenceSettings asRestoredBy (PluginKind kind, ReferenceSettings settings)
{
    settings.settingsAfterPrepare = kind == PluginKind::lv2;
    return settings;
}

// The fixed seed makes every call return the same samples, so the reference and the host get
// identical input.
juce::AudioBuffer<float> hostTestSignal (int numChannels, int numSamples, double sampleRate)
{
    juce::AudioBuffer<float> signal (numChannels, numSamples);
    juce::Random noise (20240611);
    const auto twoPi = juce::MathConstants<double>::twoPi;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto t = i / sampleRate;
        // The level of the 110 Hz tone rises linearly from 0.05 at the first sample towards 0.8 at
        // the last.
        const auto swell = 0.05 + 0.75 * i / numSamples;
        const auto low = swell * std::sin (twoPi * 110.0 * t);
        // Splits the signal into runs of 4800 samples and fills the second of every three with
        // noise. Because the noise is drawn once per sample, every channel gets the same burst.
        const auto burst = (i / 4800) % 3 == 1 ? 0.3 * (noise.nextDouble() * 2.0 - 1.0) : 0.0;
        // Every 7000 samples, a 24-sample ramp falls from 0.8 towards zero.
        const auto click = i % 7000 < 24 ? 0.8 * (1.0 - (i % 7000) / 24.0) : 0.0;

        for (int c = 0; c < numChannels; ++c)
        {
            // Channel 0 gets 1250 Hz and every other channel gets 1733 Hz, each with a phase
            // offset of c radians.
            const auto tone = 0.2 * std::sin (twoPi * (c == 0 ? 1250.0 : 1733.0) * t + c);
            signal.setSample (c, i, (float) (low + tone + burst + click));
        }
    }

    return signal;
}

// Any id without a matching child is skipped, so later values shift forward. A block that does not
// parse as XML gives an empty vector.
std::vector<double> parameterValuesIn (const juce::MemoryBlock& state)
{
    std::vector<double> values;
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());

    if (xml != nullptr)
        for (const auto& id : parameterIds)
            if (const auto* child = xml->getChildByAttribute ("id", id))
                values.push_back (child->getDoubleAttribute ("value"));

    return values;
}
