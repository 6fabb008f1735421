#include "OfflineRender.h"
#include "RendererRun.h"
#include "SettingMeasurements.h"

#include <map>

using namespace EngineTest;
using namespace RendererRun;

namespace
{
SettingMeasurements measure (const juce::StringArray& assignments)
{
    ProcessorSettings settings;
    for (const auto& assignment : assignments)
        EXPECT_TRUE (settings.addSetting (assignment).wasOk());

    SettingMeasurements measurements;
    EXPECT_TRUE (measureSettings (settings, measurements).wasOk());
    return measurements;
}

// The level of a harmonic against the fundamental by a plain DFT over whole cycles of both.
double harmonicAgainstFundamentalDb (const float* samples, int length, double fundamental, int harmonic, double sampleRate)
{
    const auto dftMagnitude = [&] (double frequency)
    {
        std::complex<double> sum;
        for (int i = 0; i < length; ++i)
            sum += (double) samples[i] * std::polar (1.0, -juce::MathConstants<double>::twoPi * frequency * i / sampleRate);
        return std::abs (sum);
    };

    return 20.0 * std::log10 (dftMagnitude (fundamental * harmonic) / dftMagnitude (fundamental));
}
} // namespace

TEST (SettingMeasurements, SineAmplitudeFitsAnyWindow)
{
    for (const auto& [frequency, length] : { std::pair { 20.0, 24000 }, { 997.0, 1234 }, { 15000.0, 480 } })
    {
        std::vector<float> sine ((size_t) length);
        for (int i = 0; i < length; ++i)
            sine[(size_t) i] = (float) (0.25 * std::sin (juce::MathConstants<double>::twoPi * frequency * i / 48000.0 + 0.7)
                                        + 0.1 * std::sin (juce::MathConstants<double>::twoPi * 3.1 * frequency * i / 48000.0));

        EXPECT_NEAR (sineAmplitude (sine.data(), length, frequency, 48000.0), 0.25, 0.0025) << frequency << " Hz";
    }
}

TEST (SettingMeasurements, NeutralSettingsAreFlatAndLinear)
{
    const auto m = measure ({});

    ASSERT_EQ (m.frequencies.size(), 61u);
    EXPECT_NEAR (m.frequencies.front(), 20.0, 1.0e-9);
    EXPECT_NEAR (m.frequencies.back(), 20000.0, 1.0e-6);

    // Flat within 0.1 dB wherever the output DC blocker's first-order high-pass (a corner
    // below 40 Hz) costs less than that; from 100 Hz up it may only fall gently toward the bass.
    for (size_t level = 0; level < m.responseDb.size(); ++level)
    {
        for (size_t i = 0; i < m.frequencies.size(); ++i)
        {
            const auto frequency = m.frequencies[i];
            SCOPED_TRACE (juce::String (frequency) + " Hz at " + juce::String (m.responseLevelsDb[level]) + " dBFS");

            if (frequency >= 250.0)
            {
                EXPECT_NEAR (m.responseDb[level][i], 0.0, 0.1);
            }
            else if (frequency >= 100.0)
            {
                EXPECT_NEAR (m.responseDb[level][i], -0.25, 0.35);
            }
        }
    }

    for (size_t h = 1; h < m.harmonicsDb.size(); ++h)
        EXPECT_LT (m.harmonicsDb[h], -90.0) << "harmonic " << h + 1;

    ASSERT_EQ (m.inputLevelsDb.size(), 31u);
    for (size_t i = 0; i < m.inputLevelsDb.size(); ++i)
        EXPECT_NEAR (m.outputLevelsDb[i], m.inputLevelsDb[i], 0.1) << m.inputLevelsDb[i] << " dBFS in";
}

TEST (SettingMeasurements, FullPresenceShowsItsPeakNearThreeKilohertz)
{
    const auto m = measure ({ "presence=9.6" });
    const auto at = [&] (size_t level, double frequency)
    {
        const auto nearest = std::min_element (m.frequencies.begin(), m.frequencies.end(), [&] (double a, double b)
                                               { return std::abs (std::log (a / frequency)) < std::abs (std::log (b / frequency)); });
        return m.responseDb[level][(size_t) (nearest - m.frequencies.begin())];
    };

    // Below the band threshold: the full 4.8 dB peak at 3 kHz, plus a little of the air shelf.
    const auto& quiet = m.responseDb[0];
    const auto peak = (size_t) (std::max_element (quiet.begin(), quiet.end()) - quiet.begin());
    EXPECT_GT (m.frequencies[peak], 2400.0);
    EXPECT_LT (m.frequencies[peak], 4000.0);
    EXPECT_GT (quiet[peak], 4.8);
    EXPECT_LT (quiet[peak], 6.5);
    EXPECT_NEAR (at (0, 200.0), 0.0, 0.3) << "200 Hz is left alone";

    // Louder, the band-driven gain takes the peak down, and more so the louder it is.
    EXPECT_LT (at (1, 3000.0), at (0, 3000.0) - 1.0);
    EXPECT_LT (at (2, 3000.0), at (1, 3000.0) - 1.0);
}

