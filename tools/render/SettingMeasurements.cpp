#include "SettingMeasurements.h"

#include "OfflineRender.h"

namespace
{
// A sine held long enough for the detectors to settle, then measured over a window.
struct Tone
{
    double frequency, amplitude;
    int settleSamples, windowSamples;
};

int samplesOf (double seconds) { return (int) std::ceil (seconds * measuringSampleRate); }

// How long a tone of the frequency response plays before it is measured.
constexpr double steadySeconds = 1.5;

// The tones one after another, in both channels, with a continuous phase so that a change of
// tone does not click.
juce::AudioBuffer<float> toneSequence (const std::vector<Tone>& tones)
{
    int length = 0;
    for (const auto& tone : tones)
        length += tone.settleSamples + tone.windowSamples;

    juce::AudioBuffer<float> signal (2, length);
    double phase = 0.0;
    int position = 0;

    for (const auto& tone : tones)
    {
        const auto increment = juce::MathConstants<double>::twoPi * tone.frequency / measuringSampleRate;
        for (int i = 0; i < tone.settleSamples + tone.windowSamples; ++i, ++position)
        {
            const auto sample = (float) (tone.amplitude * std::sin (phase));
            signal.setSample (0, position, sample);
            signal.setSample (1, position, sample);
            phase = std::fmod (phase + increment, juce::MathConstants<double>::twoPi);
        }
    }

    return signal;
}

juce::AudioBuffer<float> renderWithSettings (const ProcessorSettings& settings, const juce::AudioBuffer<float>& input)
{
    NorvaneProcessor processor;
    configure (processor, settings); // checked by the caller

    OfflineRenderSettings renderSettings;
    renderSettings.sampleRate = measuringSampleRate;
    return renderOffline (processor, input, renderSettings);
}

// Calls measure (tone, left, right, length) on the window of every tone of the rendered sequence.
template <typename Measure>
void measureTones (const ProcessorSettings& settings, const std::vector<Tone>& tones, Measure&& measure)
{
    const auto output = renderWithSettings (settings, toneSequence (tones));
    int position = 0;

    for (const auto& tone : tones)
    {
        const auto start = position + tone.settleSamples;
        measure (tone, output.getReadPointer (0, start), output.getReadPointer (1, start), tone.windowSamples);
        position = start + tone.windowSamples;
    }
}

double toDb (double gain) { return 20.0 * std::log10 (juce::jmax (gain, 1.0e-12)); }

double fromDb (double db) { return std::pow (10.0, db / 20.0); }

double stereoAmplitude (const float* left, const float* right, int length, double frequency)
{
    return 0.5 * (sineAmplitude (left, length, frequency, measuringSampleRate)
                  + sineAmplitude (right, length, frequency, measuringSampleRate));
}

// 61 points from 20 Hz to 20 kHz, a sixth of an octave apart.
std::vector<double> responseFrequencies()
{
    std::vector<double> frequencies;
    for (int i = 0; i <= 60; ++i)
        frequencies.push_back (20.0 * std::pow (1000.0, i / 60.0));
    return frequencies;
}

void measureResponse (const ProcessorSettings& settings, SettingMeasurements& measurements)
{
    measurements.frequencies = responseFrequencies();

    for (size_t level = 0; level < measurements.responseLevelsDb.size(); ++level)
    {
        const auto amplitude = fromDb (measurements.responseLevelsDb[level]);

        auto& curve = measurements.responseDb[level];
        curve.clear();

        // Each frequency is a steady tone of its own, from silence, measured once the cohesion
        // engine's lift of a band just over its threshold has passed and the level match has
        // caught up with it: up to a second on quiet high tones. Tones played one after another
        // in one run were measured while the engine still answered the steps before, which drew
        // dips that no steady tone shows. At least ten cycles in every window, so the fit also
        // holds at 20 Hz.
        for (auto frequency : measurements.frequencies)
        {
            const Tone tone { frequency, amplitude, samplesOf (steadySeconds), samplesOf (juce::jmax (0.1, 10.0 / frequency)) };
            measureTones (settings, { tone }, [&] (const Tone&, const float* left, const float* right, int length)
            {
                curve.push_back (toDb (stereoAmplitude (left, right, length, tone.frequency) / tone.amplitude));
            });
        }
    }
}

void measureHarmonics (const ProcessorSettings& settings, SettingMeasurements& measurements)
{
    // A whole second: every harmonic has a whole number of cycles in the window.
    const Tone tone { measurements.harmonicsFundamental, fromDb (measurements.harmonicsLevelDb), samplesOf (0.5), samplesOf (1.0) };

    measureTones (settings, { tone }, [&] (const Tone&, const float* left, const float* right, int length)
    {
        const auto fundamental = stereoAmplitude (left, right, length, tone.frequency);
        for (size_t h = 0; h < measurements.harmonicsDb.size(); ++h)
            measurements.harmonicsDb[h] = toDb (stereoAmplitude (left, right, length, tone.frequency * (double) (h + 1)) / fundamental);
    });
}

double sinePeakOfRms (const float* samples, int length)
{
    double sum = 0.0;
    for (int i = 0; i < length; ++i)
        sum += (double) samples[i] * samples[i];

    return std::sqrt (2.0 * sum / juce::jmax (1, length));
}

void measureLevelCurve (const ProcessorSettings& settings, SettingMeasurements& measurements)
{
    std::vector<Tone> tones;
    measurements.inputLevelsDb.clear();
    for (int db = -60; db <= 0; db += 2)
    {
        measurements.inputLevelsDb.push_back (db);
        tones.push_back ({ 1000.0, fromDb (db), samplesOf (0.4), samplesOf (0.1) });
    }

    measurements.outputLevelsDb.clear();
    measureTones (settings, tones, [&] (const Tone&, const float* left, const float* right, int length)
    {
        measurements.outputLevelsDb.push_back (toDb (0.5 * (sinePeakOfRms (left, length) + sinePeakOfRms (right, length))));
    });
}
} // namespace

double sineAmplitude (const float* samples, int numSamples, double frequency, double sampleRate)
{
    // Least squares on a sine and a cosine: a pure sine comes out exact over any window,
    // whole cycles or not.
    double ss = 0.0, cc = 0.0, sc = 0.0, xs = 0.0, xc = 0.0;
    const auto increment = juce::MathConstants<double>::twoPi * frequency / sampleRate;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto s = std::sin (increment * i), c = std::cos (increment * i);
        ss += s * s;
        cc += c * c;
        sc += s * c;
        xs += samples[i] * s;
        xc += samples[i] * c;
    }

    const auto determinant = ss * cc - sc * sc;
    if (std::abs (determinant) < 1.0e-12)
        return 0.0;

    const auto a = (xs * cc - xc * sc) / determinant;
    const auto b = (xc * ss - xs * sc) / determinant;
    return std::sqrt (a * a + b * b);
}

juce::Result measureSettings (const ProcessorSettings& settings, SettingMeasurements& measurements)
{
    NorvaneProcessor processor;
    if (auto result = configure (processor, settings); result.failed())
        return result;

    measurements.preset = settings.preset;
    measurements.settings = settingsText (processor);
    measureResponse (settings, measurements);
    measureHarmonics (settings, measurements);
    measureLevelCurve (settings, measurements);
    return juce::Result::ok();
}
