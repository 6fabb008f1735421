#include "processor/PluginProcessor.h"
#include "Processing.h"
#include "settings/ParameterLayout.h"
#include "presets/PresetFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <thread>

namespace
{
using TestSupport::setParameter;
namespace IDs = ParameterLayout::IDs;

using Values = std::map<juce::String, float>;

void setParameters (NorvaneProcessor& processor, const Values& values)
{
    for (const auto& [id, value] : values)
        setParameter (processor, id, value);
}

float valueOf (NorvaneProcessor& processor, const juce::String& id)
{
    return processor.apvts.getRawParameterValue (id)->load();
}

Values valuesOf (NorvaneProcessor& processor)
{
    Values values;

    for (auto* parameter : processor.getParameters())
    {
        const auto& id = dynamic_cast<juce::RangedAudioParameter&> (*parameter).paramID;
        values[id] = valueOf (processor, id);
    }

    return values;
}

void expectValues (NorvaneProcessor& processor, const Values& expected)
{
    for (const auto& [id, value] : expected)
        EXPECT_NEAR (valueOf (processor, id), value, 1.0e-4f) << id;
}

juce::MemoryBlock saveState (NorvaneProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

void restoreState (NorvaneProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

juce::MemoryBlock blockFromXml (const juce::String& text)
{
    const auto xml = juce::parseXML (text);
    jassert (xml != nullptr);
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*xml, block);
    return block;
}

// A value off its default for every parameter, each on the parameter's step grid.
const Values nonDefaultValues {
    { IDs::inputGain, -3.5f },     { IDs::outputGain, 4.2f },    { IDs::mix, 63.0f },
    { IDs::warmth, 47.0f },        { IDs::character, -38.0f },   { IDs::transientSoftness, 22.0f },
    { IDs::attackSmooth, 81.0f },  { IDs::spectralTilt, -64.0f }, { IDs::presence, 3.7f },
    { IDs::cohesion, 55.0f },      { IDs::stereoFocus, -17.0f }, { IDs::oversampling, 2.0f },
};

// An instance moved away from every default, to show what a restore leaves alone.
void makeNonDefault (NorvaneProcessor& processor)
{
    setParameters (processor, nonDefaultValues);
    processor.sessionState.setSwitch (&SessionSwitches::gainMatch, (bool) (true));
}

void expectNonDefault (NorvaneProcessor& processor)
{
    expectValues (processor, nonDefaultValues);
    EXPECT_TRUE (processor.sessionState.switches().gainMatch);
}
}

TEST (PluginState, RoundTripReproducesEveryValueAndBothSettings)
{
    NorvaneProcessor source;
    setParameters (source, nonDefaultValues);
    source.sessionState.setSwitch (&SessionSwitches::gainMatch, (bool) (true));

    NorvaneProcessor restored;
    restoreState (restored, saveState (source));

    const auto restoredValues = valuesOf (restored);
    ASSERT_EQ (restoredValues.size(), 12u);
    expectValues (restored, nonDefaultValues);
    EXPECT_TRUE (restored.sessionState.switches().gainMatch);
}

// A session saved by version 1.0.0 and kept as it was written: hosts hand such blocks back
// years later, so they must open with every setting, and the format must not drift.
TEST (PluginState, SessionSavedByTheFirstReleaseOpensUnchanged)
{
    juce::MemoryBlock session;
    ASSERT_TRUE (juce::File (NORVANE_STATE_FIXTURES).getChildFile ("session-1.0.0.state").loadFileAsData (session));

    NorvaneProcessor processor;
    restoreState (processor, session);

    expectValues (processor, { { IDs::inputGain, -3.5f },     { IDs::outputGain, 4.2f },    { IDs::mix, 63.0f },
                               { IDs::warmth, 47.0f },        { IDs::character, -38.0f },   { IDs::transientSoftness, 22.0f },
                               { IDs::attackSmooth, 81.0f },  { IDs::spectralTilt, -64.0f }, { IDs::presence, 3.7f },
                               { IDs::cohesion, 55.0f },      { IDs::stereoFocus, -17.0f }, { IDs::oversampling, 2.0f } });
    EXPECT_TRUE (processor.sessionState.switches().gainMatch);

    EXPECT_EQ (saveState (processor), session) << "the same settings are now saved differently";
}

// A session and a preset file written by version 1.1.0 and kept as written: slot A holds Tape
// Console with WARMTH edited to 52, slot B (in use) the user preset "Mix/Lead Vox" made from it,
// at 4x; gain matching on, the editor at 150 %.
TEST (PluginState, SessionAndPresetFileOfVersion110OpenWithTheirSettingsSlotsAndNames)
{
    const Values slotA { { IDs::warmth, 52.0f }, { IDs::character, -20.0f }, { IDs::transientSoftness, 30.0f },
                         { IDs::attackSmooth, 25.0f }, { IDs::spectralTilt, -15.0f }, { IDs::cohesion, 30.0f },
                         { IDs::presence, 0.0f }, { IDs::oversampling, 0.0f }, { IDs::mix, 100.0f } };
    auto slotB = slotA;
    slotB[IDs::cohesion] = 61.0f;
    slotB[IDs::presence] = -2.3f;
    slotB[IDs::oversampling] = 2.0f;

    const juce::File fixtures (NORVANE_STATE_FIXTURES);
    juce::MemoryBlock session;
    ASSERT_TRUE (fixtures.getChildFile ("session-1.1.0.state").loadFileAsData (session));

    NorvaneProcessor processor;
    processor.sessionState.setSwitch (&SessionSwitches::renderOversampling, (int) (2));
    restoreState (processor, session);
    EXPECT_EQ (saveState (processor), session) << "the same session is now saved differently";
    EXPECT_EQ (processor.sessionState.switches().renderOversampling, 0) << "the session renders as it plays";
    EXPECT_FALSE (processor.sessionState.switches().cleanSaturation) << "a session from before the choice keeps the classic saturation";

    expectValues (processor, slotB);
    EXPECT_EQ (processor.session.activeSlot(), EditSession::Slot::b);
    EXPECT_EQ (processor.sessionState.preset(), (PresetStatus { "Mix/Lead Vox", false }));
    EXPECT_TRUE (processor.sessionState.switches().gainMatch);
    EXPECT_FLOAT_EQ (processor.sessionState.editorZoom(), 1.5f);

    processor.session.switchSlot();
    expectValues (processor, slotA);
    EXPECT_EQ (processor.sessionState.preset(), (PresetStatus { "Tape Console", true }));

    const auto folder = juce::File::createTempFile ("presets");
    ASSERT_TRUE (folder.getChildFile ("Mix").createDirectory().wasOk());
    ASSERT_TRUE (fixtures.getChildFile ("preset-1.1.0.xml").copyFileTo (folder.getChildFile ("Mix/Lead Vox.xml")));
    const auto entries = listPresets (folder);
    const auto leadVox = std::find_if (entries.begin(), entries.end(), [] (const PresetEntry& entry) { return entry.name == "Mix/Lead Vox"; });
    ASSERT_NE (leadVox, entries.end());

    // The file's oversampling (4x) is read and left aside: a preset leaves the instance's choice.
    NorvaneProcessor loading;
    ASSERT_TRUE (loadPreset (loading.apvts, loading.sessionState, *leadVox).wasOk());
    auto asLoaded = slotB;
    asLoaded[IDs::oversampling] = 0.0f;
    expectValues (loading, asLoaded);
    EXPECT_EQ (loading.sessionState.preset(), (PresetStatus { "Mix/Lead Vox", false }));
    folder.deleteRecursively();
}

TEST (PluginState, FreshInstanceRoundTripKeepsDefaults)
{
    NorvaneProcessor source;
    NorvaneProcessor restored;
    makeNonDefault (restored);

    restoreState (restored, saveState (source));

    EXPECT_EQ (valuesOf (restored), valuesOf (source));
    EXPECT_FALSE (restored.sessionState.switches().gainMatch);
}

TEST (PluginState, BlockHoldsTheParameterTreeWithBothSettingsAsRootAttributes)
{
    NorvaneProcessor processor;
    setParameter (processor, IDs::warmth, 42.0f);
    processor.sessionState.setSwitch (&SessionSwitches::gainMatch, (bool) (true));
    setParameter (processor, IDs::oversampling, 2.0f);

    const auto block = saveState (processor);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());

    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "Parameters");
    EXPECT_EQ (xml->getStringAttribute ("autoGainEnabled"), "1");
    EXPECT_EQ (xml->getStringAttribute ("oversamplingMode"), "2");
    EXPECT_EQ (xml->getNumChildElements(), 12);

    const auto* warmth = xml->getChildByAttribute ("id", IDs::warmth);
    ASSERT_NE (warmth, nullptr);
    EXPECT_EQ (warmth->getTagName(), "PARAM");
    EXPECT_DOUBLE_EQ (warmth->getDoubleAttribute ("value"), 42.0);

    // The settings travel only in the saved copy, never in the live tree.
    EXPECT_FALSE (processor.apvts.state.hasProperty ("autoGainEnabled"));
    EXPECT_FALSE (processor.apvts.state.hasProperty ("oversamplingMode"));
}

