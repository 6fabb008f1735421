// Loads the built Norvane LV2 and peer LV2 plug-ins through the same hosting code, feeds each
// the same stereo program material in fixed blocks and measures the CPU time of this thread.
// Passes alternate their order, so slow drifts of the machine hit every plug-in alike.
//
// Usage: norvane-side-by-side <path to Norvane.lv2> [--seconds 60] [--passes 7] [--block 512]
//                             [--rates 48000,96000]

#include <juce_audio_processors/juce_audio_processors.h>

#include "BeatMaterial.h"
#include "TemporaryHome.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <time.h>

namespace
{
// The URI under which the LV2 format finds the Norvane bundle; every Norvane subject uses it.
const juce::String norvaneUri { "https://quorinaudio.com/plugins/norvane" };

// A parameter and its value, applied by prepare after prepareToPlay through findParameter.
struct Setting
{
    const char* parameter; // LV2 port symbol, or the last part of a parameter's URI
    const char* value;     // in the port's own units, the label of an enumeration, or "norm:" and
                           // the normalised value
};

// One plug-in under test; an empty job marks Norvane's own entries, which stay out of the per-job
// comparison and the peer chain.
struct Subject
{
    juce::String label;
    juce::String job; // peers doing the same job compete for the cheapest chain
    juce::String uri;
    std::vector<Setting> settings;
};

// Norvane's "Default" preset with tilt, presence and stereo focus away from 0: every stage works.
// The oversampling choice goes by its normalised value: the LV2 bundles JUCE 7 writes give the
// choice's scale points normalised values on a plain 0..2 range, so its labels select the
// wrong mode.
std::vector<Setting> norvaneSettings (const char* oversampling)
{
    // All values but oversampling are in the parameters' own units; the caller gives oversampling
    // as norm:0, norm:0.5 or norm:1, which prepare passes to setValue unchanged.
    return { { "warmth", "35" }, { "character", "0" }, { "transientSoftness", "30" }, { "attackSmooth", "25" },
             { "spectralTilt", "-10" }, { "presence", "2" }, { "cohesion", "25" }, { "stereoFocus", "10" },
             { "oversampling", oversampling } };
}

// Settings moderate enough for program material, firm enough that each plug-in really works;
// the table's last column shows how far each output is from its input.
std::vector<Subject> subjects()
{
    // Subjects that are not installed or lack a listed parameter are skipped at each rate, so the
    // table can hold fewer rows than this list.
    return {
        { "Norvane Off", "", norvaneUri, norvaneSettings ("norm:0") },
        { "Norvane 2x", "", norvaneUri, norvaneSettings ("norm:0.5") },
        { "Norvane 4x", "", norvaneUri, norvaneSettings ("norm:1") },

        { "Calf Saturator", "saturator", "http://calf.sourceforge.net/plugins/Saturator", { { "drive", "5.0" }, { "blend", "10.0" } } },

        { "Calf Compressor", "compressor", "http://calf.sourceforge.net/plugins/Compressor",
          { { "threshold", "0.0625" }, { "ratio", "3.0" }, { "attack", "10.0" }, { "release", "150.0" } } },
        { "ZamCompX2", "compressor", "urn:zamaudio:ZamCompX2",
          { { "thr", "-30.0" }, { "rat", "3.0" }, { "kn", "3.0" }, { "att", "10.0" }, { "rel", "150.0" } } },
        { "LSP Compressor Stereo", "compressor", "http://lsp-plug.in/plugins/lv2/compressor_stereo",
          { { "al", "0.0625" }, { "cr", "3.0" } } },
        { "x42 Dynamic Compressor", "compressor", "http://gareus.org/oss/lv2/darc#stereo",
          { { "threshold", "-35.0" }, { "Ratio", "0.5" } } },

        { "ZaMultiCompX2 (3 bands)", "3-band compressor", "urn:zamaudio:ZaMultiCompX2",
          { { "toggle1", "1.0" }, { "toggle2", "1.0" }, { "toggle3", "1.0" },
            { "thr1", "-35.0" }, { "thr2", "-35.0" }, { "thr3", "-35.0" }, { "rat1", "3.0" }, { "rat2", "3.0" }, { "rat3", "3.0" } } },
        { "Calf Multiband Compressor (4 bands)", "3-band compressor", "http://calf.sourceforge.net/plugins/MultibandCompressor",
          { { "bypass0", "0.0" }, { "bypass1", "0.0" }, { "bypass2", "0.0" }, { "bypass3", "0.0" },
            { "threshold0", "0.03" }, { "threshold1", "0.03" }, { "threshold2", "0.03" }, { "threshold3", "0.03" } } },

        { "SWH DJ EQ (3 bands)", "3-band EQ", "http://plugin.org.uk/swh-plugins/dj_eq", { { "lo", "3.0" }, { "mid", "-2.0" }, { "hi", "2.0" } } },
        { "x42 Parametric EQ", "3-band EQ", "http://gareus.org/oss/lv2/fil4#stereo",
          { { "LSgain", "3.0" }, { "gain2", "-2.0" }, { "HSgain", "2.0" } } },
        { "Calf Equalizer 5 Band", "3-band EQ", "http://calf.sourceforge.net/plugins/Equalizer5Band",
          { { "ls_active", "ON" }, { "ls_level", "1.4" }, { "p2_active", "ON" }, { "p2_level", "0.8" },
            { "hs_active", "ON" }, { "hs_level", "1.3" } } },

        { "Calf Transient Designer", "transient designer", "http://calf.sourceforge.net/plugins/TransientDesigner",
          { { "attack_boost", "-0.5" } } },

        { "Calf Stereo Tools", "stereo width", "http://calf.sourceforge.net/plugins/StereoTools", { { "stereo_base", "0.2" } } },
        { "SWH Matrix Spatialiser", "stereo width", "http://plugin.org.uk/swh-plugins/matrixSpatialiser", { { "width", "40.0" } } },
    };
}

// CLOCK_THREAD_CPUTIME_ID counts only the calling thread's CPU time: time spent waiting is left
// out, and so is work a plug-in hands to threads of its own.
double threadCpuSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec + 1.0e-9 * (double) now.tv_nsec;
}

