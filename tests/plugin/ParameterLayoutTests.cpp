/*
 * Checks the parameter list that NorvaneProcessor shows a host: twelve parameters in declared
 * order. The first eleven are floats matching a table, and the last is a three-way oversampling
 * choice. Further tests check that a normalised 0.5 lands at the centre of each linear range, that
 * host values snap to the step, and that the choice quantises to its indices. Each test gets a
 * freshly constructed processor from the fixture.
 */
#include "settings/ParameterLayout.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
// One row of the expected layout. The values are plain units, and versionHint is compared with
// getVersionHint.
struct ExpectedParameter
{
    const char* id;
    const char* name;
    float minimum, maximum, step, defaultValue;
    const char* label;
    int versionHint;
};

// The rows are in host order and cover indices 0 to 10. Index 11, oversampling, is checked on its
// own.
const ExpectedParameter expectedParameters[] = {
    { "inputGain",         "Input Gain",         -12.0f,  12.0f, 0.1f,   0.0f, "dB", 1 },
    { "outputGain",        "Output Gain",        -12.0f,  12.0f, 0.1f,   0.0f, "dB", 1 },
    { "mix",               "Mix",                  0.0f, 100.0f, 1.0f, 100.0f, "%",  1 },
    { "warmth",            "Warmth",               0.0f, 100.0f, 1.0f,   0.0f, "%",  1 },
    { "character",         "Type",              -100.0f, 100.0f, 1.0f,   0.0f, "",   1 },
    { "transientSoftness", "Transient Softness", -100.0f, 100.0f, 1.0f,  0.0f, "",   2 },
    { "attackSmooth",      "Attack Smooth",        0.0f, 100.0f, 1.0f,   0.0f, "%",  1 },
    { "spectralTilt",      "Spectral Tilt",     -100.0f, 100.0f, 1.0f,   0.0f, "",   1 },
    { "presence",          "Presence",            -9.6f,   9.6f, 0.1f,   0.0f, "dB", 1 },
    { "cohesion",          "Cohesion",             0.0f, 100.0f, 1.0f,   0.0f, "%",  1 },
    { "stereoFocus",       "Stereo",            -100.0f, 100.0f, 1.0f,   0.0f, "",   2 },
};

class ParameterSetTest : public ::testing::Test
{
protected:
    NorvaneProcessor processor;

    // juce::Array returns nullptr for an index out of range, and the ASSERT_NE that follows
    // catches it.
    juce::AudioProcessorParameter* parameterAt (int index) { return processor.getParameters()[index]; }
};
}

TEST_F (ParameterSetTest, HostSeesTwelveParametersInOrder)
{
    // This assert comes first so the indices used below exist.
    ASSERT_EQ (processor.getParameters().size(), 12);

    for (int i = 0; i < 11; ++i)
    {
        const auto& expected = expectedParameters[i];
        SCOPED_TRACE (expected.id);
        auto* parameter = dynamic_cast<juce::AudioParameterFloat*> (parameterAt (i));
        ASSERT_NE (parameter, nullptr);

        EXPECT_EQ (parameter->getParameterID(), expected.id);
        // The length limit of 100 is long enough that no name is cut short.
        EXPECT_EQ (parameter->getName (100), expected.name);
        EXPECT_EQ (parameter->getLabel(), expected.label);
        EXPECT_EQ (parameter->getVersionHint(), expected.versionHint);
        EXPECT_FLOAT_EQ (parameter->range.start, expected.minimum);
        EXPECT_FLOAT_EQ (parameter->range.end, expected.maximum);
        EXPECT_FLOAT_EQ (parameter->range.interval, expected.step);
        // A skew of 1 with no symmetric skew makes the mapping linear, which the midpoint test
        // relies on.
        EXPECT_FLOAT_EQ (parameter->range.skew, 1.0f);
        EXPECT_FALSE (parameter->range.symmetricSkew);
        EXPECT_FLOAT_EQ (parameter->get(), expected.defaultValue);
        // The default is normalised, so it is converted back before comparing. For example, mix
        // gives 1.0, which converts to 100.
        EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (static_cast<juce::AudioProcessorParameter*> (parameter)->getDefaultValue()), expected.defaultValue);
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_FALSE (parameter->isMetaParameter());
        EXPECT_EQ (parameter->getCategory(), juce::AudioProcessorParameter::genericParameter);
    }

    auto* oversampling = dynamic_cast<juce::AudioParameterChoice*> (parameterAt (11));
    ASSERT_NE (oversampling, nullptr);
    EXPECT_EQ (oversampling->getParameterID(), "oversampling");
    EXPECT_EQ (oversampling->getName (100), "Oversampling");
    EXPECT_EQ (oversampling->getVersionHint(), 1);
    // The index order is Off, 2x, 4x, so index 0 (Off) is the default.
    EXPECT_EQ (oversampling->choices, (juce::StringArray { "Off", "2x", "4x" }));
    EXPECT_EQ (oversampling->getIndex(), 0);
    EXPECT_EQ (oversampling->getCurrentValueAsText(), "Off");
}