TEST (PluginState, SavingTwiceGivesIdenticalBytes)
{
    NorvaneProcessor processor;
    setParameters (processor, nonDefaultValues);
    processor.sessionState.setSwitch (&SessionSwitches::gainMatch, (bool) (true));

    const auto first = saveState (processor);
    const auto second = saveState (processor);

    EXPECT_GT (first.getSize(), 8u);
    EXPECT_EQ (first, second);
}

TEST (PluginState, ForeignRootTagChangesNothing)
{
    NorvaneProcessor processor;
    makeNonDefault (processor);

    restoreState (processor, blockFromXml (R"(<PLUGINSTATE autoGainEnabled="0" oversamplingMode="2">)"
                                           R"(<PARAM id="warmth" value="5"/><PARAM id="mix" value="10"/></PLUGINSTATE>)"));

    expectNonDefault (processor);
}

TEST (PluginState, RootTagIsMatchedIgnoringCase)
{
    NorvaneProcessor processor;

    restoreState (processor, blockFromXml (R"(<parameters autoGainEnabled="1" oversamplingMode="1">)"
                                           R"(<PARAM id="warmth" value="50"/></parameters>)"));

    EXPECT_FLOAT_EQ (valueOf (processor, IDs::warmth), 50.0f);
    EXPECT_TRUE (processor.sessionState.switches().gainMatch);
}