// Matches a HostedAudioProcessorParameter whose ID is sym: followed by the name, or ends in a
// colon and the name; the first match in the processor's order wins, and parameters of any other
// type are never matched.
juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& symbol)
{
    for (auto* parameter : processor.getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (hosted->getParameterID() == "sym:" + symbol || hosted->getParameterID().endsWith (":" + symbol))
                return parameter;

    return nullptr;
}

// Command-line settings; the defaults match the usage line.
struct Options
{
    juce::File norvaneBundle;
    double seconds = 60.0;
    int passes = 7;
    int blockSize = 512;
    std::vector<double> rates { 48000.0, 96000.0 };
};

// Everything kept per subject across the warm-up and the timed passes; block is sized once in
// prepare and reused for every processBlock call.
struct Loaded
{
    const Subject* subject;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::AudioBuffer<float> block;
    double differenceDb = 0.0; // output against latency-aligned input, relative to the input
    std::vector<double> loads;  // CPU seconds per second of audio, one per pass
};

// For the LV2 format the URI is what findAllTypesForFile looks up; only the first description
// found is instantiated, and on failure error holds the reason.
std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormat& format, const juce::String& uri,
                                                 double rate, int blockSize, juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, uri);

    if (found.isEmpty())
    {
        error = "not installed";
        return {};
    }

    return format.createInstanceFromDescription (*found[0], rate, blockSize, error);
}

// The stereo pair goes to the first two input channels; a side-chain input stays silent.
void fillBlock (juce::AudioBuffer<float>& block, const std::vector<std::vector<float>>& material, int start, int length)
{
    // Clearing first leaves every channel past the first two silent.
    block.clear();

    for (int c = 0; c < 2; ++c)
        block.copyFrom (c, 0, material[(size_t) c].data() + start, length);
}

