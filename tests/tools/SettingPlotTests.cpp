#include "DemoSignal.h"
#include "OfflineRender.h"
#include "ProcessorProbe.h"
#include "RendererRun.h"
#include "SettingMeasurements.h"
#include "dsp/CohesionEngine.h"
#include "dsp/TransientSoftener.h"
#include "dsp/WarmthCompressor.h"

#include <functional>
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
// A sine through a processor configured with the settings, at 48 kHz, with an amplitude of
// its own in each channel (a negative one inverts the channel).
juce::AudioBuffer<float> renderTone (const juce::StringArray& assignments, double frequency,
                                     double leftAmplitude, double rightAmplitude, double seconds)
{
    ProcessorSettings settings;
    for (const auto& assignment : assignments)
        EXPECT_TRUE (settings.addSetting (assignment).wasOk());

    juce::AudioBuffer<float> sine (2, (int) (seconds * measuringSampleRate));
    for (int i = 0; i < sine.getNumSamples(); ++i)
    {
        const auto unit = std::sin (juce::MathConstants<double>::twoPi * frequency * i / measuringSampleRate);
        sine.setSample (0, i, (float) (leftAmplitude * unit));
        sine.setSample (1, i, (float) (rightAmplitude * unit));
    }

    NorvaneProcessor processor;
    EXPECT_TRUE (configure (processor, settings).wasOk());
    OfflineRenderSettings render;
    render.sampleRate = measuringSampleRate;
    return renderOffline (processor, sine, render);
}

