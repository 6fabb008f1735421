#include "OfflineRender.h"
#include "PluginProcessor.h"
#include "ParameterLayout.h"
#include "PresetManager.h"

#include <cstdio>
#include <unistd.h>

namespace
{
const char* const usage =
    "usage: norvane-render IN OUT [--preset NAME|FILE.xml] [--set id=value]... [--gain-match on|off]\n"
    "                      [--block-size N] [--sample-format 16|24|32f] [--keep-latency] [--quiet]\n"
    "       norvane-render --list-presets\n"
    "       norvane-render --list-parameters\n";

struct Options
{
    juce::File input, output;
    juce::String preset;
    juce::StringPairArray settings;
    juce::StringArray settingOrder;
    juce::String gainMatch;
    int blockSize = 512;
    int bitsPerSample = 32;
    bool keepLatency = false;
    bool quiet = false;
};

struct Failure
{
    juce::String message;
};

[[noreturn]] void fail (const juce::String& message) { throw Failure { message }; }

juce::String nextValue (const juce::StringArray& args, int& i)
{
    if (i + 1 >= args.size())
        fail (args[i] + " needs a value");

    return args[++i];
}

int parseBlockSize (const juce::String& text)
{
    if (! text.containsOnly ("0123456789") || text.isEmpty() || text.getLargeIntValue() < 1 || text.getLargeIntValue() > 65536)
        fail ("--block-size takes a whole number from 1 to 65536, not \"" + text + "\"");

    return text.getIntValue();
}

int parseSampleFormat (const juce::String& text)
{
    if (text == "16" || text == "24")
        return text.getIntValue();

    if (text == "32f")
        return 32;

    fail ("--sample-format takes 16, 24 or 32f, not \"" + text + "\"");
}

Options parseArguments (const juce::StringArray& args)
{
    Options options;
    juce::StringArray files;

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];

        if (arg == "--preset")
            options.preset = nextValue (args, i);
        else if (arg == "--set")
        {
            const auto assignment = nextValue (args, i);
            if (! assignment.contains ("="))
                fail ("--set takes id=value, not \"" + assignment + "\"");

            const auto id = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
            options.settings.set (id, assignment.fromFirstOccurrenceOf ("=", false, false).trim());
            options.settingOrder.addIfNotAlreadyThere (id);
        }
        else if (arg == "--gain-match")
        {
            options.gainMatch = nextValue (args, i).toLowerCase();
            if (options.gainMatch != "on" && options.gainMatch != "off")
                fail ("--gain-match takes on or off, not \"" + options.gainMatch + "\"");
        }
        else if (arg == "--block-size")
            options.blockSize = parseBlockSize (nextValue (args, i));
        else if (arg == "--sample-format")
            options.bitsPerSample = parseSampleFormat (nextValue (args, i));
        else if (arg == "--keep-latency")
            options.keepLatency = true;
        else if (arg == "--quiet")
            options.quiet = true;
        else if (arg.startsWith ("--"))
            fail ("unknown option " + arg + "\n" + usage);
        else
            files.add (arg);
    }

    if (files.size() != 2)
        fail (juce::String ("expected an input and an output file\n") + usage);

    options.input = juce::File::getCurrentWorkingDirectory().getChildFile (files[0]);
    options.output = juce::File::getCurrentWorkingDirectory().getChildFile (files[1]);
    return options;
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
        const auto defaultValue = parameter.getCurrentValueAsText();
        std::printf ("%-18s %-19s %-16s %-8s %s\n",
                     parameter.getParameterID().toRawUTF8(),
                     parameter.getName (64).toRawUTF8(),
                     rangeText (parameter).toRawUTF8(),
                     parameter.getText (parameter.getDefaultValue(), 16).toRawUTF8(),
                     parameter.getLabel().toRawUTF8());
        juce::ignoreUnused (defaultValue);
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

void applySetting (NorvaneProcessor& processor, const juce::String& id, const juce::String& text)
{
    auto* parameter = processor.apvts.getParameter (id);
    if (parameter == nullptr)
        fail ("unknown parameter \"" + id + "\"; valid IDs: " + parameterIds (processor).joinIntoString (", "));

    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
    {
        const auto index = choice->choices.indexOf (text, true);
        if (index < 0)
            fail (id + " takes " + choice->choices.joinIntoString ("/") + ", not \"" + text + "\"");

        parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) index));
        return;
    }

    const auto& range = parameter->getNormalisableRange();
    const auto trimmed = text.trim();
    const auto isNumber = trimmed.isNotEmpty() && trimmed.retainCharacters ("+-.0123456789eE") == trimmed;
    const auto value = trimmed.getFloatValue();

    if (! isNumber || value < range.start || value > range.end)
        fail (id + " takes a number from " + juce::String (range.start, 1) + " to " + juce::String (range.end, 1) + ", not \"" + text + "\"");

    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