TEST (SettingMeasurements, WarmthShowsTheSecondHarmonicAsMeasuredDirectly)
{
    const auto m = measure ({ "warmth=100" });

    NorvaneProcessor processor;
    setParameter (processor, "warmth", 100.0f);
    juce::AudioBuffer<float> sine (2, 72000);
    for (int i = 0; i < sine.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            sine.setSample (c, i, (float) (std::pow (10.0, -12.0 / 20.0) * std::sin (juce::MathConstants<double>::twoPi * 100.0 * i / 48000.0)));

    OfflineRenderSettings settings;
    settings.sampleRate = 48000.0;
    const auto output = renderOffline (processor, sine, settings);

    // The last second, a whole number of cycles.
    const auto direct = harmonicAgainstFundamentalDb (output.getReadPointer (0, 24000), 48000, 100.0, 2, 48000.0);
    EXPECT_GT (direct, -60.0) << "warmth adds a second harmonic";
    EXPECT_NEAR (m.harmonicsDb[1], direct, 0.2);
    EXPECT_EQ (m.harmonicsDb[0], 0.0);
}

TEST_F (RendererTest, PlotIsTheSamePictureForTheSameSettings)
{
    const juce::StringArray settings { "--preset", "Vocal Silk", "--set", "warmth=70", "--plot-size", "900x400" };

    for (const auto* name : { "a.png", "b.png" })
    {
        auto arguments = settings;
        arguments.addArray ({ "--plot", path (name) });
        const auto result = runRenderer (arguments);
        ASSERT_EQ (result.exitCode, 0) << result.output;
        EXPECT_TRUE (result.output.contains ("warmth=70")) << result.output;
    }

    EXPECT_TRUE (folder.getChildFile ("a.png").hasIdenticalContentTo (folder.getChildFile ("b.png")));

    const auto image = juce::ImageFileFormat::loadFrom (folder.getChildFile ("a.png"));
    EXPECT_EQ (image.getWidth(), 900);
    EXPECT_EQ (image.getHeight(), 400);

    ASSERT_EQ (runRenderer ({ "--plot", path ("c.png"), "--preset", "Vocal Silk", "--plot-size", "900x400" }).exitCode, 0);
    EXPECT_FALSE (folder.getChildFile ("a.png").hasIdenticalContentTo (folder.getChildFile ("c.png"))) << "the settings must show";
}

// Quiet tones at 8 to 10.5 kHz pass full cohesion unchanged once steady; the response plot shows
// what steady tones get, not what a tone gets while the engine still answers the one before.
TEST (SettingMeasurements, FullCohesionResponseIsWhatSteadyTonesGet)
{
    const auto m = measure ({ "cohesion=100" });

    for (size_t i = 0; i < m.frequencies.size(); ++i)
    {
        if (m.frequencies[i] >= 8000.0 && m.frequencies[i] <= 10500.0)
        {
            EXPECT_NEAR (m.responseDb[0][i], 0.0, 0.1) << m.frequencies[i] << " Hz at -30 dBFS";
        }
    }
}

namespace
{
// A sine in both channels through a processor configured with the settings, at 48 kHz.
juce::AudioBuffer<float> renderSine (const juce::StringArray& assignments, double frequency, double levelDb, double seconds)
{
    ProcessorSettings settings;
    for (const auto& assignment : assignments)
        EXPECT_TRUE (settings.addSetting (assignment).wasOk());

    juce::AudioBuffer<float> sine (2, (int) (seconds * measuringSampleRate));
    const auto amplitude = std::pow (10.0, levelDb / 20.0);
    for (int i = 0; i < sine.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            sine.setSample (c, i, (float) (amplitude * std::sin (juce::MathConstants<double>::twoPi * frequency * i / measuringSampleRate)));

    NorvaneProcessor processor;
    EXPECT_TRUE (configure (processor, settings).wasOk());
    OfflineRenderSettings render;
    render.sampleRate = measuringSampleRate;
    return renderOffline (processor, sine, render);
}

double rmsDb (const juce::AudioBuffer<float>& audio, double fromSeconds, double toSeconds)
{
    const auto start = (int) (fromSeconds * measuringSampleRate);
    const auto length = (int) ((toSeconds - fromSeconds) * measuringSampleRate);
    return juce::Decibels::gainToDecibels ((double) audio.getRMSLevel (0, start, length), -200.0);
}
} // namespace

// The manual's figures for full cohesion. A 0 dBFS sine comes out 5.7 dB lower once settled,
// after a first 5 ms that peak at +1.34 dBFS.
TEST (ManualFigures, FullCohesionOnAFullScaleSine)
{
    const auto out = renderSine ({ "cohesion=100" }, 1000.0, 0.0, 4.0);
    const auto sineRmsDb = juce::Decibels::gainToDecibels (std::sqrt (0.5));

    EXPECT_NEAR (rmsDb (out, 3.0, 4.0) - sineRmsDb, -5.7, 0.05) << "settled";
    EXPECT_NEAR (juce::Decibels::gainToDecibels ((double) out.getMagnitude (0, 0, 240)), 1.34, 0.05) << "first 5 ms peak";
}

// Just over its threshold the cohesion engine lifts a band until the level match catches up: a
// 12 kHz sine at -30 dBFS swells by 4.1 dB around 0.65 s at cohesion 100 (RMS over 0.6 to
// 0.7 s), and is steady again by 1 s. The swell shows from cohesion 75; at 70 there is none.
TEST (ManualFigures, CohesionSwellsAQuietSteadyHighTone)
{
    const auto sineRmsDb = -30.0 + juce::Decibels::gainToDecibels (std::sqrt (0.5));

    const auto full = renderSine ({ "cohesion=100" }, 12000.0, -30.0, 1.5);
    EXPECT_NEAR (rmsDb (full, 0.3, 0.5) - sineRmsDb, 0.0, 0.05) << "before the swell";
    EXPECT_NEAR (rmsDb (full, 0.6, 0.7) - sineRmsDb, 4.1, 0.1) << "the swell";
    EXPECT_NEAR (rmsDb (full, 1.0, 1.5) - sineRmsDb, 0.0, 0.05) << "after the swell";

    const auto threeQuarters = renderSine ({ "cohesion=75" }, 6000.0, -30.0, 1.5);
    EXPECT_GT (rmsDb (threeQuarters, 0.5, 1.0) - sineRmsDb, 0.5) << "6 kHz at cohesion 75 swells";

    const auto belowRange = renderSine ({ "cohesion=70" }, 12000.0, -30.0, 1.5);
    for (double from = 0.1; from < 1.4; from += 0.1)
        EXPECT_NEAR (rmsDb (belowRange, from, from + 0.1) - sineRmsDb, 0.0, 0.1) << "cohesion 70 at " << from << " s";
}

// The manual's figures read off the response plots: at a frequency, or the curve's highest or
// lowest point. The tolerances are the manual's "about".
TEST (ManualFigures, ResponsePlots)
{
    enum class Reading { at, highest, lowest };

    struct Case
    {
        const char* setting;
        size_t level; // 0 for -30, 1 for -18, 2 for -6 dBFS
        Reading reading;
        double frequency, expectedDb, toleranceDb;
    };

    const Case cases[] = {
        { "", 0, Reading::at, 20.0, -1.0, 0.1 },                     // the DC blocker: about 1 dB down at 20 Hz
        { "", 0, Reading::at, 40.0, -0.3, 0.1 },                     // and 0.3 dB at 40 Hz
        { "spectralTilt=-100", 0, Reading::highest, 0.0, 6.5, 0.25 }, // lows up by about 6.5 dB
        { "spectralTilt=-100", 0, Reading::lowest, 0.0, -7.0, 0.25 }, // highs down by about 7 dB
        { "spectralTilt=100", 0, Reading::highest, 0.0, 7.0, 0.25 },  // and the opposite
        { "presence=6", 0, Reading::highest, 0.0, 3.3, 0.15 },       // about +3.3 dB at -30 dBFS
        { "presence=6", 1, Reading::highest, 0.0, 1.7, 0.15 },       // +1.7 dB at -18 dBFS
        { "presence=6", 2, Reading::lowest, 0.0, -1.5, 0.15 },       // a dip of 1.5 dB at -6 dBFS
        { "transientSoftness=50", 2, Reading::highest, 0.0, -10.0, 0.5 },   // 10 to 15 dB off loud steady tones
        { "transientSoftness=50", 2, Reading::lowest, 0.0, -15.0, 0.5 },
        { "transientSoftness=-100", 2, Reading::highest, 0.0, 12.5, 0.3 },  // lifted by up to about 12.5 dB
    };

    std::map<juce::String, SettingMeasurements> measured;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.setting) + " at " + juce::String (SettingMeasurements::responseLevelsDb[c.level]) + " dBFS");
        if (measured.count (c.setting) == 0)
            measured[c.setting] = measure (juce::String (c.setting).isEmpty() ? juce::StringArray() : juce::StringArray { c.setting });

        const auto& m = measured[c.setting];
        const auto& curve = m.responseDb[c.level];

        double reading = 0.0;
        if (c.reading == Reading::highest)
            reading = *std::max_element (curve.begin(), curve.end());
        else if (c.reading == Reading::lowest)
            reading = *std::min_element (curve.begin(), curve.end());
        else
            reading = curve[(size_t) (std::find_if (m.frequencies.begin(), m.frequencies.end(),
                                                    [&] (double f) { return f >= c.frequency * 0.999; }) - m.frequencies.begin())];

        EXPECT_NEAR (reading, c.expectedDb, c.toleranceDb);
    }
}

