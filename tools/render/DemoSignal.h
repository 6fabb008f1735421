#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// A short stereo phrase made from scratch, so a first render needs no audio file: a kick and
// snare pattern, a plucked bass line, a sustained chord spread across the stereo field and a
// little noise, peaking near -6 dBFS. The same arguments always give the same samples.
juce::AudioBuffer<float> makeDemoSignal (double sampleRate, double seconds);
