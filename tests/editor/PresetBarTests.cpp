#include "EditorTestUtils.h"
#include "PixelTestUtils.h"
#include "Processing.h"
#include "../presets/OtherEncodings.h"
#include "presets/PresetFolder.h"
#include "QuorinAudio/Colors.h"

#include <functional>
#include <map>

namespace
{
namespace IDs = ParameterLayout::IDs;
using namespace QuorinAudio;

constexpr float scale = 2.0f;
const juce::Rectangle<int> barBounds { 232, 8, 384, 24 };

class PresetBarTest : public EditorTest
{
protected:
    PresetBar& bar() { return ui().presetBar(); }

    // The modified mark is the only warm ink in the bar.
    int markPixels()
    {
        const auto drawn = PixelTest::renderComponent (*editor, scale, juce::Colours::magenta);
        return PixelTest::countNear (drawn, barBounds.toFloat(), Colors::warm, 40);
    }

    std::map<juce::String, float> allSettings()
    {
        std::map<juce::String, float> settings;
        for (auto* p : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                settings[ranged->paramID] = plainValue (ranged->paramID);
        return settings;
    }
};
}

TEST_F (PresetBarTest, SitsInTheHeaderBetweenTheBrandAndReset)
{
    EXPECT_EQ (bar().getBounds(), barBounds);
    EXPECT_GT (bar().getX(), 220) << "right of the brand text's box";
    EXPECT_LT (bar().getRight(), ui().reset().getX());
    EXPECT_EQ (editor->getComponentAt (barBounds.getCentre()), &bar());
}

TEST_F (PresetBarTest, PaintsNothingOutsideItsRectangle)
{
    processor.setCurrentProgram (6);
    setFromHost (IDs::warmth, 77.0f);
    const auto withBar = PixelTest::renderComponent (*editor, scale, juce::Colours::magenta);
    bar().setVisible (false);
    const auto withoutBar = PixelTest::renderComponent (*editor, scale, juce::Colours::magenta);

    const auto inside = barBounds.toFloat() * scale;
    int differing = 0, differingInside = 0;

    for (int y = 0; y < withBar.image.getHeight(); ++y)
        for (int x = 0; x < withBar.image.getWidth(); ++x)
            if (withBar.image.getPixelAt (x, y) != withoutBar.image.getPixelAt (x, y))
                ++(inside.contains ((float) x, (float) y) ? differingInside : differing);

    EXPECT_EQ (differing, 0);
    EXPECT_GT (differingInside, 100) << "the bar draws its name and frame";
}

TEST_F (PresetBarTest, MarkShowsOnlyWhileASettingDiffersFromThePreset)
{
    EXPECT_EQ (markPixels(), 0) << "no preset chosen";

    bar().choose (presetNamed ("Mix Glue"));
    EXPECT_EQ (processor.sessionState.preset().name, "Mix Glue");
    EXPECT_EQ (markPixels(), 0);

    setFromHost (IDs::stereoFocus, -40.0f);
    bar().refresh();
    EXPECT_GT (markPixels(), 4);

    bar().choose (presetNamed ("Mix Glue"));
    EXPECT_EQ (markPixels(), 0) << "choosing it again loads it again";
    EXPECT_FLOAT_EQ (plainValue (IDs::stereoFocus), 10.0f);
}

TEST_F (PresetBarTest, PreviousAndNextStepThroughTheListAndWrapAround)
{
    const std::pair<int, const char*> steps[] {
        { 1, "Default" }, { 1, "Subtle Glow" }, { -1, "Default" }, { -1, "Stereo Tightener" }, { 1, "Default" },
    };

    for (const auto& [direction, expected] : steps)
    {
        EditorTestInput::click (direction > 0 ? bar().nextButton : bar().previousButton);
        EXPECT_EQ (processor.sessionState.preset().name, expected);
    }
}

TEST_F (PresetBarTest, AFileThatCannotBeLoadedIsReportedInTheBarAndChangesNothing)
{
    // A foreign document, and one the framework's own XML reader never returns from.
    const auto hostile = juce::File (NORVANE_STATE_FIXTURES).getChildFile ("processing-instruction-before-text.xml");
    const juce::String documents[] { "<NotOurs/>", hostile.loadFileAsString() };

    for (const auto& document : documents)
    {
        SCOPED_TRACE (document);
        const auto file = presetFolder().getChildFile ("Broken.xml");
        file.replaceWithText (document);
        processor.setCurrentProgram (1);
        const auto warmth = plainValue (IDs::warmth);

        bar().choose (presetNamed ("Broken"));

        EXPECT_EQ (bar().getMessage(), "cannot read \"Broken.xml\": not a Norvane preset");
        EXPECT_TRUE (bar().undoButton.isVisible() && bar().redoButton.isVisible()) << "the message leaves undo and redo in place";
        EXPECT_EQ (processor.sessionState.preset().name, "Subtle Glow");
        EXPECT_FLOAT_EQ (plainValue (IDs::warmth), warmth);
        file.deleteFile();
    }
}

// A file that cannot be read, last in the list: stepping onto it from either side goes past it
// to the next preset that loads, and says once which file it passed, by its folder and name.
TEST_F (PresetBarTest, StepsPastAFileThatCannotBeReadAndNamesItWithItsFolder)
{
    const auto broken = presetFolder().getChildFile ("Mix/Broken.xml");
    ASSERT_TRUE (broken.getParentDirectory().createDirectory().wasOk());
    broken.replaceWithText ("<NotOurs/>");
    const auto message = juce::String ("cannot read \"Mix/Broken.xml\": not a Norvane preset");

    struct Step
    {
        const char* from;
        int direction;
        const char* lands;
    };

    for (const auto& step : { Step { "", -1, "Stereo Tightener" }, Step { "Default", -1, "Stereo Tightener" },
                              Step { "Stereo Tightener", 1, "Default" } })
    {
        SCOPED_TRACE (juce::String (step.from) + (step.direction > 0 ? " >" : " <"));
        if (juce::String (step.from).isEmpty())
            processor.sessionState.setPreset ({});
        else
            bar().choose (presetNamed (step.from));

        EditorTestInput::click (step.direction > 0 ? bar().nextButton : bar().previousButton);
        EXPECT_EQ (processor.sessionState.preset().name, step.lands);
        EXPECT_EQ (bar().getMessage(), message);

        EditorTestInput::click (step.direction > 0 ? bar().nextButton : bar().previousButton);
        EXPECT_NE (processor.sessionState.preset().name, step.lands) << "the next step goes on";
    }

    broken.getParentDirectory().deleteRecursively();
}

// An edit under the open editor shows the mark at the bar's next look at the processor, which
// its timer makes, without anything else redrawing the bar. The bar draws from an image of its
// own here, which only its own repaint refreshes: a repaint of the editor around it, as a knob's
// change makes, does not stand in for it, and the oversampling choice moves no knob at all.
TEST_F (PresetBarTest, AnEditShowsTheMarkInTheOpenEditor)
{
    const std::pair<const char*, std::function<void()>> edits[] {
        { "oversampling from the host", [this] { setFromHost (IDs::oversampling, 2.0f); } },
        { "cohesion from the host", [this] { setFromHost (IDs::cohesion, 60.0f); } },
        { "a turn of the cohesion knob", [this] { ui().knob (ParameterLayout::IDs::cohesion).setValue (70.0, juce::sendNotificationSync); } },
    };

    for (const auto& [what, edit] : edits)
    {
        SCOPED_TRACE (what);
        bar().choose (presetNamed ("Mix Glue"));
        bar().setBufferedToImage (true);
        ASSERT_EQ (markPixels(), 0);

        edit();
        bar().refresh();

        EXPECT_GT (markPixels(), 4);
        bar().setBufferedToImage (false);
    }
}

// A preset saved in an encoding other than UTF-8 is refused with the bar's one-line message,
// and every setting stays as it was. The same document in UTF-8 loads, so the encoding alone
// is the reason.
TEST_F (PresetBarTest, AFileThatIsNotUtf8IsRefusedAndChangesNothing)
{
    using OtherEncodings::Encoding;
    const auto file = presetFolder().getChildFile ("Foreign.xml");

    for (const auto encoding : { Encoding::latin1, Encoding::utf16LittleEndian, Encoding::utf16BigEndian })
    {
        SCOPED_TRACE (OtherEncodings::describe (encoding));
        const auto bytes = OtherEncodings::presetFile (encoding);
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
        processor.setCurrentProgram (1);
        const auto before = allSettings();

        bar().choose (presetNamed ("Foreign"));

        EXPECT_EQ (bar().getMessage(), "cannot read \"Foreign.xml\": not a Norvane preset");
        EXPECT_EQ (processor.sessionState.preset().name, "Subtle Glow");
        EXPECT_EQ (allSettings(), before);
    }

    ASSERT_TRUE (file.replaceWithText (OtherEncodings::presetDocument ("UTF-8")));
    bar().choose (presetNamed ("Foreign"));
    EXPECT_EQ (bar().getMessage(), "");
    EXPECT_EQ (processor.sessionState.preset().name, "Foreign");
    EXPECT_FLOAT_EQ (plainValue (IDs::warmth), findFactoryPreset ("Tape Console")->warmth);
    file.deleteFile();
}

// A host restores a session under the open editor: GAIN MATCH and the bar follow it.
TEST_F (PresetBarTest, GainMatchAndTheBarFollowARestoredState)
{
    NorvaneProcessor session;
    session.setCurrentProgram (12);
    session.sessionState.setSwitch (&SessionSwitches::gainMatch, (bool) (true));
    TestSupport::setParameter (session, IDs::cohesion, 5.0f);
    juce::MemoryBlock block;
    session.getStateInformation (block);

    ASSERT_FALSE (ui().gainMatch().getToggleState());
    processor.setStateInformation (block.getData(), (int) block.getSize());
    bar().refresh();

    EXPECT_TRUE (ui().gainMatch().getToggleState());
    EXPECT_TRUE (processor.sessionState.switches().gainMatch) << "following is not writing";
    EXPECT_EQ (processor.sessionState.preset().name, "Mix Glue");
    EXPECT_GT (markPixels(), 4);
}

// Messages are read whole: the longest the bar gives fit its name area, on two lines if need be.
TEST_F (PresetBarTest, LongMessagesAreShownWhole)
{
    const juce::String messages[] { "\"Tape Console\" is a factory preset; choose another name.",
                                    "cannot read \"Drum bus, parallel, from the March session (backup 2).xml\": not a Norvane preset",
                                    "Audio stopped: the audio device went away" };
    const auto nameArea = barBounds.withZeroOrigin().withTrimmedLeft (56).withTrimmedRight (56).toFloat();

    for (const auto& text : messages)
    {
        SCOPED_TRACE (text);
        auto glyphs = bar().noticeLayout (text);
        juce::String shown;
        for (int i = 0; i < glyphs.getNumGlyphs(); ++i)
            shown << glyphs.getGlyph (i).getCharacter();

        EXPECT_EQ (shown.removeCharacters (" "), text.removeCharacters (" ")) << "every character is drawn, none cut";
        EXPECT_TRUE (nameArea.contains (glyphs.getBoundingBox (0, -1, true))) << "within the name area";
        EXPECT_GE (glyphs.getGlyph (0).getBounds().getHeight(), 9.0f) << "large enough to read";
    }
}

// A Standalone's processor with its editor: the program owns the audio device.
class PresetBarStatus : public ::testing::Test
{
protected:
    static NorvaneProcessor* makeStandalone()
    {
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
        auto* processor = new NorvaneProcessor();
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        return processor;
    }