// The same sine in both channels.
juce::AudioBuffer<float> renderSine (const juce::StringArray& assignments, double frequency, double levelDb, double seconds)
{
    const auto amplitude = std::pow (10.0, levelDb / 20.0);
    return renderTone (assignments, frequency, amplitude, amplitude, seconds);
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

// The manual's figures read off the response plots: at a frequency, the curve's highest or
// lowest point, where its highest point lies, how far it lies above the -6 dBFS curve at a
// frequency, or how far at most it strays from the next louder curve. The tolerances are the
// manual's "about".
TEST (ManualFigures, ResponsePlots)
{
    enum class Reading { at, highest, lowest, highestAt, aboveLoudAt, widestGapToLouder };

    struct Case
    {
        const char* settings; // separated by spaces
        size_t level; // 0 for -30, 1 for -18, 2 for -6 dBFS
        Reading reading;
        double frequency, expected, tolerance; // dB, or Hz for highestAt
    };

    const Case cases[] = {
        { "", 0, Reading::at, 20.0, -1.0, 0.1 },                     // the DC blocker: about 1 dB down at 20 Hz
        { "", 0, Reading::at, 40.0, -0.3, 0.1 },                     // and 0.3 dB at 40 Hz
        { "warmth=40", 0, Reading::highestAt, 0.0, 175.0, 25.0 },    // low mids lifted around 150 to 200 Hz
        { "warmth=40", 2, Reading::highestAt, 0.0, 175.0, 25.0 },
        { "warmth=80", 0, Reading::highestAt, 0.0, 175.0, 25.0 },
        { "warmth=80", 2, Reading::highestAt, 0.0, 175.0, 25.0 },
        { "warmth=80 character=-100", 0, Reading::widestGapToLouder, 0.0, 0.0, 0.3 }, // -30 and -18 within 0.3 dB
        { "warmth=80 character=100", 0, Reading::aboveLoudAt, 1000.0, 15.0, 0.5 },    // about 15 dB between quiet and loud
        { "spectralTilt=-100", 0, Reading::highest, 0.0, 6.5, 0.25 }, // lows up by about 6.5 dB
        { "spectralTilt=-100", 0, Reading::lowest, 0.0, -7.0, 0.25 }, // highs down by about 7 dB
        { "spectralTilt=100", 0, Reading::highest, 0.0, 7.0, 0.25 },  // and the opposite
        { "presence=9.6", 0, Reading::highestAt, 0.0, 3000.0, 300.0 }, // a peak at 3 kHz
        { "presence=9.6", 0, Reading::highest, 0.0, 4.8, 0.15 },     // of 4.8 dB at the ends of the range
        { "presence=-9.6", 0, Reading::lowest, 0.0, -4.8, 0.15 },
        { "presence=-9.6", 2, Reading::lowest, 0.0, -9.2, 0.15 },    // a cut cuts deeper the louder the band
        { "presence=0.5", 0, Reading::widestGapToLouder, 0.0, 0.0, 0.01 }, // up to 0.5 dB it does not listen to the band
        { "presence=6", 0, Reading::highest, 0.0, 3.3, 0.15 },       // about +3.3 dB at -30 dBFS
        { "presence=6", 1, Reading::highest, 0.0, 1.7, 0.15 },       // +1.7 dB at -18 dBFS
        { "presence=6", 2, Reading::lowest, 0.0, -1.5, 0.15 },       // a dip of 1.5 dB at -6 dBFS
        { "transientSoftness=50", 2, Reading::highest, 0.0, -10.0, 0.5 },   // 10 to 15 dB off loud steady tones
        { "transientSoftness=50", 2, Reading::lowest, 0.0, -15.0, 0.5 },
        { "transientSoftness=-100", 2, Reading::highest, 0.0, 12.5, 0.3 },  // lifted by up to about 12.5 dB
        { "stereoFocus=-100", 0, Reading::at, 10000.0, 0.7, 0.05 },  // the same sine in both channels: only the mid's +8 %
        { "stereoFocus=100", 0, Reading::at, 10000.0, -0.35, 0.05 }, // and -4 %
    };

    std::map<juce::String, SettingMeasurements> measured;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.settings) + " at " + juce::String (SettingMeasurements::responseLevelsDb[c.level]) + " dBFS");
        if (measured.count (c.settings) == 0)
            measured[c.settings] = measure (juce::StringArray::fromTokens (c.settings, " ", ""));

        const auto& m = measured[c.settings];
        const auto& curve = m.responseDb[c.level];
        const auto atFrequency = [&] (const std::vector<double>& levelCurve)
        {
            return levelCurve[(size_t) (std::find_if (m.frequencies.begin(), m.frequencies.end(),
                                                      [&] (double f) { return f >= c.frequency * 0.999; }) - m.frequencies.begin())];
        };

        double reading = 0.0;
        switch (c.reading)
        {
            case Reading::at: reading = atFrequency (curve); break;
            case Reading::highest: reading = *std::max_element (curve.begin(), curve.end()); break;
            case Reading::lowest: reading = *std::min_element (curve.begin(), curve.end()); break;
            case Reading::highestAt: reading = m.frequencies[(size_t) (std::max_element (curve.begin(), curve.end()) - curve.begin())]; break;
            case Reading::aboveLoudAt: reading = atFrequency (curve) - atFrequency (m.responseDb.back()); break;
            case Reading::widestGapToLouder:
                for (size_t i = 0; i < curve.size(); ++i)
                    reading = std::max (reading, std::abs (curve[i] - m.responseDb[c.level + 1][i]));
                break;
        }

        EXPECT_NEAR (reading, c.expected, c.tolerance);
    }
}

