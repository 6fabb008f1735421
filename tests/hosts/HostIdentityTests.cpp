#include "HostedPlugin.h"

namespace
{
using Layout = juce::AudioProcessor::BusesLayout;

Layout layoutOf (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output)
{
    Layout layout;
    layout.inputBuses.add (input);
    layout.outputBuses.add (output);
    return layout;
}

class HostIdentity : public HostTest
{
};
}

TEST_P (HostIdentity, NameBusesAndMidiAreWhatTheProcessorDeclares)
{
    auto plugin = loadPlugin (kind());
    ASSERT_NE (plugin.instance, nullptr);

    EXPECT_EQ (plugin->getName(), "Norvane");
    EXPECT_EQ (plugin->getBusCount (true), 1);
    EXPECT_EQ (plugin->getBusCount (false), 1);
    EXPECT_EQ (plugin->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (plugin->getMainBusNumOutputChannels(), 2);
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_TRUE (plugin->hasEditor());
}

// Hosts file the plug-in where a user browses for a saturation and compression effect.
TEST_P (HostIdentity, FiledAsASaturationAndCompressionEffect)
{
    auto plugin = loadPlugin (kind());
    ASSERT_NE (plugin.instance, nullptr);

    const auto category = plugin->getPluginDescription().category;
    if (kind() == PluginKind::vst3)
        EXPECT_EQ (category, "Fx|Distortion|Dynamics");
    else
        EXPECT_TRUE (category == "Distortion Plugin" || category == "Compressor Plugin") << category;
}

// LV2 has no layout negotiation: the bundle declares its two stereo port groups, and an LV2
// host feeds a mono source to both inputs. VST3 hosts negotiate, and mono is accepted there.
// (A VST3 host may also switch a bus off at any time; the wrapper then feeds silence, so a
// missing input is not a layout the plug-in can refuse there.)
TEST_P (HostIdentity, AcceptsMonoAndStereoAndRefusesOtherLayouts)
{
    auto plugin = loadPlugin (kind());
    ASSERT_NE (plugin.instance, nullptr);

    const auto mono = juce::AudioChannelSet::mono();
    const auto stereo = juce::AudioChannelSet::stereo();

    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layoutOf (stereo, stereo)));
    EXPECT_EQ (plugin->checkBusesLayoutSupported (layoutOf (mono, mono)), kind() == PluginKind::vst3);

    const Layout refused[] = {
        layoutOf (mono, stereo),
        layoutOf (stereo, mono),
        layoutOf (juce::AudioChannelSet::createLCR(), juce::AudioChannelSet::createLCR()),
        layoutOf (juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::create5point1()),
    };

    for (const auto& layout : refused)
        EXPECT_FALSE (plugin->checkBusesLayoutSupported (layout))
            << layout.getMainInputChannelSet().getDescription() << " -> " << layout.getMainOutputChannelSet().getDescription();
}

NORVANE_FOR_EACH_FORMAT (HostIdentity);