// Returns false, having printed why, when a listed parameter is missing; the caller then drops the
// subject for this rate.
bool prepare (Loaded& loaded, double rate, int blockSize)
{
    auto& processor = *loaded.instance;
    processor.enableAllBuses();

    // A plug-in whose main buses are not stereo both ways gets stereo on its first input and
    // output bus; other buses keep what enableAllBuses gave them.
    if (processor.getMainBusNumInputChannels() != 2 || processor.getMainBusNumOutputChannels() != 2)
    {
        auto layout = processor.getBusesLayout();
        if (! layout.inputBuses.isEmpty())
            layout.inputBuses.getReference (0) = juce::AudioChannelSet::stereo();
        if (! layout.outputBuses.isEmpty())
            layout.outputBuses.getReference (0) = juce::AudioChannelSet::stereo();
        processor.setBusesLayout (layout);
    }

    // Rate and block size are set before prepareToPlay, and parameters only after it.
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    for (const auto& setting : loaded.subject->settings)
    {
        auto* parameter = findParameter (processor, setting.parameter);

        if (parameter == nullptr)
        {
            // Every hosted parameter ID goes into the skip message, so a wrong name in subjects
            // can be corrected from the output.
            juce::StringArray known;
            for (auto* p : processor.getParameters())
                if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (p))
                    known.add (hosted->getParameterID());

            std::printf ("  skipped %s: no parameter %s among %s\n", loaded.subject->label.toRawUTF8(), setting.parameter,
                         known.joinIntoString (", ").toRawUTF8());
            return false;
        }

        // norm:0.5 is set as 0.5 directly; any other text goes through getValueForText, which
        // turns a unit value or an enumeration label into the normalised value.
        const juce::String value (setting.value);
        parameter->setValue (value.startsWith ("norm:") ? value.fromFirstOccurrenceOf ("norm:", false, false).getFloatValue()
                                                        : parameter->getValueForText (value));
    }

    // At least two channels, and room for every input and output channel, side-chains included,
    // since processBlock works in place on this one buffer.
    const auto channels = juce::jmax (2, processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    loaded.block.setSize (channels, blockSize);
    return true;
}

// One pass over the material; returns the CPU time it took on this thread. With a reference
// buffer, keeps the output there.
double runPass (Loaded& loaded, const std::vector<std::vector<float>>& material, int length, int blockSize,
                std::vector<std::vector<float>>* output = nullptr)
{
    juce::MidiBuffer midi;
    const auto started = threadCpuSeconds();

    // Only whole blocks run: 60 s at 44.1 kHz is 2,646,000 samples, 5,167 blocks of 512, and the
    // last 496 samples are not processed.
    for (int start = 0; start + blockSize <= length; start += blockSize)
    {
        fillBlock (loaded.block, material, start, blockSize);
        loaded.instance->processBlock (loaded.block, midi);
        // Cleared after each call, so MIDI a plug-in writes is not passed into the next block.
        midi.clear();

        // Only the first two channels are kept, written at the block's position in the output.
        if (output != nullptr)
            for (int c = 0; c < 2; ++c)
                std::copy (loaded.block.getReadPointer (c), loaded.block.getReadPointer (c) + blockSize,
                           (*output)[(size_t) c].begin() + start);
    }

    return threadCpuSeconds() - started;
}

// How far the plug-in's output is from its input once its reported latency is taken out:
// a plug-in that only passes or delays the signal comes out far below -60 dB.
double differenceFromInput (const juce::AudioPluginInstance& instance, const std::vector<std::vector<float>>& input,
                            const std::vector<std::vector<float>>& output, int length)
{
    // Read after the warm-up pass has run, so it is the latency the plug-in reports once
    // processing.
    const auto latency = instance.getLatencySamples();
    // reference starts at 1e-30 so silent input never divides by zero.
    double difference = 0.0, reference = 1.0e-30;

    // Only the second half counts, leaving out the start-up transient: with 192,000 samples and a
    // latency of 64, output samples 96,064 to 191,999 are set against input samples 96,000 to
    // 191,935.
    for (int c = 0; c < 2; ++c)
        for (int i = latency + length / 2; i < length; ++i)
        {
            const double in = input[(size_t) c][(size_t) (i - latency)];
            const double d = output[(size_t) c][(size_t) i] - in;
            difference += d * d;
            reference += in * in;
        }

    // The second 1e-30 keeps the logarithm finite when output and input agree exactly, which gives
    // -300 dB.
    return 10.0 * std::log10 (difference / reference + 1.0e-30);
}

