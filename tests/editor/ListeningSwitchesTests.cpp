#include "EditorTestUtils.h"
#include "QuorinAudio/Colors.h"

// BYPASS and DELTA beside the A/B bar: the bypass parameter, which a VST3 host's bypass sets
// too, and a listening aid that is no setting.
namespace
{
// A block as an LV2 host plays it while its own enable port bypasses the plug-in, or plays it
// normally; the editor then looks at the processor, as its timer does.
struct ListeningSwitchesTest : EditorTest
{
    void playABlock (bool bypassedByHost)
    {
        juce::AudioBuffer<float> block (2, 64);
        juce::MidiBuffer midi;
        block.clear();
        if (bypassedByHost)
            processor.processBlockBypassed (block, midi);
        else
            processor.processBlock (block, midi);
        editor->followProcessor();
    }
};
namespace Colors = QuorinAudio::Colors;
} // namespace

TEST_F (ListeningSwitchesTest, SitBesideTheCompareBarInTheEditorsTheme)
{
    const auto& switches = ui().part<ListeningSwitches>();
    EXPECT_EQ (switches.getBounds(), juce::Rectangle<int> (453, 60, 104, 16));
    EXPECT_EQ (ui().bypass().getBounds(), juce::Rectangle<int> (0, 0, 52, 16));
    EXPECT_EQ (ui().delta().getBounds(), juce::Rectangle<int> (58, 0, 46, 16));
    EXPECT_LT (switches.getRight(), ui().compareBar().getX());

    struct Expected
    {
        juce::TextButton& button;
        const char* text;
        juce::Colour lit;
    };
    for (const auto& e : { Expected { ui().bypass(), "BYPASS", Colors::rose }, Expected { ui().delta(), "DELTA", Colors::warm } })
    {
        EXPECT_EQ (e.button.getButtonText(), e.text);
        EXPECT_TRUE (e.button.getClickingTogglesState());
        EXPECT_TRUE (e.button.getTooltip().isNotEmpty()) << e.text;
        EXPECT_EQ (e.button.findColour (juce::TextButton::buttonOnColourId), e.lit) << e.text;
        EXPECT_EQ (e.button.findColour (juce::TextButton::textColourOffId), Colors::textLabel) << e.text;
        EXPECT_FALSE (e.button.getToggleState()) << "a new instance plays its normal output";
    }
}

// One state: a click sets the bypass parameter the host sees, the host's change lights the
// switch, and so does an LV2 host's bypass through its enable port. None is an undo step.
TEST_F (ListeningSwitchesTest, BypassIsTheBypassParameterBothWays)
{
    EditorTestInput::click (ui().bypass());
    EXPECT_TRUE (processor.bypass().get());
    EXPECT_FALSE (processor.session.canUndo());

    processor.bypass().setValueNotifyingHost (0.0f);
    EXPECT_FALSE (ui().bypass().getToggleState()) << "the host's bypass shows in the switch";
    processor.bypass().setValueNotifyingHost (1.0f);
    EXPECT_TRUE (ui().bypass().getToggleState());
    processor.bypass().setValueNotifyingHost (0.0f);

    processor.prepareToPlay (48000.0, 64);
    playABlock (true);
    EXPECT_TRUE (ui().bypass().getToggleState()) << "an LV2 host bypasses through its own port";

    playABlock (false);
    EXPECT_FALSE (ui().bypass().getToggleState());
    processor.releaseResources();
}

TEST_F (ListeningSwitchesTest, DeltaIsAListeningAidThatNoRestoreOrUndoTouches)
{
    EditorTestInput::click (ui().delta());
    EXPECT_TRUE (processor.shared.listeningToDelta.load());
    EXPECT_FALSE (processor.session.canUndo());

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    processor.setStateInformation (state.getData(), (int) state.getSize());
    editor->followProcessor();
    EXPECT_TRUE (ui().delta().getToggleState()) << "restoring the session's settings leaves the listening as it is";

    EditorTestInput::click (ui().delta());
    EXPECT_FALSE (processor.shared.listeningToDelta.load());
}

// With both on, the bypass is heard: DELTA stays set but shows as overridden, by the editor's
// switch and by an LV2 host's own bypass alike, and is itself again once the bypass is off.
TEST_F (ListeningSwitchesTest, DeltaIsDimmedWhileTheBypassOverridesIt)
{
    EditorTestInput::click (ui().delta());
    EXPECT_EQ (ui().delta().getAlpha(), 1.0f);

    EditorTestInput::click (ui().bypass());
    EXPECT_TRUE (ui().delta().getToggleState());
    EXPECT_EQ (ui().delta().getAlpha(), ListeningSwitches::overriddenAlpha);

    EditorTestInput::click (ui().bypass());
    EXPECT_EQ (ui().delta().getAlpha(), 1.0f);

    processor.prepareToPlay (48000.0, 64);
    playABlock (true);
    EXPECT_EQ (ui().delta().getAlpha(), ListeningSwitches::overriddenAlpha) << "an LV2 host's bypass";
    processor.releaseResources();
}
