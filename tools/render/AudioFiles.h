#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <optional>

// JUCE's basic formats (WAV, AIFF, FLAC, Ogg Vorbis), registered once for the whole program.
juce::AudioFormatManager& audioFormats();

// The length from the file's header; 0 for a file that cannot be read.
double audioSecondsOf (const juce::File& file);

// Refuses a file whose data ends before the length its header claims, where the format tells
// (the readers would pad the rest with silence), and a file without a single sample.
juce::Result readAudio (const juce::File& file, juce::AudioBuffer<float>& samples, double& sampleRate, int& bitsPerSample);

// The sample formats are 16, 24 and 32; JUCE's writers store 32-bit samples as float.
bool isFloatSampleFormat (int bitsPerSample);

// Refuses an extension (without the dot) of a format the renderer does not write: lossless
// formats only, since a lossy encoder would change the render and hide its clipping.
juce::Result checkOutputFormat (const juce::String& extension);

// Refuses an output that checkOutputFormat refuses, or whose format cannot store the sample
// format asked for; empty means the default.
juce::Result checkOutput (const juce::File& file, std::optional<int> bitsPerSample);

bool canStore (const juce::File& file, int bitsPerSample);

// The extensions of the output formats that store the sample format asked for (all of them
// for the default), as "wav, aif, aiff or flac".
juce::String outputFormatsStoring (std::optional<int> bitsPerSample);

// Written to a temporary file first, which replaces the target only once it is complete.
juce::Result writeAudio (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate, int bitsPerSample);

// The sample format of the file's format nearest to the one asked for: the shallowest that
// holds it, or else the deepest.
int storableBitsPerSample (const juce::File& file, int bitsPerSample);

struct Level
{
    float peakDb, rmsDb;
};

Level levelOf (const juce::AudioBuffer<float>& buffer);

// The samples an integer sample format clamps: those beyond full scale.
int samplesBeyondFullScale (const juce::AudioBuffer<float>& buffer);
