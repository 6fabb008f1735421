#include "HostedPlugin.h"

#include <limits>

namespace
{
// The parameter set as the plug-in declares it, in its order.
struct ExpectedParameter
{
    const char* name;
    float minimum, maximum, step, defaultValue;
    const char* label;
};

const ExpectedParameter expectedFloats[] = {
    { "Input Gain",         -12.0f,  12.0f, 0.1f,   0.0f, "dB" },
    { "Output Gain",        -12.0f,  12.0f, 0.1f,   0.0f, "dB" },
    { "Mix",                  0.0f, 100.0f, 1.0f, 100.0f, "%"  },
    { "Warmth",               0.0f, 100.0f, 1.0f,   0.0f, "%"  },
    { "Type",              -100.0f, 100.0f, 1.0f,   0.0f, ""   },
    { "Transient Softness", -100.0f, 100.0f, 1.0f,  0.0f, ""   },
    { "Attack Smooth",        0.0f, 100.0f, 1.0f,   0.0f, "%"  },
    { "Spectral Tilt",     -100.0f, 100.0f, 1.0f,   0.0f, ""   },
    { "Presence",            -9.6f,   9.6f, 0.1f,   0.0f, "dB" },
    { "Cohesion",             0.0f, 100.0f, 1.0f,   0.0f, "%"  },
    { "Stereo",            -100.0f, 100.0f, 1.0f,   0.0f, ""   },
};

const juce::StringArray oversamplingChoices { "Off", "2x", "4x" };
constexpr int oversamplingIndex = 11;

float normalised (const ExpectedParameter& p, float plain)
{
    return (plain - p.minimum) / (p.maximum - p.minimum);
}

class HostParameters : public HostTest
{
protected:
    void SetUp() override
    {
        plugin = loadPlugin (kind());
        ASSERT_NE (plugin.instance, nullptr);
        parameters = pluginParameters (kind(), *plugin.instance);
        ASSERT_EQ (parameters.size(), 12);
    }

    HostedPlugin plugin;
    juce::Array<juce::AudioProcessorParameter*> parameters;
};

// VST3 carries the plug-in's own text and unit, and shows its steps in that text; LV2 describes
// a parameter by its range only, and JUCE's LV2 host formats values itself.
class HostParameterTexts : public HostParameters
{
};
}

TEST_P (HostParameters, TwelveInOrderWithNamesRangesAndDefaults)
{
    const auto bypass = plugin->getBypassParameter() != nullptr ? 1 : 0;
    const auto programList = kind() == PluginKind::vst3 ? 1 : 0;
    EXPECT_EQ (plugin->getParameters().size(), 12 + bypass + programList)
        << "only the bypass and the VST3 wrapper's program parameter may be added";

    for (int i = 0; i < 11; ++i)
    {
        const auto& expected = expectedFloats[i];
        auto& parameter = *parameters[i];
        SCOPED_TRACE (parameterIds[i]);

        EXPECT_EQ (parameter.getName (64), expected.name);
        EXPECT_TRUE (parameter.isAutomatable());
        EXPECT_FLOAT_EQ (parameter.getText (0.0f, 64).getFloatValue(), expected.minimum);
        EXPECT_FLOAT_EQ (parameter.getText (1.0f, 64).getFloatValue(), expected.maximum);
        EXPECT_NEAR (parameter.getDefaultValue(), normalised (expected, expected.defaultValue), 1.0e-6f);
        EXPECT_NEAR (parameter.getValue(), parameter.getDefaultValue(), 1.0e-6f);
    }

    auto& oversampling = *parameters[oversamplingIndex];
    EXPECT_EQ (oversampling.getName (64), "Oversampling");
    EXPECT_TRUE (oversampling.isDiscrete());
    EXPECT_EQ (oversampling.getNumSteps(), 3);
    for (int index = 0; index < 3; ++index)
        EXPECT_EQ (oversampling.getText ((float) index / 2.0f, 64), oversamplingChoices[index]);
    EXPECT_EQ (oversampling.getDefaultValue(), 0.0f);
}