// The warmth pictures' harmonics: led by the 2nd, each even harmonic above the odd one after it;
// and TYPE +100 with the 7th and 9th at least 20 dB stronger than TYPE -100.
TEST (ManualFigures, WarmthHarmonics)
{
    std::map<juce::String, std::array<double, 10>> harmonics;
    for (const auto* settings : { "warmth=40", "warmth=80", "warmth=80 character=-100", "warmth=80 character=100" })
    {
        const auto& h = harmonics[settings] = measure (juce::StringArray::fromTokens (settings, " ", "")).harmonicsDb;
        EXPECT_EQ (std::max_element (h.begin() + 1, h.end()) - h.begin(), 1) << settings << ": the 2nd leads";
        for (size_t even = 1; even + 1 < h.size(); even += 2)
            EXPECT_GT (h[even], h[even + 1]) << settings << ": harmonic " << even + 1 << " over the next";
    }

    for (size_t odd : { 6u, 8u })
        EXPECT_GT (harmonics["warmth=80 character=100"][odd], harmonics["warmth=80 character=-100"][odd] + 20.0) << "harmonic " << odd + 1;
}

// DRY / WET at 50 % is the mean of the dry signal and the full character, in phase with each
// other: every point of its response is the mean of unity and the full setting's gain, both
// through the output's DC blocker (the neutral response). Below 40 Hz the warmth stage's own
// DC blocker turns the wet signal's phase enough to show (0.24 dB at 20 Hz).
TEST (ManualFigures, HalfDryWetIsTheMeanOfDryAndWet)
{
    const auto neutral = measure ({});
    const auto wet = measure ({ "warmth=80" });
    const auto half = measure ({ "warmth=80", "mix=50" });

    for (size_t level = 0; level < wet.responseDb.size(); ++level)
    {
        for (size_t i = 0; i < wet.frequencies.size(); ++i)
        {
            if (wet.frequencies[i] < 40.0)
                continue;

            const auto mean = 0.5 * (1.0 + juce::Decibels::decibelsToGain (wet.responseDb[level][i] - neutral.responseDb[level][i]));
            EXPECT_NEAR (half.responseDb[level][i], neutral.responseDb[level][i] + juce::Decibels::gainToDecibels (mean), 0.1)
                << wet.frequencies[i] << " Hz at " << wet.responseLevelsDb[level] << " dBFS";
        }
    }
}


