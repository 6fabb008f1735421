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
    std::optional<int> bitsPerSample; // empty: the input's, or the nearest the output's format stores
    bool keepLatency = false;
    bool settingsAfterPrepare = false;
    int jobs = 1;
    bool showProgress = false;
};

// One job per input, its output named after it in the folder: with the input's extension, or
// with the format's when one is given. Refuses two inputs with the same base name, an output
// that is an input and outputs that checkOutput refuses; then creates the folder and checks
// that it takes files.
juce::Result planBatch (const juce::Array<juce::File>& inputs, const juce::File& folder, const juce::String& format,
                        std::optional<int> bitsPerSample, std::vector<RenderJob>& jobs);

// Refuses an output that would replace its input.
juce::Result checkJob (const RenderJob& job);

// Renders every job, on up to options.jobs threads with a processor of their own; each file
// gets its summary line on stdout (with the samples clipped, for an integer sample format) or
// its one-line error on stderr, and a failure does not stop the others. The state block is the
// configured processor's, restored after preparation when options.settingsAfterPrepare is set.
// Returns the number of files that failed.
int renderBatch (const std::vector<RenderJob>& jobs, const RenderOptions& options, const juce::MemoryBlock& state);
