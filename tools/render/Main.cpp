#include "DemoSignal.h"
#include "EditorSnapshot.h"
#include "OfflineRender.h"
#include "PluginProcessor.h"
#include "ParameterLayout.h"
#include "PresetManager.h"

#include <cstdio>
#include <optional>
#include <unistd.h>

namespace
{
const char* const usage =
    "usage: norvane-render IN OUT [--preset NAME|FILE.xml] [--set id=value]... [--gain-match on|off]\n"
    "                      [--block-size N] [--sample-format 16|24|32f] [--keep-latency] [--quiet]\n"
    "                      [--save-state FILE] [--settings-after-prepare]\n"
    "       norvane-render --make-demo OUT\n"
    "       norvane-render --snapshot FILE.png [--preset NAME|FILE.xml] [--set id=value]... [--gain-match on|off]\n"
    "       norvane-render --list-presets\n"
    "       norvane-render --list-parameters\n";

struct Options
{
    juce::File input, output;
    juce::File snapshot;
    juce::String preset;
    juce::StringPairArray settings;
    juce::StringArray settingOrder;
    juce::String gainMatch;
    juce::File stateFile;
    int blockSize = 512;
    int bitsPerSample = 32;
    bool keepLatency = false;
    bool settingsAfterPrepare = false;
    bool quiet = false;
};

juce::Result fail (const juce::String& message) { return juce::Result::fail (message); }

bool isWholeNumberIn (const juce::String& text, int minimum, int maximum)
{
    return text.isNotEmpty() && text.containsOnly ("0123456789") && text.length() < 9
           && text.getIntValue() >= minimum && text.getIntValue() <= maximum;
}

juce::Result parseOption (const juce::String& option, const juce::String& value, Options& options)
{
    if (option == "--preset")
        options.preset = value;
    else if (option == "--snapshot")
        options.snapshot = juce::File::getCurrentWorkingDirectory().getChildFile (value);
    else if (option == "--set")
    {
        if (! value.contains ("="))
            return fail ("--set takes id=value, not \"" + value + "\"");

        const auto id = value.upToFirstOccurrenceOf ("=", false, false).trim();
        options.settings.set (id, value.fromFirstOccurrenceOf ("=", false, false).trim());
        options.settingOrder.addIfNotAlreadyThere (id);
    }
    else if (option == "--gain-match")
    {
        options.gainMatch = value.toLowerCase();
        if (options.gainMatch != "on" && options.gainMatch != "off")
            return fail ("--gain-match takes on or off, not \"" + value + "\"");
    }
    else if (option == "--block-size")
    {
        if (! isWholeNumberIn (value, 1, 65536))
            return fail ("--block-size takes a whole number from 1 to 65536, not \"" + value + "\"");

        options.blockSize = value.getIntValue();
    }
    else if (option == "--sample-format")
    {
        if (value != "16" && value != "24" && value != "32f")
            return fail ("--sample-format takes 16, 24 or 32f, not \"" + value + "\"");

        options.bitsPerSample = value.getIntValue();
    }
    else if (option == "--save-state")
        options.stateFile = juce::File::getCurrentWorkingDirectory().getChildFile (value);

    return juce::Result::ok();
}

juce::Result parseArguments (const juce::StringArray& args, Options& options)
{
    const juce::StringArray optionsWithValue { "--preset", "--set", "--gain-match", "--block-size", "--sample-format",
                                               "--save-state", "--snapshot" };
    juce::StringArray files;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];

        if (optionsWithValue.contains (arg))
        {
            if (i + 1 >= args.size())
                return fail (arg + " needs a value");

            if (auto result = parseOption (arg, args[++i], options); result.failed())
                return result;
        }
        else if (arg == "--keep-latency")
            options.keepLatency = true;
        else if (arg == "--settings-after-prepare")
            options.settingsAfterPrepare = options.keepLatency = true;
        else if (arg == "--quiet")
            options.quiet = true;
        else if (arg.startsWith ("--"))
            return fail ("unknown option " + arg + "\n" + usage);
        else
            files.add (arg);
    }

    if (options.snapshot != juce::File())
        return files.isEmpty() ? juce::Result::ok()
                               : fail ("--snapshot takes no audio files, but got " + files.joinIntoString (" ") + "\n" + usage);

    if (files.size() != 2)
        return fail (juce::String ("expected an input and an output file\n") + usage);

    options.input = juce::File::getCurrentWorkingDirectory().getChildFile (files[0]);
    options.output = juce::File::getCurrentWorkingDirectory().getChildFile (files[1]);
    return juce::Result::ok();
}