namespace
{
std::vector<float> sineOf (double frequency, double amplitude, int length)
{
    std::vector<float> sine ((size_t) length);
    for (int i = 0; i < length; ++i)
        sine[(size_t) i] = (float) (amplitude * std::sin (juce::MathConstants<double>::twoPi * frequency * i / measuringSampleRate));
    return sine;
}

// The warmth compressor's gain in dB at 80 % WARMTH, settled on a 5 kHz sine in both channels
// with this RMS level (its detector's measure).
double settledWarmthGainDb (float typePercent, double rmsDb)
{
    WarmthCompressor stage;
    prepare (stage, measuringSampleRate);
    updateControls (stage, 80.0f, typePercent);
    startAtTargets (stage);

    auto left = sineOf (5000.0, std::sqrt (2.0) * juce::Decibels::decibelsToGain (rmsDb), (int) measuringSampleRate);
    auto right = left;
    stage.process (left.data(), right.data(), (int) left.size());
    return juce::Decibels::gainToDecibels ((double) stage.smoothedGain);
}

// The straight part of the warmth compressor's curve, from two levels above the knee at either
// end of TYPE: the threshold where it meets unity gain, and its ratio.
struct CompressionLine
{
    double thresholdDb, ratio;
};

CompressionLine warmthCompressionLine (float typePercent)
{
    constexpr double louder = -6.0, quieter = -12.0;
    const auto louderGain = settledWarmthGainDb (typePercent, louder);
    const auto quieterGain = settledWarmthGainDb (typePercent, quieter);
    const auto slope = (louderGain - quieterGain) / (louder - quieter);
    return { louder - louderGain / slope, 1.0 / (1.0 + slope) };
}

// The softener's shared gain after each sample of a hit, a 0 dBFS 1 kHz sine in both channels
// for 100 ms from silence, then 300 ms of silence; and how far the fast envelope led the slow
// one at each sample: the transient it saw.
struct SoftenerTrace
{
    std::vector<double> gains, transients;
};

SoftenerTrace softenerOnAHit (float softnessPercent, float attackPercent)
{
    TransientSoftener stage;
    updateControls (stage, softnessPercent, attackPercent);
    prepare (stage, measuringSampleRate);
    startAtTargets (stage);

    const auto hit = sineOf (1000.0, 1.0, (int) (0.1 * measuringSampleRate));
    SoftenerTrace trace;
    for (int i = 0; i < (int) (0.4 * measuringSampleRate); ++i)
    {
        float left = i < (int) hit.size() ? hit[(size_t) i] : 0.0f, right = left;
        stage.process (&left, &right, 1);
        trace.gains.push_back (stage.smoothedGain);
        trace.transients.push_back (stage.fastEnvelope[0] - stage.slowEnvelope[0]);
    }
    return trace;
}

double deepestSoftenerGainDb (float softnessPercent)
{
    const auto gains = softenerOnAHit (softnessPercent, 0.0f).gains;
    return juce::Decibels::gainToDecibels (*std::min_element (gains.begin(), gains.end()));
}

double highestSoftenerGainDb (float softnessPercent)
{
    const auto gains = softenerOnAHit (softnessPercent, 0.0f).gains;
    return juce::Decibels::gainToDecibels (*std::max_element (gains.begin(), gains.end()));
}

// The time constant in ms of the gain's one-pole approach to a steady target, from three gains
// 2 ms apart.
double timeConstantMs (const std::vector<double>& gains, size_t from)
{
    const auto span = (size_t) (0.002 * measuringSampleRate);
    const auto ratio = (gains[from + span] - gains[from]) / (gains[from + 2 * span] - gains[from + span]);
    return 1000.0 * (double) span / measuringSampleRate / std::log (ratio);
}

// How fast the gain goes back to unity once the last transient has passed.
double softenerReturnMs (float softnessPercent, float attackPercent)
{
    const auto trace = softenerOnAHit (softnessPercent, attackPercent);
    const auto lastTransient = std::find_if (trace.transients.rbegin(), trace.transients.rend(), [] (double t) { return t > 0.001; });
    return timeConstantMs (trace.gains, (size_t) (trace.transients.rend() - lastTransient));
}

// How fast the gain moves toward its full depth while the hit's onset is seen as a transient at
// full strength (a lead of 0.05 or more).
double softenerOnsetMs (float softnessPercent, float attackPercent)
{
    const auto trace = softenerOnAHit (softnessPercent, attackPercent);
    const auto full = std::find_if (trace.transients.begin(), trace.transients.end(), [] (double t) { return t >= 0.05; });
    const auto from = (size_t) (full - trace.transients.begin());
    for (size_t i = from; i <= from + (size_t) (0.004 * measuringSampleRate); ++i)
        EXPECT_GE (trace.transients[i], 0.05) << "the onset is a full transient throughout";
    return timeConstantMs (trace.gains, from);
}

// The time constant in ms of a control's glide after a jump from its default, read off the
// processor's smoother after each one-sample block.
double glideMs (const char* id, float to, OnePoleSmoother& (ProcessorProbe::*smoother)())
{
    NorvaneProcessor processor;
    processor.prepareToPlay (measuringSampleRate, 1);
    setParameter (processor, id, to);

    juce::AudioBuffer<float> sample (2, 1);
    juce::MidiBuffer midi;
    std::vector<double> values;
    for (int i = 0; i < (int) (0.01 * measuringSampleRate); ++i)
    {
        sample.clear();
        processor.processBlock (sample, midi);
        values.push_back ((ProcessorProbe (processor).*smoother)().current);
    }
    return timeConstantMs (values, 0);
}

// The cohesion engine's gain in dB on the band of a steady sine in both channels, after a
// second: the low band below 500 Hz, the mid band up to 2 kHz, the high band above.
double settledCohesionBandGainDb (float cohesionPercent, double frequency, double peakDb)
{
    CohesionEngine stage;
    prepare (stage, measuringSampleRate);
    updateControls (stage, cohesionPercent);

    auto left = sineOf (frequency, juce::Decibels::decibelsToGain (peakDb), (int) measuringSampleRate);
    auto right = left;
    stage.process (left.data(), right.data(), (int) left.size());
    const auto gain = frequency < 500.0 ? stage.lowBandGain : frequency < 2000.0 ? stage.midBandGain : stage.highBandGain;
    return juce::Decibels::gainToDecibels ((double) gain);
}

// The lowest level of a steady sine, in dBFS peak, at which its band's gain leaves unity,
// found by halving to a hundredth of a dB.
double cohesionOnsetDb (float cohesionPercent, double frequency)
{
    double below = -80.0, above = 0.0;
    while (above - below > 0.01)
    {
        const auto level = 0.5 * (below + above);
        (std::abs (settledCohesionBandGainDb (cohesionPercent, frequency, level)) > 0.001 ? above : below) = level;
    }
    return above;
}

// The ratio of the band's straight part, from two levels far above the threshold.
double cohesionRatio (float cohesionPercent, double frequency)
{
    constexpr double louder = -6.0, quieter = -12.0;
    const auto slope = (settledCohesionBandGainDb (cohesionPercent, frequency, louder)
                        - settledCohesionBandGainDb (cohesionPercent, frequency, quieter)) / (louder - quieter);
    return 1.0 / (1.0 + slope);
}

// A settled steady sine's gain in dB through the processor: the output's fitted amplitude over
// the last half second of two against the input's.
double steadyGainDb (const juce::StringArray& assignments, double frequency, double levelDb)
{
    const auto out = renderSine (assignments, frequency, levelDb, 2.0);
    const auto window = (int) (0.5 * measuringSampleRate);
    const auto amplitude = sineAmplitude (out.getReadPointer (0, out.getNumSamples() - window), window, frequency, measuringSampleRate);
    return juce::Decibels::gainToDecibels (amplitude) - levelDb;
}

// The gain of the stereo stage on the mid (both channels alike) or the side (one channel
// inverted) of a -12 dBFS sine, against the same sine at STEREO 0.
double stereoGain (float stereoPercent, bool side, double frequency)
{
    const auto amplitude = juce::Decibels::decibelsToGain (-12.0);
    const auto fitted = [&] (float percent)
    {
        const auto out = renderTone ({ "stereoFocus=" + juce::String (percent) }, frequency, amplitude, side ? -amplitude : amplitude, 1.0);
        const auto window = (int) (0.5 * measuringSampleRate);
        const auto start = out.getNumSamples() - window;
        std::vector<float> half ((size_t) window);
        for (int i = 0; i < window; ++i)
            half[(size_t) i] = 0.5f * (out.getSample (0, start + i) + (side ? -1.0f : 1.0f) * out.getSample (1, start + i));
        return sineAmplitude (half.data(), window, frequency, measuringSampleRate);
    };

    return fitted (stereoPercent) / fitted (0.0f);
}
} // namespace