TEST (PluginState, MissingRootAttributeLeavesItsSettingUnchanged)
{
    struct Case
    {
        const char* rootAttributes;
        bool expectedAutoGain;
        int expectedMode;
    };

    // The instance starts with gain matching on and mode 1; a block without an oversampling
    // PARAM takes the mode from the attribute the first release wrote.
    const Case cases[] {
        { R"(autoGainEnabled="0")", false, 1 },
        { R"(oversamplingMode="2")", true, 2 },
        { "", true, 1 },
    };

    for (const auto& c : cases)
    {
        NorvaneProcessor processor;
        makeNonDefault (processor);
        setParameter (processor, IDs::oversampling, 1.0f);

        restoreState (processor, blockFromXml (juce::String ("<Parameters ") + c.rootAttributes + ">"
                                               + R"(<PARAM id="cohesion" value="12"/></Parameters>)"));

        EXPECT_FLOAT_EQ (valueOf (processor, IDs::cohesion), 12.0f) << c.rootAttributes;
        EXPECT_EQ (processor.sessionState.switches().gainMatch, c.expectedAutoGain) << c.rootAttributes;
        EXPECT_FLOAT_EQ (valueOf (processor, IDs::oversampling), (float) c.expectedMode) << c.rootAttributes;
    }
}

TEST (PluginState, OversamplingModeOutsideItsRangeIsClamped)
{
    const std::pair<const char*, int> cases[] { { "7", 2 }, { "-3", 0 }, { "2", 2 }, { "0", 0 } };

    for (const auto& [text, expected] : cases)
    {
        NorvaneProcessor processor;
        setParameter (processor, IDs::oversampling, 1.0f);

        restoreState (processor, blockFromXml (juce::String (R"(<Parameters oversamplingMode=")") + text + R"("/>)"));

        EXPECT_FLOAT_EQ (valueOf (processor, IDs::oversampling), (float) expected) << text;
    }
}

// The render quality is the instance's: a reopened session keeps it, written only while it is
// above "same as playback", so that sessions that never chose one save as before.
TEST (PluginState, RenderQualityTravelsWithTheSessionOnlyOnceChosen)
{
    for (const auto quality : { 0, 1, 2 })
    {
        NorvaneProcessor source;
        setParameters (source, nonDefaultValues);
        source.sessionState.setSwitch (&SessionSwitches::renderOversampling, (int) (quality));
        const auto block = saveState (source);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->hasAttribute ("renderOversampling"), quality > 0) << quality;
        EXPECT_EQ (xml->getIntAttribute ("renderOversampling"), quality);

        NorvaneProcessor restored;
        restored.sessionState.setSwitch (&SessionSwitches::renderOversampling, (int) (2 - quality));
        restoreState (restored, block);
        EXPECT_EQ (restored.sessionState.switches().renderOversampling, quality);
        expectValues (restored, nonDefaultValues);
        EXPECT_EQ (saveState (restored), block) << quality;
    }
}

