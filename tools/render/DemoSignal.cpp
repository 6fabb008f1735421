/*
 * Synthesises a stereo groove at 120 beats per minute, one sample at a time. Each sample gets its
 * beat index and its time within the beat. From these it sums a kick, a bass note held for two
 * beats, a snare on odd beats, noise of opposite sign per channel and two chord voices per side.
 * The result is then scaled so its peak is 0.5.
 */
#include "DemoSignal.h"

#include <cmath>

namespace
{
constexpr double twoPi = 6.283185307179586;
constexpr double tempo = 120.0;

// At 48000 Hz a beat is 24000 samples (0.5 s).
double beatLength (double sampleRate) { return sampleRate * 60.0 / tempo; }

// A pitch-dropping sine with a fast decay, on every beat.
float kick (double timeInBeat)
{
    // The frequency is 45 Hz plus 270·e^(-30t) Hz, which starts at 315 Hz and falls to 45 Hz
    // within the beat.
    const auto phase = twoPi * (45.0 * timeInBeat + 9.0 * (1.0 - std::exp (-timeInBeat * 30.0)));
    return (float) (0.7 * std::exp (-timeInBeat * 9.0) * std::sin (phase));
}

// Noise with a short decay and a body tone, on beats two and four.
float snare (double timeInBeat, float noise)
{
    const auto envelope = std::exp (-timeInBeat * 22.0);
    return (float) (envelope * (0.35 * noise + 0.2 * std::sin (twoPi * 190.0 * timeInBeat)));
}

// A plucked bass: a decaying saw-like tone built from a few harmonics.
float bass (double frequency, double timeInNote)
{
    double sum = 0.0;
    for (int harmonic = 1; harmonic <= 6; ++harmonic)
        sum += std::sin (twoPi * frequency * harmonic * timeInNote) / harmonic;

    return (float) (0.22 * std::exp (-timeInNote * 3.0) * sum);
}

float chordVoice (double frequency, double time)
{
    const auto swell = 1.0 - std::exp (-time * 2.0);
    return (float) (0.06 * swell * (std::sin (twoPi * frequency * time) + 0.3 * std::sin (twoPi * 2.0 * frequency * time)));
}
}

juce::AudioBuffer<float> makeDemoSignal (double sampleRate, double seconds)
{
    static constexpr double bassLine[] = { 55.0, 55.0, 65.41, 73.42 };
    static constexpr double chordLeft[] = { 220.0, 329.63 };
    static constexpr double chordRight[] = { 261.63, 392.0 };

    // At least one sample, even for zero or negative seconds.
    const auto length = juce::jmax (1, (int) std::lround (sampleRate * seconds));
    juce::AudioBuffer<float> buffer (2, length);
    // A fixed seed repeats the same noise on every call, which keeps the output identical for
    // identical arguments.
    juce::Random random (20261213);

    const auto beat = beatLength (sampleRate);
    for (int i = 0; i < length; ++i)
    {
        const auto time = i / sampleRate;
        const auto beatIndex = (int) (i / beat);
        const auto timeInBeat = (i - beatIndex * beat) / sampleRate;
        const auto noise = random.nextFloat() * 2.0f - 1.0f;

        // The bass changes every two beats and cycles through four notes. Beat 5, for example,
        // gives note 2 (65.41 Hz), timed from the start of beat 4.
        auto centre = kick (timeInBeat) + bass (bassLine[(beatIndex / 2) % 4], (i - (beatIndex / 2) * 2 * beat) / sampleRate);
        // Odd beat indices are the second and fourth beats of each bar.
        if (beatIndex % 2 == 1)
            centre += snare (timeInBeat, noise);

        // Noise of opposite sign on each side adds width without shifting the centre.
        auto left = centre + 0.01f * noise;
        auto right = centre - 0.01f * noise;
        for (auto frequency : chordLeft)
            left += chordVoice (frequency, time);
        for (auto frequency : chordRight)
            right += chordVoice (frequency, time);

        buffer.setSample (0, i, left);
        buffer.setSample (1, i, right);
    }

    // Scales the peak to 0.5; the 1e-6 floor avoids dividing by zero on a silent buffer.
    buffer.applyGain (0.5f / juce::jmax (1.0e-6f, buffer.getMagnitude (0, length)));
    return buffer;
}