// The host shows values as text and turns typed text back into values. The values are exact
// in both directions, so the plug-in's own text and a host's generic text read the same.
TEST_P (HostParameters, TextConvertsBothWays)
{
    const float plainValues[][3] = {
        { -12.0f, 6.5f, 12.0f },   { -3.0f, 0.0f, 11.5f },   { 0.0f, 37.0f, 100.0f }, { 0.0f, 64.0f, 100.0f },
        { -100.0f, -25.0f, 100.0f }, { -100.0f, 40.0f, 100.0f }, { 0.0f, 25.0f, 100.0f }, { -100.0f, -15.0f, 100.0f },
        { -9.6f, 4.5f, 9.6f },     { 0.0f, 75.0f, 100.0f },  { -100.0f, 50.0f, 100.0f },
    };

    for (int i = 0; i < 11; ++i)
    {
        const auto& expected = expectedFloats[i];
        auto& parameter = *parameters[i];

        for (const auto plain : plainValues[i])
        {
            SCOPED_TRACE (parameterIds[i] + " at " + juce::String (plain));
            const auto text = parameter.getText (normalised (expected, plain), 64);
            EXPECT_NEAR (text.getFloatValue(), plain, 1.0e-4f) << text;
            EXPECT_NEAR (parameter.getValueForText (text), normalised (expected, plain), 1.0e-5f);
        }
    }

    auto& oversampling = *parameters[oversamplingIndex];
    for (int index = 0; index < 3; ++index)
    {
        const auto value = (float) index / 2.0f;
        EXPECT_EQ (oversampling.getText (value, 64), oversamplingChoices[index]);
        EXPECT_FLOAT_EQ (oversampling.getValueForText (oversamplingChoices[index]), value);
    }
}

TEST_P (HostParameterTexts, ShowThePluginsOwnTextUnitsAndSteps)
{
    for (int i = 0; i < 11; ++i)
    {
        const auto& expected = expectedFloats[i];
        auto& parameter = *parameters[i];
        SCOPED_TRACE (parameterIds[i]);

        // A parameter that can go either way shows the sign of a positive value too.
        const auto decimals = expected.step < 1.0f ? 1 : 0;
        const auto positiveSign = expected.minimum < 0.0f ? "+" : "";
        EXPECT_EQ (parameter.getText (0.0f, 64), juce::String (expected.minimum, decimals));
        EXPECT_EQ (parameter.getText (1.0f, 64), positiveSign + juce::String (expected.maximum, decimals));
        EXPECT_EQ (parameter.getLabel(), expected.label);
    }

    // Between steps, the value snaps to the nearest step.
    const auto presence = parameterIds.indexOf ("presence");
    const auto mix = parameterIds.indexOf ("mix");
    EXPECT_EQ (parameters[presence]->getText (normalised (expectedFloats[presence], 2.34f), 64), "+2.3");
    EXPECT_EQ (parameters[mix]->getText (normalised (expectedFloats[mix], 62.6f), 64), "63");
}

namespace
{
const float hostPlainValues[] = { 3.5f, -6.0f, 70.0f, 45.0f, -30.0f, 60.0f, 20.0f, -40.0f, 2.5f, 55.0f, -20.0f };

// Sets every parameter as a host does, the oversampling choice to 2x, and lets one block
// deliver the changes.
void setEveryParameterAndProcess (const juce::Array<juce::AudioProcessorParameter*>& parameters, juce::AudioPluginInstance& plugin)
{
    for (int i = 0; i < 11; ++i)
        parameters[i]->setValueNotifyingHost (normalised (expectedFloats[i], hostPlainValues[i]));

    parameters[oversamplingIndex]->setValueNotifyingHost (0.5f);

    plugin.prepareToPlay (48000.0, 512);
    processSilence (plugin, 512);
}

// The plug-in's saved state holds the values setEveryParameterAndProcess set.
void expectTheStateHoldsTheHostsValues (PluginKind kind, juce::AudioPluginInstance& plugin)
{
    const auto state = processorStateXmlOf (kind, plugin);
    ASSERT_NE (state, nullptr);

    for (int i = 0; i < 11; ++i)
    {
        const auto* child = state->getChildByAttribute ("id", parameterIds[i]);
        ASSERT_NE (child, nullptr) << parameterIds[i];
        EXPECT_NEAR (child->getDoubleAttribute ("value"), hostPlainValues[i], 1.0e-4) << parameterIds[i];
    }

    const auto* oversampling = state->getChildByAttribute ("id", "oversampling");
    ASSERT_NE (oversampling, nullptr);
    EXPECT_EQ (oversampling->getDoubleAttribute ("value"), 1.0);
    EXPECT_EQ (state->getIntAttribute ("oversamplingMode"), 1) << "the engine follows the choice once it processes";
}
}

// A value the host sets arrives in the processor in plain units: its saved state says so.
TEST_P (HostParameters, ValuesSetByTheHostReachTheProcessor)
{
    setEveryParameterAndProcess (parameters, *plugin.instance);
    expectTheStateHoldsTheHostsValues (kind(), *plugin.instance);
}

// A host that sends a value that is not a number leaves every setting as it was.
TEST_P (HostParameters, NotANumberFromTheHostKeepsThePresentValue)
{
    setEveryParameterAndProcess (parameters, *plugin.instance);

    for (auto* parameter : parameters)
        parameter->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());

    processSilence (*plugin.instance, 512);
    expectTheStateHoldsTheHostsValues (kind(), *plugin.instance);
}

NORVANE_FOR_EACH_FORMAT (HostParameters);
INSTANTIATE_TEST_SUITE_P (Hosted, HostParameterTexts, ::testing::Values (PluginKind::vst3), formatName);