void applyPreset (NorvaneProcessor& processor, const juce::String& nameOrFile)
{
    if (nameOrFile.endsWithIgnoreCase (".xml"))
    {
        const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (nameOrFile);
        if (! file.existsAsFile())
            fail ("preset file not found: " + file.getFullPathName());

        const auto xml = juce::parseXML (file);
        juce::String reason;
        if (xml == nullptr || ! applyPresetXml (*xml, processor.apvts, reason))
            fail ("not a preset file: " + file.getFullPathName() + (reason.isNotEmpty() ? " (" + reason + ")" : juce::String()));

        return;
    }

    const auto* preset = findFactoryPreset (nameOrFile);
    if (preset == nullptr)
    {
        juce::StringArray names;
        for (const auto& p : factoryPresets)
            names.add (p.name);
        fail ("unknown preset \"" + nameOrFile + "\"; factory presets: " + names.joinIntoString (", "));
    }

    applyPresetXml (*createPresetXml (*preset), processor.apvts, *(new juce::String()));
}
}

namespace
{
struct Audio
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 0.0;
};

Audio readAudio (const juce::File& file, juce::AudioFormatManager& formats)
{
    if (! file.existsAsFile())
        fail ("input file not found: " + file.getFullPathName());

    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        fail ("cannot read " + file.getFullPathName() + ": not a WAV, AIFF or FLAC file");

    if (reader->numChannels < 1 || reader->numChannels > 2)
        fail (file.getFileName() + " has " + juce::String (reader->numChannels) + " channels; only mono and stereo are supported");

    if (reader->lengthInSamples > std::numeric_limits<int>::max())
        fail (file.getFileName() + " is too long");

    Audio audio;
    audio.sampleRate = reader->sampleRate;
    audio.samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    if (! reader->read (&audio.samples, 0, (int) reader->lengthInSamples, 0, true, true))
        fail ("cannot read the audio of " + file.getFullPathName());

    return audio;
}

void writeAudio (const juce::File& file, const Audio& audio, int bitsPerSample, juce::AudioFormatManager& formats)
{
    auto* format = formats.findFormatForFileExtension (file.getFileExtension());
    if (format == nullptr || ! format->canHandleFile (file))
        fail ("cannot write " + file.getFileName() + ": use a .wav, .aif, .aiff or .flac name");

    if (! format->getPossibleBitDepths().contains (bitsPerSample))
        fail (format->getFormatName() + " cannot store " + juce::String (bitsPerSample) + "-bit samples");

    juce::TemporaryFile temporary (file);
    {
        std::unique_ptr<juce::OutputStream> stream (temporary.getFile().createOutputStream().release());
        if (stream == nullptr)
            fail ("cannot write to " + file.getParentDirectory().getFullPathName());

        std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), audio.sampleRate,
                                                                                  (unsigned int) audio.samples.getNumChannels(),
                                                                                  bitsPerSample, {}, 0));
        if (writer == nullptr)
            fail ("cannot write " + file.getFileName() + " in that format");

        stream.release();
        if (! writer->writeFromAudioSampleBuffer (audio.samples, 0, audio.samples.getNumSamples()))
            fail ("writing " + file.getFileName() + " failed");
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        fail ("cannot replace " + file.getFullPathName());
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

void render (const Options& options)
{
    if (options.input.getLinkedTarget() == options.output.getLinkedTarget())
        fail ("the output would overwrite the input; choose another output file");

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    NorvaneProcessor processor;
    if (options.preset.isNotEmpty())
        applyPreset (processor, options.preset);

    for (const auto& id : options.settingOrder)
        applySetting (processor, id, options.settings[id]);

    if (options.gainMatch.isNotEmpty())
        processor.autoGainEnabled = options.gainMatch == "on";

    // The engine starts in the chosen mode, as it would after a host restored this setting.
    processor.oversamplingMode = (int) processor.oversamplingParam->load();

    auto input = readAudio (options.input, formats);

    OfflineRenderSettings settings;
    settings.sampleRate = input.sampleRate;
    settings.blockSize = options.blockSize;
    settings.alignToInput = ! options.keepLatency;

    Audio output { renderOffline (processor, input.samples, settings, progressBar (! options.quiet)), input.sampleRate };
    writeAudio (options.output, output, options.bitsPerSample, formats);

    const auto in = levelOf (input.samples);
    const auto out = levelOf (output.samples);
    std::printf ("%s -> %s: in peak %.1f dBFS RMS %.1f dBFS, out peak %.1f dBFS RMS %.1f dBFS, latency %d samples%s, %s\n",
                 options.input.getFileName().toRawUTF8(), options.output.getFileName().toRawUTF8(),
                 (double) in.peakDb, (double) in.rmsDb, (double) out.peakDb, (double) out.rmsDb,
                 processor.getLatencySamples(), options.keepLatency ? " (kept)" : " (trimmed)",
                 settingsText (processor).toRawUTF8());
}
}

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    try
    {
        if (args.contains ("--list-parameters"))
        {
            NorvaneProcessor processor;
            listParameters (processor);
            return 0;
        }

        if (args.contains ("--list-presets"))
        {
            listPresets();
            return 0;
        }

        if (args.isEmpty() || args.contains ("--help") || args.contains ("-h"))
        {
            std::printf ("%s", usage);
            return args.isEmpty() ? 2 : 0;
        }

        render (parseArguments (args));
        return 0;
    }
    catch (const Failure& failure)
    {
        std::fprintf (stderr, "norvane-render: %s\n", failure.message.trimEnd().toRawUTF8());
        return 1;
    }
}