// A new instance saturates cleanly and says so in its state; the classic saturation is written as
// nothing, as the states of every version before the choice were, and a state without the
// attribute opens classic, whatever the instance had.
TEST (PluginState, SaturationTravelsWithTheSessionAndOlderSessionsStayClassic)
{
    NorvaneProcessor fresh;
    EXPECT_TRUE (fresh.sessionState.switches().cleanSaturation);

    for (const auto clean : { true, false })
    {
        NorvaneProcessor source;
        source.sessionState.setSwitch (&SessionSwitches::cleanSaturation, (bool) (clean));
        const auto block = saveState (source);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getStringAttribute ("saturation"), clean ? "clean" : "") << clean;
        EXPECT_EQ (xml->hasAttribute ("saturation"), clean);

        NorvaneProcessor restored;
        restored.sessionState.setSwitch (&SessionSwitches::cleanSaturation, (bool) (! clean));
        restoreState (restored, block);
        EXPECT_EQ (restored.sessionState.switches().cleanSaturation, clean);
        EXPECT_EQ (saveState (restored), block) << clean;
    }

    for (const auto* text : { R"(<Parameters/>)", R"(<Parameters saturation="classic"/>)", R"(<Parameters saturation="CLEAN"/>)" })
    {
        NorvaneProcessor processor;
        restoreState (processor, blockFromXml (text));
        EXPECT_FALSE (processor.sessionState.switches().cleanSaturation) << text;
    }
}