    ~PresetBarStatus() override { standalone.editorBeingDeleted (&editor); }

    std::unique_ptr<NorvaneProcessor> standaloneOwner { makeStandalone() };
    NorvaneProcessor& standalone = *standaloneOwner;
    NorvaneEditor editor { standalone };
    PresetBar& bar = EditorDriver (editor).presetBar();
};

// A Standalone whose audio device stops under it says so in the bar until audio runs again; a
// moment's stop, as when the user changes the device, says nothing.
TEST_F (PresetBarStatus, TheStandaloneSaysWhenItsAudioDeviceStopsAndWhenItRunsAgain)
{
    const auto tick = [&] (int times) { for (int i = 0; i < times; ++i) bar.refresh(); };
    // The bar's timer refreshes it ten times a second.
    constexpr int refreshesPerSecond = 10;

    tick (20);
    EXPECT_EQ (bar.getStatus(), "") << "no audio yet is not a stop";

    standalone.prepareToPlay (48000.0, 512);
    tick (20);
    standalone.releaseResources();
    tick (3);
    standalone.prepareToPlay (44100.0, 256);
    tick (20);
    EXPECT_EQ (bar.getStatus(), "") << "a device changed in a moment";

    standalone.releaseResources();
    for (int ticks = 1; ticks < refreshesPerSecond; ++ticks)
    {
        tick (1);
        EXPECT_EQ (bar.getStatus(), "") << "stopped for " << ticks << " of the refreshes in a second";
    }
    tick (1);
    EXPECT_EQ (bar.getStatus(), "Audio stopped: the audio device went away") << "stopped for a second";

    standalone.prepareToPlay (48000.0, 512);
    tick (1);
    EXPECT_EQ (bar.getStatus(), "");
}

// A JACK server that quits while the Standalone opens its device leaves a device that never ran
// the processor; the device keeper waits for it all the same, and the bar says the audio stopped.
TEST_F (PresetBarStatus, TheStandaloneSaysSoWhileItsDeviceKeeperWaitsForADeviceThatNeverRan)
{

    standalone.shared.audioDeviceLost = true;
    bar.refresh();
    EXPECT_EQ (bar.getStatus(), "Audio stopped: the audio device went away");

    standalone.shared.audioDeviceLost = false;
    standalone.prepareToPlay (48000.0, 512);
    bar.refresh();
    EXPECT_EQ (bar.getStatus(), "");
}

// In a plug-in the host owns the audio: a host that stops processing says nothing in the bar.
TEST_F (PresetBarTest, APluginSaysNothingWhenItsHostStopsTheAudio)
{
    processor.prepareToPlay (48000.0, 512);
    bar().refresh();
    processor.releaseResources();
    for (int i = 0; i < 20; ++i)
        bar().refresh();
    EXPECT_EQ (bar().getStatus(), "");
}

// The Standalone plays live and never renders offline: its render quality row is greyed, with
// the reason on it. A plug-in's is a live choice.
TEST_F (PresetBarStatus, TheStandaloneGreysTheRenderQualityItNeverUses)
{
    auto& standaloneRow = EditorDriver (editor).overlay().renderBox;
    EXPECT_FALSE (standaloneRow.isEnabled());
    EXPECT_TRUE (standaloneRow.getTooltip().contains ("never renders offline"));

    NorvaneProcessor plugin;
    NorvaneEditor pluginEditor (plugin);
    EXPECT_TRUE (EditorDriver (pluginEditor).overlay().renderBox.isEnabled());
    plugin.editorBeingDeleted (&pluginEditor);
}
