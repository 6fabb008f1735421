/*
 * Checks that a processor's output at the start of a render does not depend on what came before
 * it. The first suite runs each factory preset twice, once from sample 0 and once after a second
 * of zeros, and compares the two. The second suite runs a processor on one signal, releases it and
 * prepares it again, then compares its output with a new processor's output in each of three
 * oversampling modes.
 */
#include "EngineTestUtils.h"
#include "presets/PresetFolder.h"

#include <cmath>

// A render that starts at sample 0 starts at its settings: it equals the same render preceded
// by a second of silence, for every factory preset.
using namespace EngineTest;

namespace
{
constexpr double rate = 48000.0;

// Pads the input with preRoll zero samples, renders the padded buffer in 512-sample blocks, then
// cuts the pre-roll away so both renders line up. For example, a preRoll of 48000 and an input of
// 14400 give a padded buffer of 62400 samples, read back from sample 48000.
juce::AudioBuffer<float> renderWithPreRoll (const FactoryPreset& preset, const juce::AudioBuffer<float>& input, int preRoll)
{
    NorvaneProcessor processor;
    applySettings (processor.apvts, settingsOf (preset));
    processor.prepareToPlay (rate, 512);

    juce::AudioBuffer<float> padded (2, preRoll + input.getNumSamples());
    padded.clear();
    for (int c = 0; c < 2; ++c)
        padded.copyFrom (c, preRoll, input, c, 0, input.getNumSamples());

    const auto output = processInBlocks (processor, padded, 512);
    juce::AudioBuffer<float> trimmed (2, input.getNumSamples());
    for (int c = 0; c < 2; ++c)
        trimmed.copyFrom (c, 0, output, c, preRoll, input.getNumSamples());
    return trimmed;
}

class RenderStart : public ::testing::TestWithParam<FactoryPreset>
{
};
}

TEST_P (RenderStart, EqualsTheRenderAfterASecondOfSilence)
{
    const auto preset = GetParam();
    const auto input = testSignal (2, (int) (rate * 0.3), rate, 0.8f);

    const auto fromZero = renderWithPreRoll (preset, input, 0);
    const auto afterSilence = renderWithPreRoll (preset, input, (int) rate);

    // The -200 dB floor keeps a zero difference finite, and -90 dB allows an absolute difference
    // of about 3.2e-5.
    EXPECT_LT (juce::Decibels::gainToDecibels (maxDifference (fromZero, afterSilence).worst, -200.0f), -90.0f);
}

INSTANTIATE_TEST_SUITE_P (FactoryPresets, RenderStart, ::testing::ValuesIn (factoryPresets),
                          [] (const auto& testInfo) { return juce::String (testInfo.param.name).removeCharacters (" ").toStdString(); });

// A host that activates a plug-in again (an LV2 host's activate(), a VST3 host's setActive)
// prepares it again: whatever it processed before, it then renders as a new instance does.
class PreparedAgain : public ::testing::TestWithParam<int>
{
};

TEST_P (PreparedAgain, RendersAsANewInstance)
{
    const auto mode = GetParam();
    const auto input = testSignal (2, (int) (rate * 0.3), rate, 0.8f);
    const auto setUp = [mode] (NorvaneProcessor& processor)
    {
        setParameter (processor, "warmth", 55.0f);
        setParameter (processor, "character", -30.0f);
        setParameter (processor, "transientSoftness", 25.0f);
        setParameter (processor, "attackSmooth", 40.0f);
        setParameter (processor, "cohesion", 45.0f);
        setParameter (processor, "mix", 80.0f);
        prepareInMode (processor, rate, 512, mode);
    };

    NorvaneProcessor fresh;
    setUp (fresh);
    const auto expected = processInBlocks (fresh, input, 512);

    NorvaneProcessor used;
    setUp (used);
    // One louder second fills the filters, envelopes and smoothers before the processor is
    // released and prepared again.
    processInBlocks (used, testSignal (2, (int) rate, rate, 0.9f), 512);
    used.releaseResources();
    used.prepareToPlay (rate, 512);

    // The outputs must match exactly, unlike the -90 dB bound of the preset suite.
    EXPECT_EQ (maxDifference (expected, processInBlocks (used, input, 512)).worst, 0.0f);
}

INSTANTIATE_TEST_SUITE_P (OversamplingModes, PreparedAgain, ::testing::Values (0, 1, 2),
                          [] (const auto& testInfo) { return std::string (testInfo.param == 0 ? "Off" : testInfo.param == 1 ? "TwoTimes" : "FourTimes"); });