// The manual's figures for the controls' glides and the warmth, transient, cohesion and stereo
// stages, each measured on the stage or through the processor, against the figure as the manual
// gives it. The tolerances are the manual's rounding.
TEST (ManualFigures, StageFigures)
{
    struct Figure
    {
        const char* claim;
        std::function<double()> measure;
        double quoted, tolerance;
    };

    const Figure figures[] = {
        { "TYPE -100: threshold, dBFS RMS", [] { return warmthCompressionLine (-100.0f).thresholdDb; }, -18.0, 0.25 },
        { "TYPE -100: ratio", [] { return warmthCompressionLine (-100.0f).ratio; }, 2.6, 0.05 },
        { "TYPE +100: threshold, dBFS RMS", [] { return warmthCompressionLine (100.0f).thresholdDb; }, -30.0, 0.25 },
        { "TYPE +100: ratio", [] { return warmthCompressionLine (100.0f).ratio; }, 4.0, 0.05 },

        { "SOFTNESS +100: deepest cut, dB", [] { return deepestSoftenerGainDb (100.0f); }, -25.5, 0.1 },
        { "SOFTNESS -100: highest push, dB", [] { return highestSoftenerGainDb (-100.0f); }, 10.0, 0.3 },
        { "SOFTNESS +100: 2.5 kHz dip, dB", [] { return steadyGainDb ({ "transientSoftness=100" }, 2500.0, -60.0); }, -4.0, 0.3 },
        { "SOFTNESS -100: 2.5 kHz lift, dB", [] { return steadyGainDb ({ "transientSoftness=-100" }, 2500.0, -60.0); }, 2.5, 0.1 },
        { "ATTACK 0 %: a cut returns, ms", [] { return softenerReturnMs (100.0f, 0.0f); }, 10.0, 0.2 },
        { "ATTACK 100 %: a cut returns, ms", [] { return softenerReturnMs (100.0f, 100.0f); }, 80.0, 1.5 },
        { "ATTACK 0 %: a push builds, ms", [] { return softenerOnsetMs (-100.0f, 0.0f); }, 10.0, 0.2 },
        { "ATTACK 100 %: a push builds, ms", [] { return softenerOnsetMs (-100.0f, 100.0f); }, 80.0, 1.5 },
        { "ATTACK 100 %: a cut starts, ms", [] { return softenerOnsetMs (100.0f, 100.0f); }, 1.0, 0.05 },
        { "ATTACK 100 %: a push ends, ms", [] { return softenerReturnMs (-100.0f, 100.0f); }, 1.0, 0.05 },

        { "IN: glide, ms", [] { return glideMs ("inputGain", 12.0f, &ProcessorProbe::inputGainSmoother); }, 50.0, 1.0 },
        { "OUT: glide, ms", [] { return glideMs ("outputGain", -12.0f, &ProcessorProbe::outputGainSmoother); }, 50.0, 1.0 },
        { "DRY / WET: glide, ms", [] { return glideMs ("mix", 0.0f, &ProcessorProbe::mixSmoother); }, 50.0, 1.0 },
        { "WARMTH: glide, ms", [] { return glideMs ("warmth", 100.0f, &ProcessorProbe::warmthSmoother); }, 100.0, 2.0 },

        { "COHESION 25 %: a 1 kHz sine moves its band from, dBFS", [] { return cohesionOnsetDb (25.0f, 1000.0); }, -22.0, 0.5 },
        { "COHESION 100 %: a 1 kHz sine moves its band from, dBFS", [] { return cohesionOnsetDb (100.0f, 1000.0); }, -35.0, 0.5 },
        { "COHESION 100 %: the lift just over the threshold, dB", [] { return settledCohesionBandGainDb (100.0f, 1000.0, cohesionOnsetDb (100.0f, 1000.0) + 0.05); }, 6.0, 0.1 },
        { "COHESION 100 %: ratio", [] { return cohesionRatio (100.0f, 1000.0); }, 6.0, 0.1 },
        { "COHESION 100 %: a 1 kHz sine at -7 dBFS passes unchanged, dB", [] { return steadyGainDb ({ "cohesion=100" }, 1000.0, -7.0); }, 0.0, 0.05 },
        { "COHESION 100 %: and one at -6 dBFS does not, dB", [] { return steadyGainDb ({ "cohesion=100" }, 1000.0, -6.0); }, -0.7, 0.1 },

        { "STEREO -100: side", [] { return stereoGain (-100.0f, true, 10000.0); }, 0.40, 0.005 },
        { "STEREO -100: mid", [] { return stereoGain (-100.0f, false, 10000.0); }, 1.08, 0.005 },
        { "STEREO -100: mid of the bass", [] { return stereoGain (-100.0f, false, 20.0); }, 1.0, 0.005 },
        { "STEREO -100: side of the bass, 40 % folded", [] { return stereoGain (-100.0f, true, 20.0); }, 0.60, 0.01 },
        // At its corner the first-order 180 Hz split passes 1 / (1 + j) as bass: the side keeps 0.6
        // of that and 0.4 of the rest.
        { "STEREO -100: side at 180 Hz", [] { return stereoGain (-100.0f, true, 180.0); }, std::abs (0.4 + 0.2 / std::complex<double> (1.0, 1.0)), 0.005 },
        { "STEREO +100: side", [] { return stereoGain (100.0f, true, 10000.0); }, 1.40, 0.005 },
        { "STEREO +100: mid", [] { return stereoGain (100.0f, false, 10000.0); }, 0.96, 0.005 },
        { "STEREO +100: side of the bass, left alone", [] { return stereoGain (100.0f, true, 40.0); }, 1.40, 0.005 },
    };

    for (const auto& figure : figures)
        EXPECT_NEAR (figure.measure(), figure.quoted, figure.tolerance) << figure.claim;
}