juce::String rangeText (juce::RangedAudioParameter& parameter)
{
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (&parameter))
        return choice->choices.joinIntoString ("/");

    const auto& range = parameter.getNormalisableRange();
    return juce::String (range.start, 1) + " to " + juce::String (range.end, 1);
}

void listParameters (NorvaneProcessor& processor)
{
    std::printf ("%-18s %-19s %-16s %-8s %s\n", "ID", "NAME", "RANGE", "DEFAULT", "UNIT");

    for (auto* p : processor.getParameters())
    {
        auto& parameter = *dynamic_cast<juce::RangedAudioParameter*> (p);
        std::printf ("%-18s %-19s %-16s %-8s %s\n",
                     parameter.getParameterID().toRawUTF8(),
                     parameter.getName (64).toRawUTF8(),
                     rangeText (parameter).toRawUTF8(),
                     parameter.getText (parameter.getDefaultValue(), 16).toRawUTF8(),
                     parameter.getLabel().toRawUTF8());
    }
}

void listPresets()
{
    for (const auto& preset : factoryPresets)
        std::printf ("%s\n", juce::String (preset.name).toRawUTF8());
}

juce::StringArray parameterIds (NorvaneProcessor& processor)
{
    juce::StringArray ids;
    for (auto* p : processor.getParameters())
        ids.add (dynamic_cast<juce::RangedAudioParameter*> (p)->getParameterID());
    return ids;
}

bool isNumber (const juce::String& text)
{
    return text.isNotEmpty() && text.retainCharacters ("+-.0123456789eE") == text
           && text.containsAnyOf ("0123456789");
}

juce::Result applySetting (NorvaneProcessor& processor, const juce::String& id, const juce::String& text)
{
    auto* parameter = processor.apvts.getParameter (id);
    if (parameter == nullptr)
        return fail ("unknown parameter \"" + id + "\"; valid IDs: " + parameterIds (processor).joinIntoString (", "));

    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
    {
        const auto index = choice->choices.indexOf (text, true);
        if (index < 0)
            return fail (id + " takes " + choice->choices.joinIntoString ("/") + ", not \"" + text + "\"");

        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) index));
        return juce::Result::ok();
    }

    const auto& range = parameter->getNormalisableRange();
    const auto value = text.getFloatValue();

    if (! isNumber (text) || value < range.start || value > range.end)
        return fail (id + " takes a number from " + rangeText (*parameter) + ", not \"" + text + "\"");

    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    return juce::Result::ok();
}

juce::Result applyPresetFile (NorvaneProcessor& processor, const juce::File& file)
{
    if (! file.existsAsFile())
        return fail ("preset file not found: " + file.getFullPathName());

    const auto xml = juce::parseXML (file);
    if (xml == nullptr)
        return fail ("not a preset file: " + file.getFullPathName() + " (not XML)");

    if (auto result = applyPresetXml (*xml, processor.apvts); result.failed())
        return fail ("not a preset file: " + file.getFullPathName() + " (" + result.getErrorMessage() + ")");

    return juce::Result::ok();
}

juce::Result applyPreset (NorvaneProcessor& processor, const juce::String& nameOrFile)
{
    if (nameOrFile.endsWithIgnoreCase (".xml"))
        return applyPresetFile (processor, juce::File::getCurrentWorkingDirectory().getChildFile (nameOrFile));

    const auto* preset = findFactoryPreset (nameOrFile);
    if (preset == nullptr)
    {
        juce::StringArray names;
        for (const auto& p : factoryPresets)
            names.add (p.name);

        return fail ("unknown preset \"" + nameOrFile + "\"; factory presets: " + names.joinIntoString (", "));
    }

    return applyPresetXml (*createPresetXml (*preset), processor.apvts);
}

juce::Result readAudio (const juce::File& file, juce::AudioFormatManager& formats, juce::AudioBuffer<float>& samples, double& sampleRate)
{
    if (! file.existsAsFile())
        return fail ("input file not found: " + file.getFullPathName());

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return fail ("cannot read " + file.getFullPathName() + ": not a WAV, AIFF or FLAC file");

    if (reader->numChannels < 1 || reader->numChannels > 2)
        return fail (file.getFileName() + " has " + juce::String (reader->numChannels) + " channels; only mono and stereo are supported");

    if (reader->lengthInSamples > std::numeric_limits<int>::max() / 2)
        return fail (file.getFileName() + " is too long");

    sampleRate = reader->sampleRate;
    samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    if (! reader->read (&samples, 0, (int) reader->lengthInSamples, 0, true, true))
        return fail ("cannot read the audio of " + file.getFullPathName());

    return juce::Result::ok();
}

