#include "HostedPlugin.h"
#include "ReferenceRender.h"

namespace
{
constexpr double sampleRate = 48000.0;

const juce::StringArray factoryNames { "Default", "Subtle Glow", "Vocal Silk", "Broadcast", "Drum Cohesion",
                                       "Percussion Smooth", "Bass Foundation", "Acoustic Touch", "Guitar Tone",
                                       "Piano Warmth", "String Ensemble", "Pad Texture", "Mix Glue", "Master Polish",
                                       "Tape Console", "Stereo Tightener" };

juce::StringArray programNamesOf (juce::AudioPluginInstance& plugin)
{
    juce::StringArray names;
    for (int i = 0; i < plugin.getNumPrograms(); ++i)
        names.add (plugin.getProgramName (i));
    return names;
}

std::vector<double> valuesOf (PluginKind kind, juce::AudioPluginInstance& plugin)
{
    const auto xml = processorStateXmlOf (kind, plugin);
    juce::MemoryBlock block;
    if (xml != nullptr)
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return parameterValuesIn (block);
}

void expectNear (const std::vector<double>& actual, const std::vector<double>& expected)
{
    ASSERT_EQ (actual.size(), 12u);
    ASSERT_EQ (expected.size(), 12u);
    for (size_t i = 0; i < 12; ++i)
        EXPECT_NEAR (actual[i], expected[i], 1.0e-4) << parameterIds[(int) i];
}

using HostPresets = HostTest;
}

TEST_P (HostPresets, ProgramListNamesTheSixteenFactoryPresets)
{
    auto plugin = loadPlugin (kind());
    ASSERT_NE (plugin.instance, nullptr);

    auto names = programNamesOf (*plugin.instance);
    EXPECT_FALSE (names.contains ("")) << "no blank entry";

    // LV2 hosts list the manifest's presets in an order of their own.
    if (kind() == PluginKind::lv2)
        names.sortNatural();
    // A VST3 host's list ends with the settings as they are, current while no factory preset
    // is; LV2 hosts apply presets only when chosen, so theirs leaves it out.
    auto expected = factoryNames;
    if (kind() == PluginKind::lv2)
        expected.sortNatural();
    else
        expected.add ("(Current settings)");

    EXPECT_EQ (names, expected);
}

// Each program in turn, from the last: JUCE's VST3 wrapper passes on only a program that
// differs from the current one.
TEST_P (HostPresets, ChoosingProgramKGivesTheFactoryValuesOfPresetK)
{
    auto plugin = loadPlugin (kind());
    ASSERT_NE (plugin.instance, nullptr);
    plugin->prepareToPlay (sampleRate, 512);
    const auto names = programNamesOf (*plugin.instance);
    const auto input = hostTestSignal (2, 512, sampleRate);

    for (int k = factoryNames.size() - 1; k >= 0; --k)
    {
        SCOPED_TRACE (factoryNames[k]);
        const auto index = names.indexOf (factoryNames[k]);
        ASSERT_GE (index, 0);

        plugin->setCurrentProgram (index);
        processSilence (*plugin.instance, 512);

        const auto factory = renderReference (input, sampleRate, { factoryNames[k], {}, false });
        ASSERT_TRUE (factory.error.isEmpty()) << factory.error;
        expectNear (valuesOf (kind(), *plugin.instance), parameterValuesIn (factory.state));
    }
}

// A preset chosen, then one knob turned; the host saves the session and reopens it. An LV2
// host may have applied another preset to the new instance first; a VST3 host restores the
// program index after the state, which names the restored preset.
TEST_P (HostPresets, ReopenedSessionKeepsItsSettingsWhateverProgramTheHostRestores)
{
    auto first = loadPlugin (kind());
    ASSERT_NE (first.instance, nullptr);
    const auto tapeConsole = programNamesOf (*first.instance).indexOf ("Tape Console");
    const auto broadcast = programNamesOf (*first.instance).indexOf ("Broadcast");
    first->prepareToPlay (sampleRate, 512);
    first->setCurrentProgram (tapeConsole);
    processSilence (*first.instance, 512);
    pluginParameters (kind(), *first.instance)[3]->setValueNotifyingHost (0.61f);
    processSilence (*first.instance, 512);

    juce::MemoryBlock session;
    first->getStateInformation (session);
    const auto savedValues = valuesOf (kind(), *first.instance);
    const auto savedProgram = first->getCurrentProgram();

    auto second = loadPlugin (kind());
    ASSERT_NE (second.instance, nullptr);
    if (kind() == PluginKind::lv2)
        second->setCurrentProgram (broadcast);
    second->setStateInformation (session.getData(), (int) session.getSize());
    if (kind() == PluginKind::vst3)
        second->setCurrentProgram (savedProgram);

    const ReferenceSettings settings { "Tape Console", { "warmth=61" }, false };
    const auto input = hostTestSignal (2, 24000, sampleRate);
    const auto expected = renderReference (input, sampleRate, asRestoredBy (kind(), settings));
    ASSERT_TRUE (expected.error.isEmpty()) << expected.error;
    EXPECT_LE (maxDifference (renderThroughHost (*second.instance, input, sampleRate, 512), expected.audio), 1.0e-6f);

    expectNear (valuesOf (kind(), *second.instance), savedValues);
    const auto restored = processorStateXmlOf (kind(), *second.instance);
    ASSERT_NE (restored, nullptr);
    EXPECT_EQ (restored->getStringAttribute ("presetName"), "Tape Console");
    EXPECT_TRUE (restored->getBoolAttribute ("presetModified"));
}

NORVANE_FOR_EACH_FORMAT (HostPresets);