TEST_F (ParameterSetTest, NormalisedMidpointMapsToCentreOfEachRange)
{
    // On a linear range 0.5 maps to (min + max) / 2. For example, -12 to 12 gives 0, -9.6 to 9.6
    // gives 0, and 0 to 100 gives 50.
    const std::map<juce::String, float> midpoints {
        { "inputGain", 0.0f }, { "outputGain", 0.0f }, { "presence", 0.0f },
        { "mix", 50.0f }, { "warmth", 50.0f }, { "attackSmooth", 50.0f }, { "cohesion", 50.0f },
        { "character", 0.0f }, { "transientSoftness", 0.0f }, { "spectralTilt", 0.0f }, { "stereoFocus", 0.0f },
    };

    for (const auto& [id, plain] : midpoints)
    {
        SCOPED_TRACE (id);
        auto* parameter = processor.apvts.getParameter (id);
        parameter->setValueNotifyingHost (0.5f);
        EXPECT_NEAR (processor.apvts.getRawParameterValue (id)->load(), plain, 1.0e-4f);
    }
}

TEST_F (ParameterSetTest, HostValuesSnapToTheStep)
{
    struct Case { const char* id; float requested; float snapped; };
    // Each snapped value is the nearest step counted from the range start. For outputGain, -7.77
    // is 4.23 above -12, which rounds to 4.2, giving -7.8. With a step of 1, warmth goes from 66.6
    // to 67.
    const Case cases[] = {
        { "inputGain", 3.04f, 3.0f }, { "outputGain", -7.77f, -7.8f }, { "presence", 4.26f, 4.3f },
        { "mix", 42.4f, 42.0f }, { "warmth", 66.6f, 67.0f }, { "character", -33.3f, -33.0f },
        { "stereoFocus", 12.6f, 13.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto* parameter = processor.apvts.getParameter (c.id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (c.requested));
        EXPECT_NEAR (processor.apvts.getRawParameterValue (c.id)->load(), c.snapped, 1.0e-4f);
    }
}

TEST_F (ParameterSetTest, OversamplingTakesOnlyTheThreeIndices)
{
    auto* oversampling = processor.apvts.getParameter ("oversampling");

    // The choice has the range 0 to 2 with a step of 1, so the normalised value is doubled and
    // rounded: 0.3 gives 0.6, which becomes 1, and 0.8 gives 1.6, which becomes 2. The raw value
    // is that index stored as a float.
    for (const auto& [normalised, index] : { std::pair { 0.0f, 0.0f }, { 0.3f, 1.0f }, { 0.5f, 1.0f }, { 0.8f, 2.0f }, { 1.0f, 2.0f } })
    {
        oversampling->setValueNotifyingHost (normalised);
        EXPECT_EQ (processor.apvts.getRawParameterValue ("oversampling")->load(), index) << normalised;
    }
}