TEST (PluginState, RenderQualityOutsideItsChoicesIsClamped)
{
    const std::pair<const char*, int> cases[] { { "7", 2 }, { "-3", 0 }, { "1", 1 }, { "4x", 2 }, { "x", 0 }, { "", 0 }, { "99999999999", 2 } };

    for (const auto& [text, expected] : cases)
    {
        NorvaneProcessor processor;
        processor.sessionState.setSwitch (&SessionSwitches::renderOversampling, (int) (1));
        restoreState (processor, blockFromXml (juce::String (R"(<Parameters renderOversampling=")") + text + R"("/>)"));
        EXPECT_EQ (processor.sessionState.switches().renderOversampling, expected) << text;
    }
}

// The A/B slots carry sounds; how an instance renders is not one.
TEST (PluginState, RenderQualityIsNotInTheSlots)
{
    NorvaneProcessor processor;
    processor.sessionState.setSwitch (&SessionSwitches::renderOversampling, (int) (2));
    processor.session.switchSlot();
    EXPECT_EQ (processor.sessionState.switches().renderOversampling, 2);
    processor.session.copySlot (EditSession::Slot::a);
    EXPECT_EQ (processor.sessionState.switches().renderOversampling, 2);
    processor.session.undo();
    processor.session.undo();
    EXPECT_EQ (processor.sessionState.switches().renderOversampling, 2);
}

TEST (PluginState, MissingParamKeepsValueAndParamWithoutValueTakesDefault)
{
    NorvaneProcessor processor;
    makeNonDefault (processor);

    restoreState (processor, blockFromXml (R"(<Parameters>)"
                                           R"(<PARAM id="warmth" value="10"/>)"
                                           R"(<PARAM id="mix"/>)"
                                           R"(<PARAM id="presence"/>)"
                                           R"(<PARAM id="noSuchParameter" value="3"/>)"
                                           R"(</Parameters>)"));

    EXPECT_FLOAT_EQ (valueOf (processor, IDs::warmth), 10.0f);
    EXPECT_FLOAT_EQ (valueOf (processor, IDs::mix), 100.0f);
    EXPECT_FLOAT_EQ (valueOf (processor, IDs::presence), 0.0f);

    for (const auto& id : { IDs::inputGain, IDs::outputGain, IDs::character, IDs::transientSoftness, IDs::attackSmooth,
                            IDs::spectralTilt, IDs::cohesion, IDs::stereoFocus, IDs::oversampling })
        EXPECT_NEAR (valueOf (processor, id), nonDefaultValues.at (id), 1.0e-4f) << id;

    EXPECT_EQ (processor.apvts.getParameter ("noSuchParameter"), nullptr);
}

// Out-of-range numbers are brought into range; a value that is not a number would otherwise
// reach the parameter as it is and silence the output for good.
TEST (PluginState, ValueThatIsNotANumberKeepsThePresentValue)
{
    const std::pair<const char*, float> cases[] { { "nan", nonDefaultValues.at (IDs::warmth) },
                                                  { "-NaN", nonDefaultValues.at (IDs::warmth) },
                                                  { "inf", 100.0f },
                                                  { "-inf", 0.0f },
                                                  { "1e999", 100.0f } };

    for (const auto& [text, expected] : cases)
    {
        NorvaneProcessor processor;
        makeNonDefault (processor);

        restoreState (processor, blockFromXml (juce::String (R"(<Parameters><PARAM id="warmth" value=")") + text
                                               + R"("/><PARAM id="oversampling" value=")" + text + R"("/></Parameters>)"));

        EXPECT_FLOAT_EQ (valueOf (processor, IDs::warmth), expected) << text;
        EXPECT_TRUE (std::isfinite (valueOf (processor, IDs::oversampling))) << text;
        EXPECT_NEAR (valueOf (processor, IDs::mix), nonDefaultValues.at (IDs::mix), 1.0e-4f) << text;
    }
}

// The parameter keeps its value whatever the state says, but the state itself becomes the
// parameter tree that the next save writes out: a value that is not a number must not stay in
// it, or the session saved next reopens a fresh instance at its defaults instead.
TEST (PluginState, ValueThatIsNotANumberIsNotSavedBack)
{
    for (const auto* text : { "nan", "-NaN" })
    {
        NorvaneProcessor processor;
        makeNonDefault (processor);
        // The values reach the tree, as the tree's own timer brings them there in a host.
        processor.apvts.copyState();
        restoreState (processor, blockFromXml (juce::String (R"(<Parameters><PARAM id="warmth" value=")") + text + R"("/></Parameters>)"));

        NorvaneProcessor reopened;
        restoreState (reopened, saveState (processor));
        expectValues (reopened, nonDefaultValues);
    }
}

TEST (PluginState, UnrecognisedBlocksAreIgnored)
{
    const auto validBlock = []
    {
        NorvaneProcessor other;
        return saveState (other);
    }();

    std::vector<juce::MemoryBlock> blocks;
    blocks.emplace_back();
    blocks.emplace_back (validBlock.getData(), 8);  // the framing's header with nothing after it
    blocks.emplace_back (validBlock.getData(), validBlock.getSize() / 2);
    blocks.push_back (blockFromXml ("<Parameters/>"));
    blocks.back().copyFrom ("not xml, nope", 8, 13);  // framed, but not parsable

    juce::Random random (1234);

    for (int size : { 1, 4, 8, 9, 16, 64, 512 })
    {
        juce::MemoryBlock noise ((size_t) size);
        random.fillBitsRandomly (noise.getData(), noise.getSize());
        blocks.push_back (noise);
    }

    for (size_t i = 0; i < blocks.size(); ++i)
    {
        NorvaneProcessor processor;
        makeNonDefault (processor);

        restoreState (processor, blocks[i]);

        SCOPED_TRACE ("block " + std::to_string (i));
        expectNonDefault (processor);
    }

    NorvaneProcessor processor;
    makeNonDefault (processor);
    processor.setStateInformation (nullptr, 0);
    expectNonDefault (processor);
}

namespace
{
// The framework's state framing around a text: a tag, the declared text length, the text.
juce::MemoryBlock framed (const std::string& text, int declaredLength)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt (declaredLength);
    out.write (text.data(), text.size());
    out.writeByte (0);
    out.flush();
    return block;
}
}

// The framework's reader runs past the end of a text that is cut inside a character or holds
// bytes that are not UTF-8; such a block is not read at all. Whole UTF-8 is read as usual.
TEST (PluginState, TextThatIsNotWholeUtf8IsIgnored)
{
    const std::string document = R"(<Parameters><PARAM id="warmth" value="10"/></Parameters>)";
    const std::string named = "<Parameters name=\"\xc3\xa9\"><PARAM id=\"warmth\" value=\"10\"/></Parameters>";

    const juce::MemoryBlock ignored[] {
        framed (document + "\xe3\xe3", (int) document.size() + 2),
        framed (named, (int) named.find ('\xa9')),
        framed (R"(<Parameters><PARAM id="warmth" value="1)" "\x80" R"("/></Parameters>)", 60),
    };

    for (const auto& block : ignored)
    {
        NorvaneProcessor processor;
        makeNonDefault (processor);
        restoreState (processor, block);
        expectNonDefault (processor);
    }

    NorvaneProcessor processor;
    makeNonDefault (processor);
    restoreState (processor, framed (named, (int) named.size()));
    EXPECT_FLOAT_EQ (valueOf (processor, IDs::warmth), 10.0f);
}

TEST (PluginState, RestoreWhileAnotherThreadProcessesBlocks)
{
    NorvaneProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    const Values first { { IDs::warmth, 10.0f }, { IDs::mix, 20.0f }, { IDs::spectralTilt, -30.0f } };
    const Values second { { IDs::warmth, 90.0f }, { IDs::mix, 80.0f }, { IDs::spectralTilt, 70.0f } };

    const auto blockWith = [] (const Values& values, bool autoGain)
    {
        NorvaneProcessor source;
        setParameters (source, values);
        source.sessionState.setSwitch (&SessionSwitches::gainMatch, (bool) (autoGain));
        return saveState (source);
    };

    const auto firstBlock = blockWith (first, false);
    const auto secondBlock = blockWith (second, true);
    restoreState (processor, firstBlock);

    std::atomic<bool> running { true };
    std::atomic<int> blocksProcessed { 0 };
    std::atomic<int> strayValues { 0 };

    std::thread audioThread ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;

        while (running.load() || blocksProcessed.load() < 10)
        {
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (ch, i, 0.25f * std::sin (0.05f * (float) i));

            processor.processBlock (buffer, midi);

            for (const auto& [id, value] : first)
            {
                const auto live = processor.apvts.getRawParameterValue (id)->load();

                if (live != value && live != second.at (id))
                    ++strayValues;
            }

            ++blocksProcessed;
        }
    });

    for (int i = 0; i < 200; ++i)
    {
        restoreState (processor, i % 2 == 0 ? secondBlock : firstBlock);
        std::this_thread::yield();
    }

    restoreState (processor, secondBlock);
    running = false;
    audioThread.join();

    EXPECT_EQ (strayValues.load(), 0);
    EXPECT_GE (blocksProcessed.load(), 10);
    expectValues (processor, second);
    EXPECT_TRUE (processor.sessionState.switches().gainMatch);
}