// Written to a temporary file first, which replaces the target only once it is complete.
juce::Result writeAudio (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate,
                         int bitsPerSample, juce::AudioFormatManager& formats)
{
    auto* format = formats.findFormatForFileExtension (file.getFileExtension());
    if (format == nullptr)
        return fail ("cannot write " + file.getFileName() + ": use a .wav, .aif, .aiff or .flac name");

    if (! format->getPossibleBitDepths().contains (bitsPerSample))
        return fail (format->getFormatName() + " cannot store " + juce::String (bitsPerSample) + "-bit samples");

    juce::TemporaryFile temporary (file);
    {
        auto stream = temporary.getFile().createOutputStream();
        if (stream == nullptr)
            return fail ("cannot write to " + file.getParentDirectory().getFullPathName());

        std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), sampleRate,
                                                                                  (unsigned int) samples.getNumChannels(),
                                                                                  bitsPerSample, {}, 0));
        if (writer == nullptr)
            return fail ("cannot write " + file.getFileName() + " as " + format->getFormatName()
                         + " at " + juce::String (sampleRate) + " Hz");

        stream.release(); // the writer owns the stream now
        if (! writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples()) || ! writer->flush())
            return fail ("writing " + file.getFileName() + " failed");
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        return fail ("cannot replace " + file.getFullPathName());

    return juce::Result::ok();
}

struct Level
{
    float peakDb, rmsDb;
};

Level levelOf (const juce::AudioBuffer<float>& buffer)
{
    double sumSquares = 0.0;
    float peak = 0.0f;

    for (int c = 0; c < buffer.getNumChannels(); ++c)
    {
        const auto* samples = buffer.getReadPointer (c);
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            peak = juce::jmax (peak, std::abs (samples[i]));
            sumSquares += (double) samples[i] * samples[i];
        }
    }

    const auto count = juce::jmax (1, buffer.getNumChannels() * buffer.getNumSamples());
    return { juce::Decibels::gainToDecibels (peak, -200.0f),
             juce::Decibels::gainToDecibels ((float) std::sqrt (sumSquares / count), -200.0f) };
}

juce::String settingsText (NorvaneProcessor& processor)
{
    juce::StringArray changed;
    for (auto* p : processor.getParameters())
    {
        auto& parameter = *dynamic_cast<juce::RangedAudioParameter*> (p);
        if (parameter.getValue() != parameter.getDefaultValue())
            changed.add (parameter.getParameterID() + "=" + parameter.getCurrentValueAsText());
    }

    changed.add (juce::String ("gain-match=") + (processor.autoGainEnabled ? "on" : "off"));
    return changed.joinIntoString (" ");
}

RenderProgress progressBar (bool show)
{
    if (! show || ! isatty (STDERR_FILENO))
        return {};

    return [lastShown = -1] (double fraction) mutable
    {
        const auto percent = (int) (fraction * 100.0);
        if (percent == lastShown)
            return;

        lastShown = percent;
        const auto filled = percent * 40 / 100;
        std::fprintf (stderr, "\r[%s%s] %3d%%", std::string ((size_t) filled, '#').c_str(),
                      std::string ((size_t) (40 - filled), ' ').c_str(), percent);
        if (percent == 100)
            std::fprintf (stderr, "\n");
    };
}

juce::Result configure (NorvaneProcessor& processor, const Options& options)
{
    if (options.preset.isNotEmpty())
        if (auto result = applyPreset (processor, options.preset); result.failed())
            return result;

    for (const auto& id : options.settingOrder)
        if (auto result = applySetting (processor, id, options.settings[id]); result.failed())
            return result;

    if (options.gainMatch.isNotEmpty())
        processor.autoGainEnabled = options.gainMatch == "on";

    // The engine starts in the chosen mode, as it does after a host restores this setting.
    chooseOversampling (processor, (int) processor.apvts.getRawParameterValue (ParameterLayout::IDs::oversampling)->load());
    return juce::Result::ok();
}