// Takes a copy, so sorting leaves the caller's per-pass order untouched; with an even count it
// averages the middle two, so {1, 2, 3, 4} gives 2.5.
double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    const auto n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// Half the range of the passes, relative to the median.
double spreadPercent (const std::vector<double>& values)
{
    // Loads of 0.010, 0.011 and 0.012 give a range of 0.002, half of it 0.001, which is 9.1
    // percent of the median 0.011.
    const auto [low, high] = std::minmax_element (values.begin(), values.end());
    return 100.0 * 0.5 * (*high - *low) / median (values);
}

void measure (juce::AudioPluginFormat& format, const Options& options, double rate)
{
    // At 48 kHz and 60 s this is 2,880,000 samples per channel; the warm-up covers the first four
    // seconds, 192,000 samples, or all of it when shorter.
    const auto length = (int) (rate * options.seconds);
    const auto material = BeatMaterial::generate (2, length, rate, 0.0447);
    const auto warmUpLength = juce::jmin (length, (int) (rate * 4.0));

    std::vector<Loaded> loaded;
    // loaded keeps pointers into all, which lives until measure returns.
    const auto all = subjects();

    std::printf ("\n%.0f Hz, %d-sample blocks, %.0f s of stereo program material (about -27 dBFS RMS), %d passes\n",
                 rate, options.blockSize, options.seconds, options.passes);

    for (const auto& subject : all)
    {
        juce::String error;
        auto instance = load (format, subject.uri, rate, options.blockSize, error);

        if (instance == nullptr)
        {
            std::printf ("  skipped %s: %s\n", subject.label.toRawUTF8(), error.toRawUTF8());
            continue;
        }

        Loaded entry { &subject, std::move (instance), {}, 0.0, {} };

        if (! prepare (entry, rate, options.blockSize))
            continue;

        // The untimed warm-up pass both settles the plug-in and gives the output that is compared
        // against the input.
        std::vector<std::vector<float>> output (2, std::vector<float> ((size_t) warmUpLength));
        runPass (entry, material, warmUpLength, options.blockSize, &output);
        entry.differenceDb = differenceFromInput (*entry.instance, material, output, warmUpLength);
        loaded.push_back (std::move (entry));
    }

    // Every subject runs once per pass over the whole material; with three subjects, pass 0 runs
    // them in list order and pass 1 runs 2, 1, 0.
    for (int pass = 0; pass < options.passes; ++pass)
    {
        const auto forward = pass % 2 == 0;

        for (size_t k = 0; k < loaded.size(); ++k)
        {
            auto& entry = loaded[forward ? k : loaded.size() - 1 - k];
            entry.loads.push_back (runPass (entry, material, length, options.blockSize) / options.seconds);
        }
    }

    std::printf ("  %-38s %-20s %10s %8s %8s %12s\n", "plug-in", "job", "CPU s/s", "spread", "latency", "out vs in");

    // Pointers into loaded stay valid, since nothing is added to it after the setup loop.
    std::map<juce::String, const Loaded*> cheapestPerJob;
    std::map<juce::String, double> norvane;
    double saturator = 0.0;

    for (const auto& entry : loaded)
    {
        const auto m = median (entry.loads);
        const auto& job = entry.subject->job;
        std::printf ("  %-38s %-20s %10.5f %7.1f%% %8d %9.1f dB%s\n", entry.subject->label.toRawUTF8(),
                     job.isEmpty() ? "all five" : job.toRawUTF8(), m, spreadPercent (entry.loads),
                     entry.instance->getLatencySamples(), entry.differenceDb,
                     entry.differenceDb < -60.0 ? "  (does not process!)" : "");

        // The cheapest per job is chosen by median load; a job whose subjects were all skipped
        // simply drops out of the chain.
        if (job.isEmpty())
            norvane[entry.subject->label] = m;
        else if (cheapestPerJob.count (job) == 0 || m < median (cheapestPerJob[job]->loads))
            cheapestPerJob[job] = &entry;

        // The saturator's median is the divisor of the first row of ratios; it stays 0 if that
        // subject was skipped.
        if (entry.subject->label == "Calf Saturator")
            saturator = m;
    }

    double chain = 0.0;
    juce::StringArray chainNames;

    // The chain sums the cheapest median of each job, in the map's alphabetical order of job
    // names.
    for (const auto& [job, entry] : cheapestPerJob)
    {
        chain += median (entry->loads);
        chainNames.add (entry->subject->label);
    }

    std::printf ("  %-38s %-20s %10.5f   (%s)\n", "cheapest peer chain", "same five jobs", chain,
                 chainNames.joinIntoString (" + ").toRawUTF8());

    // operator[] yields 0 for a Norvane entry that was skipped, and ratio turns any division by 0
    // into 0 rather than infinity.
    const auto off = norvane["Norvane Off"];
    auto ratio = [] (double a, double b) { return b > 0.0 ? a / b : 0.0; };

    std::printf ("  ratios: Off / Calf Saturator %.3f (48 kHz target <= 0.6); 2x / Calf Saturator %.2f; 4x / Calf Saturator %.2f (48 kHz target <= 2.6)\n",
                 ratio (off, saturator), ratio (norvane["Norvane 2x"], saturator), ratio (norvane["Norvane 4x"], saturator));
    std::printf ("          Off / cheapest chain %.2f (target <= 0.4); 2x / Off %.2f; 4x / Off %.2f (target <= 5); 4x / cheapest chain %.2f\n",
                 ratio (off, chain), ratio (norvane["Norvane 2x"], off), ratio (norvane["Norvane 4x"], off), ratio (norvane["Norvane 4x"], chain));
}