// The bypass belongs to the session: a state keeps it only while it is on, so states saved
// before it existed, and every state saved playing, keep their bytes; one without it plays.
TEST (PluginState, TheSessionKeepsTheBypassOnlyWhileItIsOn)
{
    NorvaneProcessor bypassed;
    bypassed.bypass().setValueNotifyingHost (1.0f);
    juce::MemoryBlock on;
    bypassed.getStateInformation (on);
    EXPECT_TRUE (juce::AudioProcessor::getXmlFromBinary (on.getData(), (int) on.getSize())->getBoolAttribute ("bypassed"));

    NorvaneProcessor reopened;
    reopened.setStateInformation (on.getData(), (int) on.getSize());
    EXPECT_TRUE (reopened.bypass().get());

    NorvaneProcessor playing;
    juce::MemoryBlock off;
    playing.getStateInformation (off);
    EXPECT_FALSE (juce::AudioProcessor::getXmlFromBinary (off.getData(), (int) off.getSize())->hasAttribute ("bypassed"));

    reopened.setStateInformation (off.getData(), (int) off.getSize());
    EXPECT_FALSE (reopened.bypass().get()) << "a state without the bypass plays";
}

// Every wrapper is told of the bypass but the LV2's, which would set it from its host's enable
// port at every block; the LV2 host's bypass reaches the processor as processBlockBypassed.
TEST (PluginState, TheBypassIsNamedToEveryWrapperButTheLv2s)
{
    for (const auto wrapper : { juce::AudioProcessor::wrapperType_Undefined, juce::AudioProcessor::wrapperType_VST3,
                                juce::AudioProcessor::wrapperType_Standalone, juce::AudioProcessor::wrapperType_LV2 })
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (wrapper);
        NorvaneProcessor processor;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

        const auto isLv2 = wrapper == juce::AudioProcessor::wrapperType_LV2;
        EXPECT_EQ (processor.getBypassParameter(), isLv2 ? nullptr : &processor.bypass()) << processor.getWrapperTypeDescription (wrapper);
        EXPECT_EQ (processor.getParameters().size(), 12) << "the bypass is not one of the sound's parameters";
    }
}
