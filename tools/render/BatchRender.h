#pragma once

#include "ProcessorSettings.h"

#include <optional>
#include <vector>

struct RenderJob
{
    juce::File input, output;
};

struct RenderOptions
{
    ProcessorSettings settings;
    int blockSize = 512;
    std::optional<int> bitsPerSample; // empty: the input's sample format, where the output's format stores it
    bool keepLatency = false;
    bool settingsAfterPrepare = false;
    int jobs = 1;
    bool showProgress = false;
};

// One job per input, its output named after it in the folder: with the input's extension, or
// with "wav", "aiff" or "flac" when a format is given. Creates the folder and checks that it
// takes files. Refuses two inputs with the same base name and an output that is an input.
juce::Result planBatch (const juce::Array<juce::File>& inputs, const juce::File& folder, const juce::String& format,
                        std::vector<RenderJob>& jobs);

// Refuses an output that would replace its input.
juce::Result checkJob (const RenderJob& job);

// Renders every job, on up to options.jobs threads with a processor of their own; each file
// gets its summary line on stdout or its one-line error on stderr, and a failure does not stop
// the others. The state block is the configured processor's, restored after preparation when
// options.settingsAfterPrepare is set. Returns the number of files that failed.
int renderBatch (const std::vector<RenderJob>& jobs, const RenderOptions& options, const juce::MemoryBlock& state);
