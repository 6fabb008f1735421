#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Runs audio through a processor exactly as a host does: prepare once with a block size,
// then process the signal block by block in place.
struct OfflineRenderSettings
{
    double sampleRate = 48000.0;
    int blockSize = 512;

    // The host renders offline, as a host's export does (VST3's offline mode, LV2's free-wheeling):
    // the processor runs its render quality. Off plays it as in real time.
    bool offline = true;

    // Trim the reported latency from the start and flush the tail, so the output lines up
    // with the input and has its length. Off gives the raw stream a host would record.
    bool alignToInput = true;

    // Runs between preparation and the first block, like a host that restores a session into
    // an already prepared plug-in; may be empty.
    std::function<void()> afterPrepare;

    // Release the processor after the last block, as a host does when it stops playing. Off
    // leaves it prepared, its meters showing what the last blocks played.
    bool releaseWhenDone = true;
};

// Progress from 0 to 1, called between blocks; may be empty.
using RenderProgress = std::function<void (double)>;

juce::AudioBuffer<float> renderOffline (juce::AudioProcessor& processor,
                                        const juce::AudioBuffer<float>& input,
                                        const OfflineRenderSettings& settings,
                                        const RenderProgress& progress = {});