// Each oversampling mode's latency at the rates of the manual's table, as the processor reports
// it to the host. Off is the softener's 3 ms look-ahead alone.
TEST (ManualFigures, LatencyTable)
{
    struct Case
    {
        double sampleRate;
        int mode, clean, classic;
    };

    const Case cases[] = {
        { 44100.0, 0, 135, 132 }, { 48000.0, 0, 147, 144 }, { 96000.0, 0, 291, 288 },
        { 44100.0, 1, 137, 135 }, { 48000.0, 1, 149, 147 }, { 96000.0, 1, 293, 291 },
        { 44100.0, 2, 137, 137 }, { 48000.0, 2, 148, 148 }, { 96000.0, 2, 292, 292 },
    };

    for (const auto& c : cases)
        for (const auto clean : { true, false })
        {
            NorvaneProcessor processor;
            chooseOversampling (processor, c.mode);
            processor.sessionState.setSwitch (&SessionSwitches::cleanSaturation, (bool) (clean));
            processor.prepareToPlay (c.sampleRate, 512);
            EXPECT_EQ (processor.getLatencySamples(), clean ? c.clean : c.classic)
                << "mode " << c.mode << " at " << c.sampleRate << " Hz, " << (clean ? "clean" : "classic");
            processor.releaseResources();
        }
}

