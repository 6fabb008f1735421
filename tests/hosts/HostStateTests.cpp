/*
 * Tests that a session survives the host's own saving and loading, for each plug-in format JUCE
 * hosts here. SetUp renders the in-process processor with sessionSettings and keeps the resulting
 * state block, latency and audio as the reference. Each test restores that block into a hosted
 * instance through restoreProcessorState, may change it, processes one block, then either saves it
 * with getStateInformation for a second instance or unwraps the processor's XML. Audio is compared
 * against fresh reference renders sample by sample. Parameter values are compared by position in
 * the order pluginParameters returns.
 */
#include "HostedPlugin.h"
#include "ReferenceRender.h"

#include <cmath>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;

// Settings far from the defaults in every parameter, with gain matching on and 2x oversampling.
const ReferenceSettings sessionSettings {
    "Percussion Smooth",
    { "inputGain=-2.5", "outputGain=1.5", "mix=85", "character=-35", "stereoFocus=45", "presence=-4.2", "oversampling=2x" },
    true
};

class HostState : public HostTest
{
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, so every test can rely on reference.state
        // being a valid block.
        reference = renderReference (hostTestSignal (2, 24000, sampleRate), sampleRate, sessionSettings);
        ASSERT_TRUE (reference.error.isEmpty()) << reference.error;
    }

    // Values are the host-side normalized ones that getValue returns, listed in the order
    // pluginParameters gives.
    juce::Array<float> valuesOf (juce::AudioPluginInstance& plugin) const
    {
        juce::Array<float> values;
        for (auto* parameter : pluginParameters (kind(), plugin))
            values.add (parameter->getValue());
        return values;
    }

    // ASSERT_EQ here returns only from this helper, so a size mismatch ends the comparison but not
    // the calling test.
    static void expectSameValues (const juce::Array<float>& actual, const juce::Array<float>& expected)
    {
        ASSERT_EQ (actual.size(), expected.size());
        for (int i = 0; i < actual.size(); ++i)
            EXPECT_NEAR (actual[i], expected[i], 1.0e-6f) << "parameter " << i;
    }

    ReferenceRender reference;
};
}

// A session saved by the host from one instance, restored into a second one.
TEST_P (HostState, SavedThroughTheWrapperRestoresInASecondInstance)
{
    auto first = loadPlugin (kind());
    ASSERT_NE (first.instance, nullptr);
    restoreProcessorState (kind(), *first.instance, reference.state);

    // The session goes on in the host: two more changes, then the host saves.
    auto parameters = pluginParameters (kind(), *first.instance);
    // In parameterIds' order, index 3 is warmth and index 11 is oversampling. The expected render
    // below takes 0.61 as warmth=61 and 1.0 as 4x.
    parameters[3]->setValueNotifyingHost (0.61f);
    parameters[11]->setValueNotifyingHost (1.0f);
    // One processed block before the save, as a playing host would run before saving.
    first->prepareToPlay (sampleRate, 512);
    processSilence (*first.instance, 512);

    juce::MemoryBlock session;
    first->getStateInformation (session);
    const auto savedValues = valuesOf (*first.instance);
    EXPECT_NEAR (savedValues[3], 0.61f, 1.0e-6f);

    auto second = loadPlugin (kind());
    ASSERT_NE (second.instance, nullptr);
    second->setStateInformation (session.getData(), (int) session.getSize());

    // The second instance sounds like the processor with the saved settings ...
    auto settings = sessionSettings;
    // These are the two changes made in the first instance, added to the session's settings for
    // the expected render.
    settings.settings.addArray ({ "warmth=61", "oversampling=4x" });
    const auto input = hostTestSignal (2, 24000, sampleRate);
    const auto expected = renderReference (input, sampleRate, asRestoredBy (kind(), settings));
    ASSERT_TRUE (expected.error.isEmpty()) << expected.error;
    // A limit of 1e-6 asks the second instance to reproduce the processor's render almost exactly,
    // not just closely.
    EXPECT_LE (maxDifference (renderThroughHost (*second.instance, input, sampleRate, 512), expected.audio), 1.0e-6f);

    // ... shows the saved values (an LV2 host learns them from the plug-in once it has run) ...
    expectSameValues (valuesOf (*second.instance), savedValues);

    // ... and saves the gain-match switch and the mode it restored.
    const auto restored = processorStateXmlOf (kind(), *second.instance);
    ASSERT_NE (restored, nullptr);
    EXPECT_TRUE (restored->getBoolAttribute ("autoGainEnabled")) << "the gain-match switch";
    // Mode 2 is the position of "4x" among the Off, 2x and 4x choices.
    EXPECT_EQ (restored->getIntAttribute ("oversamplingMode", -1), 2) << "the oversampling mode";
}