// The state block a host would store for these settings, as the processor writes it.
juce::MemoryBlock stateOf (NorvaneProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

juce::Result saveState (const juce::MemoryBlock& state, const juce::File& file)
{
    if (! file.replaceWithData (state.getData(), state.getSize()))
        return fail ("cannot write the state to " + file.getFullPathName());

    return juce::Result::ok();
}

juce::Result render (const Options& options)
{
    if (options.input.getLinkedTarget() == options.output.getLinkedTarget())
        return fail ("the output would overwrite the input; choose another output file");

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    NorvaneProcessor configured;
    if (auto result = configure (configured, options); result.failed())
        return result;

    const auto state = stateOf (configured);
    if (options.stateFile != juce::File())
        if (auto result = saveState (state, options.stateFile); result.failed())
            return result;

    // An LV2 host reopening a session prepares the plug-in with its defaults when it creates
    // it and restores the session's settings afterwards.
    std::optional<NorvaneProcessor> configuredLate;
    if (options.settingsAfterPrepare)
        configuredLate.emplace();

    auto& processor = configuredLate ? *configuredLate : configured;

    juce::AudioBuffer<float> input;
    double sampleRate = 0.0;
    if (auto result = readAudio (options.input, formats, input, sampleRate); result.failed())
        return result;

    OfflineRenderSettings settings;
    settings.sampleRate = sampleRate;
    settings.blockSize = options.blockSize;
    settings.alignToInput = ! options.keepLatency;

    // The session arrives as a state block, as the host restores it.
    if (configuredLate)
        settings.afterPrepare = [&] { configuredLate->setStateInformation (state.getData(), (int) state.getSize()); };

    const auto output = renderOffline (processor, input, settings, progressBar (! options.quiet));
    if (auto result = writeAudio (options.output, output, sampleRate, options.bitsPerSample, formats); result.failed())
        return result;

    const auto in = levelOf (input);
    const auto out = levelOf (output);
    std::printf ("%s -> %s: in peak %.1f dBFS RMS %.1f dBFS, out peak %.1f dBFS RMS %.1f dBFS, latency %d samples%s, %s\n",
                 options.input.getFileName().toRawUTF8(), options.output.getFileName().toRawUTF8(),
                 (double) in.peakDb, (double) in.rmsDb, (double) out.peakDb, (double) out.rmsDb,
                 processor.getLatencySamples(), options.keepLatency ? " (kept)" : " (trimmed)",
                 settingsText (processor).toRawUTF8());
    return juce::Result::ok();
}

// Eight seconds of generated stereo material at 48 kHz, for a first listen without an audio file.
juce::Result makeDemo (const juce::String& path)
{
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);
    constexpr double sampleRate = 48000.0;

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    if (auto result = writeAudio (file, makeDemoSignal (sampleRate, 8.0), sampleRate, 24, formats); result.failed())
        return result;

    std::printf ("wrote %s (8 s, 48 kHz stereo demo)\n", file.getFullPathName().toRawUTF8());
    return juce::Result::ok();
}

juce::Result snapshot (const Options& options)
{
    NorvaneProcessor processor;
    if (auto result = configure (processor, options); result.failed())
        return result;

    if (auto result = writeEditorSnapshot (processor, options.snapshot); result.failed())
        return result;

    std::printf ("editor -> %s: %s\n", options.snapshot.getFileName().toRawUTF8(), settingsText (processor).toRawUTF8());
    return juce::Result::ok();
}

juce::Result run (const juce::StringArray& args)
{
    if (const auto index = args.indexOf ("--make-demo"); index >= 0)
    {
        if (index + 1 >= args.size())
            return fail ("--make-demo needs an output file");

        return makeDemo (args[index + 1]);
    }

    if (args.contains ("--list-parameters"))
    {
        NorvaneProcessor processor;
        listParameters (processor);
        return juce::Result::ok();
    }

    if (args.contains ("--list-presets"))
    {
        listPresets();
        return juce::Result::ok();
    }

    if (args.contains ("--help") || args.contains ("-h"))
    {
        std::printf ("%s", usage);
        return juce::Result::ok();
    }

    Options options;
    if (auto result = parseArguments (args, options); result.failed())
        return result;

    return options.snapshot != juce::File() ? snapshot (options) : render (options);
}
}

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    const auto result = run (args);
    if (result.failed())
    {
        std::fprintf (stderr, "norvane-render: %s\n", result.getErrorMessage().trimEnd().toRawUTF8());
        return 1;
    }

    return 0;
}
