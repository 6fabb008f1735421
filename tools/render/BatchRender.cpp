/*
 * Turns a list of input files into render jobs, then renders them in parallel. planBatch makes one
 * job per input and refuses the whole batch on a name clash, an output that is an input, an output
 * format that cannot be written or an output folder that takes no files. renderBatch starts worker
 * threads that claim job indices from a shared atomic counter. For each job, renderFile reads the
 * input, builds a new processor, renders, writes the output and pushes a FileResult onto a
 * ResultQueue. The calling thread drains that queue, prints each result and redraws the shared
 * ProgressReporter between batches of results.
 */
#include "BatchRender.h"

#include "AudioFiles.h"
#include "OfflineRender.h"
#include "ProgressReporter.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
juce::Result fail (const juce::String& message) { return juce::Result::fail (message); }

// Compares link targets, so an output path that is a symbolic link to an input counts as the same
// file.
bool isSameFile (const juce::File& a, const juce::File& b) { return a.getLinkedTarget() == b.getLinkedTarget(); }

juce::Result checkFolderTakesFiles (const juce::File& folder)
{
    // A file already at the folder's path is reported by name here, before createDirectory is
    // tried on it.
    if (folder.existsAsFile())
        return fail ("the output folder " + folder.getFullPathName() + " is a file");

    if (! folder.isDirectory() && folder.createDirectory().failed())
        return fail ("cannot create the output folder " + folder.getFullPathName());

    // Asked of the file system itself: permissions alone do not tell for every user and mount.
    juce::TemporaryFile probe (folder.getChildFile (".norvane-render"));
    // The probe file is deleted when the TemporaryFile goes out of scope, so a successful check
    // leaves the folder as it was.
    if (probe.getFile().create().failed())
        return fail ("cannot write to the output folder " + folder.getFullPathName());

    return juce::Result::ok();
}

// index points into both the job list and the progress reporter; summary stays empty when result
// failed.
struct FileResult
{
    size_t index;
    juce::Result result;
    juce::String summary;
};

// Returns an empty string when nothing clipped, so the summary line then leaves out the clause.
juce::String clippedText (int clipped) { return clipped > 0 ? ", " + juce::String (clipped) + " samples clipped" : juce::String(); }

// As printf formats, on every platform: juce::String::formatted reads %s as a wide string on
// Windows.
template <typename... Values>
juce::String printfText (const char* format, Values... values)
{
    // snprintf with a null buffer returns the length without the terminator; "%d" with 42 gives 2,
    // so the vector holds 3. A negative return becomes a one-byte buffer holding an empty string.
    std::vector<char> text ((size_t) juce::jmax (0, std::snprintf (nullptr, 0, format, values...)) + 1);
    std::snprintf (text.data(), text.size(), format, values...);
    return juce::String::fromUTF8 (text.data());
}

juce::String summaryLine (const RenderJob& job, NorvaneProcessor& processor, const juce::AudioBuffer<float>& input,
                          const juce::AudioBuffer<float>& output, int clipped, bool keepLatency)
{
    const auto in = levelOf (input);
    const auto out = levelOf (output);
    return printfText ("%s -> %s: in peak %.1f dBFS RMS %.1f dBFS, out peak %.1f dBFS RMS %.1f dBFS%s, latency %d samples%s, %s",
                       job.input.getFileName().toRawUTF8(), job.output.getFileName().toRawUTF8(),
                       (double) in.peakDb, (double) in.rmsDb, (double) out.peakDb, (double) out.rmsDb,
                       clippedText (clipped).toRawUTF8(), processor.getLatencySamples(),
                       keepLatency ? " (kept)" : " (trimmed)", settingsText (processor).toRawUTF8());
}

// A processor for every file: the output DC blocker keeps its state across preparations, so a
// reused instance would carry one file's tail into the next. Made one at a time, since each
// construction checks the preset folder.
std::unique_ptr<NorvaneProcessor> makeProcessor (const RenderOptions& options, std::mutex& construction)
{
    const std::scoped_lock lock (construction);
    auto processor = std::make_unique<NorvaneProcessor>();
    if (! options.settingsAfterPrepare)
        configure (*processor, options.settings); // checked before the batch started

    return processor;
}

// The processor is built only after the input has been read, so an unreadable file costs no
// construction.
FileResult renderFile (size_t index, const RenderJob& job, const RenderOptions& options, const juce::MemoryBlock& state,
                       std::mutex& construction, ProgressReporter& progress)
{
    juce::AudioBuffer<float> input;
    double sampleRate = 0.0;
    int inputBits = 0;
    if (auto result = readAudio (job.input, input, sampleRate, inputBits); result.failed())
        return { index, result, {} };

    auto processor = makeProcessor (options, construction);

    OfflineRenderSettings settings;
    settings.sampleRate = sampleRate;
    settings.blockSize = options.blockSize;
    settings.alignToInput = ! options.keepLatency;

    // The session arrives as a state block, as an LV2 host restores it after preparing.
    if (options.settingsAfterPrepare)
        settings.afterPrepare = [&] { processor->setStateInformation (state.getData(), (int) state.getSize()); };

    const auto output = renderOffline (*processor, input, settings, [&] (double fraction) { progress.setFileFraction (index, fraction); });

    // An explicit bit depth wins. Otherwise the input's depth is moved to the shallowest depth the
    // output format holds: a 16-bit input to a format offering {16, 24, 32} stays at 16.
    const auto bits = options.bitsPerSample.value_or (storableBitsPerSample (job.output, inputBits));
    if (auto result = writeAudio (job.output, output, sampleRate, bits); result.failed())
        return { index, result, {} };

    // Float output keeps samples beyond ±1, so only integer depths report clipping.
    const auto clipped = isFloatSampleFormat (bits) ? 0 : samplesBeyondFullScale (output);
    return { index, juce::Result::ok(), summaryLine (job, *processor, input, output, clipped, options.keepLatency) };
}

