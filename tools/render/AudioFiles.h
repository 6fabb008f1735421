#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// The WAV, AIFF and FLAC formats, registered once for the whole program.
juce::AudioFormatManager& audioFormats();

// The length from the file's header; 0 for a file that cannot be read.
double audioSecondsOf (const juce::File& file);

juce::Result readAudio (const juce::File& file, juce::AudioBuffer<float>& samples, double& sampleRate, int& bitsPerSample);

// Written to a temporary file first, which replaces the target only once it is complete.
juce::Result writeAudio (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate, int bitsPerSample);

// The deepest sample format the file's format stores, up to the one asked for.
int storableBitsPerSample (const juce::File& file, int bitsPerSample);

struct Level
{
    float peakDb, rmsDb;
};

Level levelOf (const juce::AudioBuffer<float>& buffer);