Options parseOptions (const juce::StringArray& args)
{
    Options options;

    // A flag takes the next argument as its value and skips it; any other argument is taken as the
    // bundle path relative to the working directory, and the last one wins.
    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];
        // StringArray's operator[] returns an empty string past the end, so a flag given last
        // reads an empty value, which --passes and --block raise to 1.
        const auto value = args[i + 1];

        if (arg == "--seconds")
            options.seconds = value.getDoubleValue(), ++i;
        else if (arg == "--passes")
            options.passes = juce::jmax (1, value.getIntValue()), ++i;
        else if (arg == "--block")
            options.blockSize = juce::jmax (1, value.getIntValue()), ++i;
        else if (arg == "--rates")
        {
            options.rates.clear();
            // A comma-separated list such as 44100,96000 replaces the default rates entirely.
            for (const auto& rate : juce::StringArray::fromTokens (value, ",", ""))
                options.rates.push_back (rate.getDoubleValue());
            ++i;
        }
        else
            options.norvaneBundle = juce::File::getCurrentWorkingDirectory().getChildFile (arg);
    }

    return options;
}

// JUCE finds LV2 plug-ins only in ~/.lv2 and the system folders: a temporary home whose .lv2
// holds the built bundle makes sure the build is measured, not an installed copy.
void linkBundleIntoHome (const juce::File& bundle, const juce::File& home)
{
    // The .lv2 folder is created first, since the link needs a parent; an existing link of the
    // same name is replaced.
    home.getChildFile (".lv2").createDirectory();
    bundle.createSymbolicLink (home.getChildFile (".lv2").getChildFile (bundle.getFileName()), true);
}
}

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    const auto options = parseOptions (args);

    // With no path given the File is empty and not a directory, so the usage line is printed and
    // the exit status is 2.
    if (! options.norvaneBundle.isDirectory())
    {
        std::fprintf (stderr, "usage: norvane-side-by-side <path to Norvane.lv2> [--seconds 60] [--passes 7] "
                              "[--block 512] [--rates 48000,96000]\n");
        return 2;
    }

    // The temporary home and the link exist before JUCE starts and the format looks for plug-ins.
    const TemporaryHome home ("norvane-side-by-side");
    linkBundleIntoHome (options.norvaneBundle, home.folder);
    {
        // The braces destroy the format and the JUCE initialiser before home, so everything shuts
        // down while the temporary folder still exists.
        juce::ScopedJuceInitialiser_GUI juce;
        juce::LV2PluginFormat format;

        // Each rate loads every subject afresh, prepared at that rate.
        for (const auto rate : options.rates)
            measure (format, options, rate);
    }
    return 0;
}
