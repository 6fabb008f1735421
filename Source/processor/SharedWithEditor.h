#pragma once

#include <atomic>

// What the processor tells its editor beyond the parameters and the session state: atomics,
// so that the audio thread, the message thread and a host's thread may each look at any time.
struct SharedWithEditor
{
    // Whether the host bypasses through its own means rather than the bypass parameter (an LV2
    // host's enable port), as the last block showed.
    std::atomic<bool> bypassedByHost { false };

    // Whether the output plays only what the processed path adds: a listening aid of the
    // editor's, never saved, so a session always opens to the normal output.
    std::atomic<bool> listeningToDelta { false };

    // The latency the host was last told, for the editor to show: the framework's own figure
    // may be written by a host's thread while the editor reads it.
    std::atomic<int> latencySamples { 0 };
    // The latency of the playback choice alone, as the audio thread last found it: the host is
    // told more while renders run in a mode of more latency.
    std::atomic<int> playbackLatencySamples { 0 };

    // Between preparation and release: whether the host, or the Standalone's audio device,
    // runs the processor.
    std::atomic<bool> audioRunning { false };
    // In the Standalone: whether its audio device went away and is waited for, to be opened
    // again once back. A device that went away while it opened never ran the processor.
    std::atomic<bool> audioDeviceLost { false };
};
