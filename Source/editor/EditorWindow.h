#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// The editor's window: what it draws behind the controls, and how it tells each host that its
// size changed with the zoom.
namespace EditorWindow
{
// The shell, the header with the logo, the name and the version, the rule above the sections
// and the footer's grip marks.
void drawFrame (juce::Graphics&, int width, int height);

// The layout keeps its designed size whatever size a host's window asks for: only the zoom
// sizes the window.
void keepDesignedSize (juce::AudioProcessorEditor&);

// Makes every wrapper ask its host for a window of the editor's new transformed size.
void announceNewSize (juce::AudioProcessorEditor&);

// Moves the Standalone's window, which grows from its top-left corner, back onto its screen.
void keepStandaloneOnScreen (juce::AudioProcessorEditor&);
} // namespace EditorWindow
