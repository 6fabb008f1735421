#pragma once

#include <atomic>

// What the processor and its editor share beyond the parameters: atomics, so that the audio
// thread, the message thread and a host's restore may each look at any time.
struct SharedWithEditor
{
    // The oversampling mode (0 Off, 1 2x, 2 4x) the engine is prepared for and processes with,
    // as the audio thread reports it. The choice itself is the parameter's.
    std::atomic<int> runningOversampling { 0 };
    // The gain-match switch: the instance's, not a preset's; the edit session changes it.
    std::atomic<bool> autoGainEnabled { false };
    // The render quality: the oversampling renders get while the host renders offline, when it is
    // above the playback choice (0 same as playback, 1 2x, 2 4x). The instance's, not a preset's;
    // the edit session changes it.
    std::atomic<int> renderOversampling { 0 };
    // The warmth stage's saturation: clean (true) or classic. The instance's, not a preset's;
    // a new instance starts clean, a session saved before there was a choice opens classic.
    std::atomic<bool> cleanSaturation { true };

    // Whether the host bypasses through its own means rather than the bypass parameter (an LV2
    // host's enable port), as the last block showed.
    std::atomic<bool> bypassedByHost { false };

    // Whether the output plays only what the processed path adds: a listening aid of the
    // editor's, never saved, so a session always opens to the normal output.
    std::atomic<bool> listeningToDelta { false };

    // The latency the host was last told, for the editor to show: the framework's own figure
    // may be written by a host's thread while the editor reads it.
    std::atomic<int> latencySamples { 0 };
    // The latency of the playback choice alone, and that of the mode renders run in, which the
    // host is told in real time too while it is the larger; as the audio thread last found them.
    std::atomic<int> playbackLatencySamples { 0 };
    std::atomic<int> renderLatencySamples { 0 };

    // Between preparation and release: whether the host, or the Standalone's audio device,
    // runs the processor.
    std::atomic<bool> audioRunning { false };
    // In the Standalone: whether its audio device went away and is waited for, to be opened
    // again once back. A device that went away while it opened never ran the processor.
    std::atomic<bool> audioDeviceLost { false };

    // The editor zoom chosen in this session, kept in its state; 0 until one is chosen.
    std::atomic<float> editorZoom { 0.0f };
};