// The manual's table of factory presets: one row per preset, in the order the host lists them,
// naming every knob the preset moves from its default, as the preset sets it.
TEST (ManualFigures, PresetTable)
{
    struct Knob
    {
        const char* name;
        const char* id;
    };

    const Knob knobs[] = { { "warmth", "warmth" }, { "type", "character" }, { "softness", "transientSoftness" },
                           { "attack", "attackSmooth" }, { "tilt", "spectralTilt" }, { "presence", "presence" },
                           { "cohesion", "cohesion" }, { "stereo", "stereoFocus" } };

    const auto manual = juce::StringArray::fromLines (juce::File (NORVANE_MANUAL).loadFileAsString());
    const auto rowOf = [&] (const juce::String& preset)
    {
        for (const auto& line : manual)
            if (line.startsWith ("| " + preset + " |"))
                return line.fromFirstOccurrenceOf (" | ", false, false).upToLastOccurrenceOf (" |", false, false);
        return juce::String ("(no row)");
    };

    NorvaneProcessor processor;
    const auto presetCount = processor.getNumPrograms() - 1;
    EXPECT_TRUE (manual.joinIntoString ("\n").contains ("Sixteen factory presets"));
    ASSERT_EQ (presetCount, 16);

    for (int program = 0; program < presetCount; ++program)
    {
        processor.setCurrentProgram (program);

        juce::StringArray settings;
        for (auto* parameter : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            const auto value = ranged->convertFrom0to1 (ranged->getValue());
            if (juce::approximatelyEqual (value, ranged->convertFrom0to1 (ranged->getDefaultValue())))
                continue;

            const auto knob = std::find_if (std::begin (knobs), std::end (knobs), [&] (const Knob& k) { return ranged->getParameterID() == k.id; });
            ASSERT_NE (knob, std::end (knobs)) << "the table names no " << ranged->getParameterID();
            const auto text = juce::String (knob->id) == "presence" ? (value > 0.0f ? "+" : "") + juce::String (value, 1)
                                                                      : juce::String (juce::roundToInt (value));
            settings.add (juce::String (knob->name) + " " + text);
        }

        // In the table's own order of knobs.
        juce::StringArray ordered;
        for (const auto& knob : knobs)
            for (const auto& setting : settings)
                if (setting.upToFirstOccurrenceOf (" ", false, false) == knob.name)
                    ordered.add (setting);

        const auto name = processor.getProgramName (program);
        EXPECT_EQ (rowOf (name), ordered.joinIntoString (", ")) << name;
    }
}


