/*
 * Reads the command line into Options, checks that the options fit together, and then runs one of
 * several jobs: listing parameters or presets, help, version, writing the demo phrase, painting
 * the editor, plotting the settings, or rendering audio files. run looks for the standalone
 * commands anywhere in the arguments before anything is parsed. The remaining arguments go through
 * parseArguments and checkCombination, and runWithOptions then picks snapshot, plot or render.
 * Every run reports through a juce::Result, which exitCodeOf turns into exit code 0, or 1 with a
 * message on stderr. A render configures one processor up front, takes its saved state block, and
 * gives that block with the planned jobs to renderBatch.
 */
#include "AudioFiles.h"
#include "BatchRender.h"
#include "DemoSignal.h"
#include "EditorSnapshot.h"
#include "editor/EditorZoom.h"
#include "presets/FactoryPresets.h"
#include "PngFile.h"
#include "ProgressReporter.h"
#include "SettingPlot.h"

#include <cstdio>
#include <optional>
#include <thread>

namespace
{
// Printed together with optionsHelp for --help or -h; the two texts are kept apart so that the
// options table follows the synopsis.
const char* const usage =
    "usage: norvane-render IN OUT [--preset NAME|FILE.xml] [--set id=value]... [--gain-match on|off]\n"
    "                      [--render-oversampling same|2x|4x] [--saturation clean|classic] [--block-size N]\n"
    "                      [--sample-format 16|24|32f]\n"
    "                      [--keep-latency] [--delta] [--quiet] [--save-state FILE] [--settings-after-prepare]\n"
    "       norvane-render --out-dir DIR [--format wav|aif|aiff|flac] [--jobs N] [options as above] IN...\n"
    "       norvane-render --plot FILE.png [--plot-size WxH] [--preset NAME|FILE.xml] [--set id=value]... [--gain-match on|off]\n"
    "       norvane-render --snapshot FILE.png [--scale 0.75..2] [--readout ID] [--preset NAME|FILE.xml] [--set id=value]... [--gain-match on|off]\n"
    "       norvane-render --make-demo OUT\n"
    "       norvane-render --list-presets\n"
    "       norvane-render --list-parameters\n"
    "       norvane-render --version\n";

const char* const optionsHelp =
    "\n"
    "options:\n"
    "  --preset NAME|FILE.xml    a factory preset, a user preset by name (Sub/Name) or a preset file\n"
    "  --set id=value            a parameter in its own units, after the preset (see --list-parameters)\n"
    "  --gain-match on|off       automatic gain matching (default off)\n"
    "  --render-oversampling same|2x|4x  the render quality: renders run at the higher of this and the\n"
    "                            oversampling parameter (default same, as playback); saved with the state\n"
    "  --saturation clean|classic  the warmth stage's saturation (default clean, as a new instance; sessions\n"
    "                            saved before there was a choice play classic); saved with the state\n"
    "  --block-size N            samples per processed block, as a host's buffer (default 512)\n"
    "  --sample-format 16|24|32f the output's samples (default 32f where the format stores it, else the input's)\n"
    "  --keep-latency            write the raw stream, latency included, instead of aligning it with the input\n"
    "  --delta                   write only what the processing adds: the output minus the dry signal\n"
    "  --quiet                   no progress line, only the summary lines\n"
    "  --save-state FILE         also write the state block the processor saves for these settings\n"
    "  --settings-after-prepare  restore the settings after preparing the processor, as an LV2 host does\n"
    "  --out-dir DIR             render every input named after it into DIR, each under its own name\n"
    "  --format wav|aif|aiff|flac  the outputs' format with --out-dir (default: each input's)\n"
    "  --jobs N                  files rendered at once with --out-dir (default: one per core)\n"
    "  --plot FILE.png           a picture of what the settings do: response, harmonics, level curve\n"
    "  --plot-size WxH           the plot's size in pixels (default 480x900)\n"
    "  --snapshot FILE.png       the editor painted with the settings\n"
    "  --scale 0.75..2           the snapshot's zoom\n"
    "  --readout ID              the snapshot shows the readout of that parameter's knob, as while it is pressed\n"
    "  --make-demo OUT           an eight-second generated test phrase\n"
    "  --list-presets            the sixteen factory presets\n"
    "  --list-parameters         the parameters' IDs, ranges, defaults and units\n"
    "  --version                 the version of this program, which is the plug-in's\n"
    "  --help, -h                this text\n";

// Holds everything parseArguments collected. A default juce::File in snapshot, plot, outDir or
// stateFile means the option was not given, and checkCombination and runWithOptions test against
// juce::File() for that.
struct Options
{
    RenderOptions render;
    // Arguments that are not options, in the order given: IN and OUT for a single render, or every
    // input with --out-dir.
    juce::StringArray files;
    juce::File outDir;
    juce::String format;
    juce::File snapshot, plot;
    // Kept optional so that checkCombination can tell a given --scale apart from none; snapshot
    // uses EditorZoom::standard when it is empty.
    std::optional<float> snapshotZoom;
    juce::String readout;
    PlotSize plotSize;
    juce::File stateFile;
    bool quiet = false;
};

juce::Result fail (const juce::String& message) { return juce::Result::fail (message); }

// A success maps to 0 and prints nothing. A failure prints its message with the program's prefix
// and trailing whitespace trimmed, and maps to 1.
int exitCodeOf (const juce::Result& result)
{
    if (result.wasOk())
        return 0;

    std::fprintf (stderr, "norvane-render: %s\n", result.getErrorMessage().trimEnd().toRawUTF8());
    return 1;
}

// Every path from the command line is resolved against the current working directory.
juce::File fileFromArgument (const juce::String& path) { return juce::File::getCurrentWorkingDirectory().getChildFile (path); }

// Digits only, so signs and decimals are refused outright. The length limit of eight digits keeps
// getIntValue below the int range before the bounds are compared. For example, "512" passes for 1
// to 65536, while "0", "-4" and "1e3" fail.
bool isWholeNumberIn (const juce::String& text, int minimum, int maximum)
{
    return text.isNotEmpty() && text.containsOnly ("0123456789") && text.length() < 9
           && text.getIntValue() >= minimum && text.getIntValue() <= maximum;
}

// On failure, target keeps its previous value, such as the default block size or the core count.
juce::Result parseWholeNumber (const juce::String& option, const juce::String& value, int minimum, int maximum, int& target)
{
    if (! isWholeNumberIn (value, minimum, maximum))
        return fail (option + " takes a whole number from " + juce::String (minimum) + " to " + juce::String (maximum)
                     + ", not \"" + value + "\"");

    target = value.getIntValue();
    return juce::Result::ok();
}

// Accepts only digits and dots, under nine characters. A value that EditorZoom::limited would
// change lies outside the editor's zoom range and is refused.
juce::Result parseZoom (const juce::String& value, std::optional<float>& target)
{
    const auto zoom = value.getFloatValue();
    const auto isNumber = value.isNotEmpty() && value.containsOnly ("0123456789.") && value.length() < 9;

    if (! isNumber || zoom != EditorZoom::limited (zoom))
        return fail ("--scale takes a zoom from " + juce::String (EditorZoom::smallest, 2) + " to " + juce::String (EditorZoom::largest, 0)
                     + ", not \"" + value + "\"");

    target = zoom;
    return juce::Result::ok();
}

// Options that need checking return their own Result; the others are stored as given and checked
// later, such as the format by planning. Only names from parseArguments' optionsWithValue list
// reach this function.
juce::Result parseOption (const juce::String& option, const juce::String& value, Options& options)
{
    auto& render = options.render;

    if (option == "--preset")
        render.settings.preset = value;
    else if (option == "--set")
        return render.settings.addSetting (value);
    else if (option == "--gain-match")
    {
        // Stored in lower case so that "ON" and "Off" are accepted, because configure compares
        // against "on".
        render.settings.gainMatch = value.toLowerCase();
        if (render.settings.gainMatch != "on" && render.settings.gainMatch != "off")
            return fail ("--gain-match takes on or off, not \"" + value + "\"");
    }
    else if (option == "--render-oversampling")
    {
        // The message lists the first two choices joined by commas and the third after "or", which
        // reads "same, 2x or 4x".
        if (! renderOversamplingChoices.contains (value))
            return fail ("--render-oversampling takes " + renderOversamplingChoices.joinIntoString (", ", 0, 2) + " or "
                         + renderOversamplingChoices[2] + ", not \"" + value + "\"");

        render.settings.renderOversampling = value;
    }
    else if (option == "--saturation")
    {
        // Unlike --gain-match, the value is matched exactly as typed, so "Clean" is refused.
        if (! saturationChoices.contains (value))
            return fail ("--saturation takes clean or classic, not \"" + value + "\"");

        render.settings.saturation = value;
    }
    else if (option == "--block-size")
        return parseWholeNumber (option, value, 1, 65536, render.blockSize);
    else if (option == "--jobs")
        return parseWholeNumber (option, value, 1, 256, render.jobs);
    else if (option == "--sample-format")
    {
        // "32f".getIntValue() reads the leading digits, so the optional holds 16, 24 or 32. Left
        // empty, planning chooses the format.
        if (value != "16" && value != "24" && value != "32f")
            return fail ("--sample-format takes 16, 24 or 32f, not \"" + value + "\"");

        render.bitsPerSample = value.getIntValue();
    }
    else if (option == "--format")
        options.format = value.toLowerCase();
    else if (option == "--out-dir")
        options.outDir = fileFromArgument (value);
    else if (option == "--save-state")
        options.stateFile = fileFromArgument (value);
    else if (option == "--snapshot")
        options.snapshot = fileFromArgument (value);
    else if (option == "--scale")
        return parseZoom (value, options.snapshotZoom);
    else if (option == "--readout")
        options.readout = value;
    else if (option == "--plot")
        options.plot = fileFromArgument (value);
    else if (option == "--plot-size")
        return parsePlotSize (value, options.plotSize);

    return juce::Result::ok();
}

// The rules are checked in order, and the first failure is returned. Picture runs take no audio
// files. --snapshot and --plot exclude each other. --scale and --readout need --snapshot. --delta
// does not go with --plot. Renders then need inputs for --out-dir, --format only with --out-dir,
// or else exactly IN and OUT.
juce::Result checkCombination (const Options& options)
{
    const auto pictures = options.snapshot != juce::File() || options.plot != juce::File();
    if (pictures && ! options.files.isEmpty())
        return fail ((options.plot != juce::File() ? "--plot" : "--snapshot") + juce::String (" takes no audio files, but got ")
                     + options.files.joinIntoString (" "));

    if (options.snapshot != juce::File() && options.plot != juce::File())
        return fail ("--snapshot and --plot are separate runs; give one of them");

    if (options.snapshotZoom.has_value() && options.snapshot == juce::File())
        return fail ("--scale is the zoom of --snapshot; give it with --snapshot");

    if (options.readout.isNotEmpty() && options.snapshot == juce::File())
        return fail ("--readout shows a knob's readout in --snapshot; give it with --snapshot");

    if (options.render.settings.delta && options.plot != juce::File())
        return fail ("--plot measures the settings themselves; --delta is for rendering audio");

    // Picture runs return here, so the file-count and --format rules below apply only to renders.
    if (pictures)
        return juce::Result::ok();

    if (options.outDir != juce::File())
        return options.files.isEmpty() ? fail ("--out-dir needs at least one input file") : juce::Result::ok();

    if (options.format.isNotEmpty())
        return fail ("--format names the outputs of --out-dir; a single output takes the format of its name");

    // For example, "norvane-render in.wav" or "a.wav b.wav c.wav" without --out-dir fail here.
    return options.files.size() == 2 ? juce::Result::ok() : fail ("expected an input and an output file, or --out-dir DIR and input files (see --help)");
}

// Walks the arguments left to right. An option that takes a value always consumes the next
// argument, even one that begins with "-". A repeated option overwrites the earlier one, except
// --set, which accumulates.
juce::Result parseArguments (const juce::StringArray& args, Options& options)
{
    const juce::StringArray optionsWithValue { "--preset", "--set", "--gain-match", "--render-oversampling", "--saturation", "--block-size", "--sample-format",
                                               "--save-state", "--snapshot", "--out-dir", "--format", "--jobs",
                                               "--plot", "--plot-size", "--scale", "--readout" };

    // hardware_concurrency may report 0, so the default is at least one job; a later --jobs
    // replaces it.
    options.render.jobs = juce::jmax (1, (int) std::thread::hardware_concurrency());

    for (int i = 0; i < args.size(); ++i)
    {
        const auto& arg = args[i];

        if (optionsWithValue.contains (arg))
        {
            if (i + 1 >= args.size())
                return fail (arg + " needs a value");

            // The pre-increment consumes the value, so the loop resumes after it.
            if (auto result = parseOption (arg, args[++i], options); result.failed())
                return result;
        }
        else if (arg == "--keep-latency")
            options.render.keepLatency = true;
        else if (arg == "--settings-after-prepare")
            options.render.settingsAfterPrepare = options.render.keepLatency = true;
        else if (arg == "--delta")
            options.render.settings.delta = true;
        else if (arg == "--quiet")
            options.quiet = true;
        else if (arg.startsWith ("-") && arg != "-")
            return fail ("unknown option " + arg + " (see --help)");
        else
            options.files.add (arg);
    }

    // The combination is judged only after every argument has been read, so the order of the
    // options does not matter.
    return checkCombination (options);
}

juce::Result saveState (const juce::MemoryBlock& state, const juce::File& file)
{
    // Any existing file at that path is replaced.
    if (! file.replaceWithData (state.getData(), state.getSize()))
        return fail ("cannot write the state to " + file.getFullPathName());

    return juce::Result::ok();
}

// checkCombination has already ensured exactly two files: files[0] is the input and files[1] the
// output. jobs is filled before the checks run.
juce::Result planSingleJob (Options& options, std::vector<RenderJob>& jobs)
{
    const RenderJob job { fileFromArgument (options.files[0]), fileFromArgument (options.files[1]) };
    jobs = { job };
    auto& bitsPerSample = options.render.bitsPerSample;

    if (auto result = checkJob (job); result.failed())
        return result;

    // Runs with the sample format as given, before the 32-bit default below is chosen.
    if (auto result = checkOutput (job.output, bitsPerSample); result.failed())
        return result;

    // A single render writes 32-bit float unless told otherwise, where the output's format stores it.
    if (! bitsPerSample.has_value() && canStore (job.output, 32))
        bitsPerSample = 32;

    return juce::Result::ok();
}

juce::Result planJobs (Options& options, std::vector<RenderJob>& jobs)
{
    // Without --out-dir, this is the IN OUT form; with it, every file is an input that planBatch
    // names and places.
    if (options.outDir == juce::File())
        return planSingleJob (options, jobs);

    juce::Array<juce::File> inputs;
    for (const auto& file : options.files)
        inputs.add (fileFromArgument (file));

    return planBatch (inputs, options.outDir, options.format, options.render.bitsPerSample, jobs);
}

// Settings, outputs and the state file are checked before any file is rendered.
int render (Options& options)
{
    // This instance only applies and checks the settings and produces the state block; the renders
    // receive the block, not the instance.
    NorvaneProcessor configured;
    if (auto result = configure (configured, options.render.settings); result.failed())
        return exitCodeOf (result);

    std::vector<RenderJob> jobs;
    // Planning comes after configure, so a bad preset or --set is reported before any file
    // problem.
    if (auto result = planJobs (options, jobs); result.failed())
        return exitCodeOf (result);

    juce::MemoryBlock state;
    // Taken after configure, so the block includes the preset, the --set values and the session
    // switches.
    configured.getStateInformation (state);
    if (options.stateFile != juce::File())
        if (auto result = saveState (state, options.stateFile); result.failed())
            return exitCodeOf (result);

    options.render.showProgress = progressWanted (options.quiet, stderr);
    const auto failed = renderBatch (jobs, options.render, state);

    // The tally is printed only when more than one job ran.
    if (failed > 0 && jobs.size() > 1)
        std::fprintf (stderr, "norvane-render: %d of %d files failed\n", failed, (int) jobs.size());

    // A single failed job makes the whole run exit with 1.
    return failed > 0 ? 1 : 0;
}

void listParameters()
{
    // A fresh processor, so the DEFAULT column shows each parameter's own default, not any
    // preset's.
    NorvaneProcessor processor;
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

// Eight seconds of generated stereo material at 48 kHz, for a first listen without an audio file.
juce::Result makeDemo (const juce::String& path)
{
    const auto file = fileFromArgument (path);
    // The same rate is used both to generate the signal and as the file's sample rate; the file is
    // written at 24 bits.
    constexpr double sampleRate = 48000.0;

    if (auto result = writeAudio (file, makeDemoSignal (sampleRate, 8.0), sampleRate, 24); result.failed())
        return result;

    std::printf ("wrote %s (8 s, 48 kHz stereo demo)\n", file.getFullPathName().toRawUTF8());
    return juce::Result::ok();
}

// The PNG target is checked first, so a wrong path fails before the processor is configured and
// the editor painted.
juce::Result snapshot (const Options& options)
{
    if (auto result = checkPngTarget (options.snapshot); result.failed())
        return result;

    NorvaneProcessor processor;
    if (auto result = configure (processor, options.render.settings); result.failed())
        return result;

    // The editor opens at the zoom a session gives it, never at the user's remembered one.
    processor.sessionState.setEditorZoom (options.snapshotZoom.value_or (EditorZoom::standard));
    // Runs before the snapshot, so the painted meters show levels rather than silence.
    playDemoPhraseForMeters (processor);

    if (auto result = writeEditorSnapshot (processor, options.snapshot, options.readout); result.failed())
        return result;

    // The summary line lists what settingsText reports as changed from the defaults, plus the
    // switches.
    std::printf ("editor -> %s: %s\n", options.snapshot.getFileName().toRawUTF8(), settingsText (processor).toRawUTF8());
    return juce::Result::ok();
}

// Measures the settings themselves with no audio file; the target check again comes before the
// measuring and painting work.
juce::Result plot (const Options& options)
{
    if (auto result = checkPngTarget (options.plot); result.failed())
        return result;

    SettingMeasurements measurements;
    if (auto result = measureSettings (options.render.settings, measurements); result.failed())
        return result;

    if (auto result = writePng (paintSettingPlot (measurements, options.plotSize), options.plot); result.failed())
        return result;

    std::printf ("plot -> %s: %s\n", options.plot.getFileName().toRawUTF8(), measurements.settings.toRawUTF8());
    return juce::Result::ok();
}

// The snapshot is tested before the plot, though checkCombination has already refused having both.
int runWithOptions (const juce::StringArray& args)
{
    Options options;
    if (auto result = parseArguments (args, options); result.failed())
        return exitCodeOf (result);

    if (options.snapshot != juce::File())
        return exitCodeOf (snapshot (options));

    if (options.plot != juce::File())
        return exitCodeOf (plot (options));

    return render (options);
}

int run (const juce::StringArray& args)
{
    if (const auto index = args.indexOf ("--make-demo"); index >= 0)
    {
        // The value is the argument right after --make-demo; other arguments on the line are
        // ignored.
        if (index + 1 >= args.size())
            return exitCodeOf (fail ("--make-demo needs an output file"));

        return exitCodeOf (makeDemo (args[index + 1]));
    }

    if (args.contains ("--list-parameters"))
        listParameters();
    else if (args.contains ("--list-presets"))
        listPresets();
    else if (args.contains ("--help") || args.contains ("-h"))
        std::printf ("%s%s", usage, optionsHelp);
    else if (args.contains ("--version"))
        std::printf ("norvane-render %s\n", JucePlugin_VersionString);
    else
        return runWithOptions (args);

    return 0;
}
} // namespace

// The GUI initialiser sets JUCE up for the editor painting and the images that snapshot and plot
// produce. argv[0], the program name, is skipped.
int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    return run (args);
}