// A state block written by the in-process processor, handed to the plug-in by the host.
TEST_P (HostState, InProcessBlockRestoresThroughTheWrapper)
{
    auto plugin = loadPlugin (kind());
    ASSERT_NE (plugin.instance, nullptr);
    restoreProcessorState (kind(), *plugin.instance, reference.state);

    plugin->prepareToPlay (sampleRate, 512);
    processSilence (*plugin.instance, 512);
    // The latency may reach the host's side only after messages are dispatched, so the message
    // loop is pumped for up to ten seconds.
    EXPECT_TRUE (runMessagesUntil ([&] { return plugin->getLatencySamples() == reference.latency; }))
        << "latency " << plugin->getLatencySamples() << ", the restored mode's is " << reference.latency;

    const auto expected = juce::AudioProcessor::getXmlFromBinary (reference.state.getData(), (int) reference.state.getSize());
    ASSERT_NE (expected, nullptr);
    const auto parameters = pluginParameters (kind(), *plugin.instance);
    ASSERT_EQ (parameters.size(), 12);

    // Each PARAM child of the reference XML holds an id and a plain value, and the host's text for
    // that parameter must show the same value.
    for (auto* child : expected->getChildWithTagNameIterator ("PARAM"))
    {
        const auto id = child->getStringAttribute ("id");
        // Indexing parameters by an id's position in parameterIds needs both lists to hold the
        // twelve parameters in the same order.
        const auto index = parameterIds.indexOf (id);
        ASSERT_GE (index, 0) << id;

        const auto hostText = parameters[index]->getText (parameters[index]->getValue(), 64);
        const auto expectedValue = child->getDoubleAttribute ("value");

        // Oversampling is stored as a choice index, so a stored 1 must show as "2x" in the host.
        if (id == "oversampling")
            EXPECT_EQ (hostText, juce::StringArray ({ "Off", "2x", "4x" })[(int) expectedValue]) << id;
        else
            EXPECT_NEAR (hostText.getDoubleValue(), expectedValue, 1.0e-4) << id;
    }

    const auto restored = processorStateXmlOf (kind(), *plugin.instance);
    ASSERT_NE (restored, nullptr);
    EXPECT_TRUE (restored->getBoolAttribute ("autoGainEnabled"));
    // Mode 1 is 2x, the mode sessionSettings asks for.
    EXPECT_EQ (restored->getIntAttribute ("oversamplingMode", -1), 1);
    plugin->releaseResources();
}

// A session whose user compared two settings: B in use, A kept aside with the preset it came
// from. The host saves it from one instance and reopens it in another: B plays, and A is still
// there, unchanged, to switch back to.
TEST_P (HostState, ComparedSettingsSurviveASaveAndAReopen)
{
    auto withSlots = juce::AudioProcessor::getXmlFromBinary (reference.state.getData(), (int) reference.state.getSize());
    ASSERT_NE (withSlots, nullptr);
    // The active parameters stay those of the reference. Only the marker for slot B and a second
    // slot A are added.
    withSlots->setAttribute ("activeSlot", "B");
    auto* slotA = withSlots->createNewChildElement ("InactiveSlot");
    slotA->setAttribute ("presetName", "Vocal Silk");
    slotA->setAttribute ("presetModified", 1);
    // There are twelve values, one per id in parameterIds and in the same order.
    const std::vector<double> slotAValues { 52.5, 25.0, 35.0, 30.0, -10.0, 2.0, 20.0, 0.0, 1.5, -3.0, 70.0, 1.0 };
    for (size_t i = 0; i < slotAValues.size(); ++i)
    {
        auto* param = slotA->createNewChildElement ("PARAM");
        param->setAttribute ("id", parameterIds[(int) i]);
        param->setAttribute ("value", slotAValues[i]);
    }
    juce::MemoryBlock stateWithSlots;
    juce::AudioProcessor::copyXmlToBinary (*withSlots, stateWithSlots);

    auto first = loadPlugin (kind());
    ASSERT_NE (first.instance, nullptr);
    restoreProcessorState (kind(), *first.instance, stateWithSlots);
    first->prepareToPlay (sampleRate, 512);
    processSilence (*first.instance, 512);

    juce::MemoryBlock session;
    first->getStateInformation (session);

    auto second = loadPlugin (kind());
    ASSERT_NE (second.instance, nullptr);
    second->setStateInformation (session.getData(), (int) session.getSize());

    const auto input = hostTestSignal (2, 24000, sampleRate);
    // The expected sound comes from sessionSettings alone, the active slot's values, so any leak
    // of slot A into playback would fail the comparison.
    const auto expected = renderReference (input, sampleRate, asRestoredBy (kind(), sessionSettings));
    ASSERT_TRUE (expected.error.isEmpty()) << expected.error;
    EXPECT_LE (maxDifference (renderThroughHost (*second.instance, input, sampleRate, 512), expected.audio), 1.0e-6f)
        << "slot B, the one in use, plays";

    const auto reopened = processorStateXmlOf (kind(), *second.instance);
    ASSERT_NE (reopened, nullptr);
    EXPECT_EQ (reopened->getStringAttribute ("activeSlot"), "B");
    const auto* keptA = reopened->getChildByName ("InactiveSlot");
    ASSERT_NE (keptA, nullptr) << "slot A was lost";
    EXPECT_EQ (keptA->getStringAttribute ("presetName"), "Vocal Silk");
    EXPECT_TRUE (keptA->getBoolAttribute ("presetModified"));

    // Starting from NaN makes any id missing from the kept slot fail its EXPECT_NEAR, because
    // comparisons with NaN are false.
    std::vector<double> keptValues (slotAValues.size(), std::nan (""));
    for (const auto* param : keptA->getChildWithTagNameIterator ("PARAM"))
        if (const auto index = parameterIds.indexOf (param->getStringAttribute ("id")); index >= 0)
            keptValues[(size_t) index] = param->getDoubleAttribute ("value");
    for (size_t i = 0; i < slotAValues.size(); ++i)
        EXPECT_NEAR (keptValues[i], slotAValues[i], 1.0e-6) << parameterIds[(int) i];
}

NORVANE_FOR_EACH_FORMAT (HostState);