// The manual's table of what SOFTNESS takes off steady sines: at each level, the least and the
// most it takes off a sine from 50 Hz to 10 kHz (the most near the 2.5 kHz dip), settled, in
// dB. The tolerance is the table's rounding.
TEST (ManualFigures, SoftenerOnSteadySines)
{
    struct Row
    {
        int softness;
        double levelDb, least, most;
    };

    const Row rows[] = {
        { 50, -40.0, 0.4, 2.4 },   { 50, -30.0, 1.1, 3.0 },   { 50, -20.0, 3.0, 4.9 },
        { 50, -12.0, 7.2, 9.1 },   { 50, -6.0, 10.5, 14.9 },
        { 100, -40.0, 0.7, 4.8 },  { 100, -30.0, 2.2, 6.0 },  { 100, -20.0, 6.0, 9.8 },
        { 100, -12.0, 13.8, 18.2 }, { 100, -6.0, 17.5, 29.7 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE ("SOFTNESS +" + juce::String (row.softness) + " at " + juce::String (row.levelDb) + " dBFS");
        std::vector<double> cuts;
        for (const auto frequency : { 50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 2500.0, 5000.0, 10000.0 })
            cuts.push_back (-steadyGainDb ({ "transientSoftness=" + juce::String (row.softness) }, frequency, row.levelDb));

        EXPECT_NEAR (*std::min_element (cuts.begin(), cuts.end()), row.least, 0.06) << "the least it takes off";
        EXPECT_NEAR (*std::max_element (cuts.begin(), cuts.end()), row.most, 0.06) << "the most it takes off";
        EXPECT_NEAR (cuts[6], row.most, 0.06) << "the most is at 2.5 kHz";
    }
}

// The manual's figure for the delta: on the demo phrase, what Tape Console adds measures about
// 9 dB below its output, RMS over both channels.
TEST (ManualFigures, DeltaOfTapeConsoleOnTheDemoPhrase)
{
    const auto demo = makeDemoSignal (48000.0, 8.0);
    const auto rmsDecibels = [&] (bool delta)
    {
        NorvaneProcessor processor;
        applySettings (processor.apvts, settingsOf (*findFactoryPreset ("Tape Console")));
        processor.shared.listeningToDelta = delta;
        const auto output = renderOffline (processor, demo, {});

        double power = 0.0;
        for (int ch = 0; ch < output.getNumChannels(); ++ch)
            for (int i = 0; i < output.getNumSamples(); ++i)
                power += (double) output.getSample (ch, i) * output.getSample (ch, i);
        return 10.0 * std::log10 (power / (output.getNumChannels() * output.getNumSamples()));
    };

    EXPECT_NEAR (rmsDecibels (false), -20.5, 0.05);
    EXPECT_NEAR (rmsDecibels (true), -29.4, 0.05);
}