// Finished files, handed from the workers to the thread that prints.
class ResultQueue
{
public:
    void push (FileResult result)
    {
        {
            const std::scoped_lock lock (mutex);
            results.push_back (std::move (result));
        }
        ready.notify_one();
    }

    // Hands over every queued result at once; after a timeout with nothing queued, the deque is
    // empty.
    std::deque<FileResult> waitAndTake (std::chrono::milliseconds timeout)
    {
        std::unique_lock lock (mutex);
        // The predicate keeps a spurious wakeup from returning early while the queue is still
        // empty.
        ready.wait_for (lock, timeout, [this] { return ! results.empty(); });
        return std::exchange (results, {});
    }

private:
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<FileResult> results;
};
} // namespace

juce::Result checkJob (const RenderJob& job)
{
    if (isSameFile (job.input, job.output))
        return fail ("the output would overwrite the input " + job.input.getFullPathName() + "; choose another output");

    return juce::Result::ok();
}

juce::Result planBatch (const juce::Array<juce::File>& inputs, const juce::File& folder, const juce::String& format,
                        std::optional<int> bitsPerSample, std::vector<RenderJob>& jobs)
{
    // Checked once before any job exists, so the error names the --format option.
    if (format.isNotEmpty())
        if (auto result = checkOutputFormat (format); result.failed())
            return fail ("--format " + format + ": " + result.getErrorMessage());

    jobs.clear();
    for (const auto& input : inputs)
    {
        // Base names are compared without extensions: "a.wav" and "a.flac" would both become
        // "a.<ext>" in the folder. Without --format they would keep their own extensions, but they
        // are still refused.
        for (const auto& job : jobs)
            if (job.input.getFileNameWithoutExtension() == input.getFileNameWithoutExtension())
                return fail (job.input.getFullPathName() + " and " + input.getFullPathName()
                             + " have the same name; their outputs would collide");

        const auto extension = format.isNotEmpty() ? "." + format : input.getFileExtension();
        jobs.push_back ({ input, folder.getChildFile (input.getFileNameWithoutExtension() + extension) });
    }

    // Runs after all jobs are built, so an output that matches any input, not just its own, goes
    // through checkJob's message.
    for (const auto& job : jobs)
        for (const auto& input : inputs)
            if (isSameFile (job.output, input))
                return checkJob ({ input, job.output });

    for (const auto& job : jobs)
        if (auto result = checkOutput (job.output, bitsPerSample); result.failed())
            return format.isNotEmpty() ? result
                                       : fail (result.getErrorMessage() + "; give the outputs' format with --format "
                                               + outputFormatsStoring (bitsPerSample));

    // The folder is created only after every other check passed, so a refused plan leaves the disk
    // untouched.
    return checkFolderTakesFiles (folder);
}

int renderBatch (const std::vector<RenderJob>& jobs, const RenderOptions& options, const juce::MemoryBlock& state)
{
    // Header lengths weight each file's share of the progress; an unreadable file weighs 0.
    std::vector<double> seconds;
    for (const auto& job : jobs)
        seconds.push_back (audioSecondsOf (job.input));

    ProgressReporter progress (stderr, options.showProgress, seconds);
    ResultQueue finished;
    std::mutex construction;
    // Post-increment on the atomic gives each worker a distinct index, so every job is rendered
    // once.
    std::atomic<size_t> next { 0 };

    std::vector<std::thread> workers;
    for (int w = 0; w < juce::jmin (options.jobs, (int) jobs.size()); ++w)
        workers.emplace_back ([&]
        {
            for (auto index = next++; index < jobs.size(); index = next++)
                finished.push (renderFile (index, jobs[index], options, state, construction, progress));
        });

    int failed = 0;
    // Results are printed in the order they finish, not the order of the jobs.
    for (size_t reported = 0; reported < jobs.size();)
    {
        for (auto& file : finished.waitAndTake (std::chrono::milliseconds (100)))
        {
            // The progress line is cleared first so printed output does not interleave with it.
            progress.clear();
            progress.fileDone (file.index);
            ++reported;

            if (file.result.failed())
            {
                ++failed;
                std::fprintf (stderr, "norvane-render: %s\n", file.result.getErrorMessage().toRawUTF8());
            }
            else
                std::printf ("%s\n", file.summary.toRawUTF8());

            // Flushed per file so summaries appear as files finish, even when stdout is piped.
            std::fflush (stdout);
        }

        if (reported < jobs.size())
            progress.draw();
    }

    // Every job is reported by now; joining waits for workers that are still finding the counter
    // past the end.
    for (auto& worker : workers)
        worker.join();

    progress.clear();
    return failed;
}
