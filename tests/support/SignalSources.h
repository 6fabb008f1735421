#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// Deterministic signals for the tests, the benchmarks and the fuzzer. Recorded fingerprints and
// tolerances depend on every sample: a source here changes only with the sound it stands for.
namespace TestSupport
{
// Three partials plus noise, the lowest partial a little higher on each further channel.
juce::AudioBuffer<float> testSignal (int numChannels, int numSamples, double sampleRate, float amplitude = 0.3f);

// The beat material (BeatMaterial.h) as a buffer.
juce::AudioBuffer<float> beatMaterial (int numChannels, int numSamples, double sampleRate, double targetRms);

// Endless program-like material, block by block: a bass line and chords whose notes change
// every half second, noise, drum-like hits with sharp attacks, level moves between about
// -40 dBFS and full scale, and now and then a stretch of silence. The two channels differ.
// Every sample lies within [-1, 1].
class SongMaterial
{
public:
    SongMaterial (double sampleRateToUse, juce::int64 seed);

    void fill (juce::AudioBuffer<float>& buffer);

private:
    void startNextNote();

    double sampleRate;
    juce::Random random;
    int samplesToNextNote = 0;
    std::array<double, 4> noteIncrements {};
    std::array<float, 4> noteGains {};
    std::array<std::array<double, 4>, 2> notePhases {};
    float level = 0.0f;
    float hitLevel = 0.0f;
    float hitDecay = 0.0f;
};

// The start of a SongMaterial as one buffer.
juce::AudioBuffer<float> songMaterial (int numChannels, int numSamples, double sampleRate, juce::int64 seed = 7);

// One steady sine per channel at half scale, a little higher on each further channel, that
// continues from block to block when firstSample counts on.
void fillWithSines (juce::AudioBuffer<float>& block, int firstSample);
}
