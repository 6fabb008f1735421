/*
 * Drives the full editor through EditorTest fixtures to check the settings overlay. The gear opens
 * it on a press, and presses inside its 320 by 356 panel keep it open while presses outside close
 * it. While open, it takes the hits meant for controls beneath it. Paint tests compare renders
 * with the overlay closed and open to check the dimming, borders and text centring. Further tests
 * cover the gear button's drawing and handler, and the render-quality and saturation boxes, which
 * write session switches as single undo steps and are resynced by followProcessor.
 */
#include "EditorTestUtils.h"
#include "PixelTestUtils.h"
#include "QuorinAudio/Colors.h"
#include "QuorinAudio/Fonts.h"

namespace
{
using namespace QuorinAudio;
using PixelTest::colourNear;

// Top-left corner of the settings panel in editor coordinates; points below are placed relative to
// it.
const juce::Point<int> panelOrigin { 207, 74 };

using SettingsOverlayTest = EditorTest;

TEST_F (SettingsOverlayTest, GearOpensTheOverlayOnThePressAlone)
{
    // pressAt returns the component that received the press, so the gear must be hit and must open
    // the overlay without any release.
    auto* pressed = EditorTestInput::pressAt (*editor, ui().gear().getBounds().getCentre());
    EXPECT_EQ (pressed, &ui().gear());
    EXPECT_TRUE (ui().overlay().isVisible());
}

TEST_F (SettingsOverlayTest, PressInsideThePanelKeepsItOpenAndJustOutsideClosesIt)
{
    auto& overlay = ui().overlay();
    overlay.setVisible (true);

    // Origin and origin plus (319, 355) are the extreme inside pixels, so the panel covers x 207
    // to 526 and y 74 to 429. Each press there must land on the overlay itself.
    for (const auto inside : { panelOrigin, panelOrigin + juce::Point<int> (319, 355), panelOrigin + juce::Point<int> (100, 241) })
    {
        EXPECT_EQ (EditorTestInput::pressAt (*editor, inside), &overlay);
        EXPECT_TRUE (overlay.isVisible()) << inside.toString();
    }

    // Each point lies one pixel past a panel edge, plus one far outside at (20, 480). The overlay
    // is reopened before every press because the previous press closed it.
    for (const auto outside : { panelOrigin + juce::Point<int> (320, 0), panelOrigin + juce::Point<int> (0, 356),
                                panelOrigin - juce::Point<int> (1, 0), juce::Point<int> (20, 480) })
    {
        overlay.setVisible (true);
        EditorTestInput::pressAt (*editor, outside);
        EXPECT_FALSE (overlay.isVisible()) << outside.toString();
    }
}

TEST_F (SettingsOverlayTest, OpenOverlayCoversEveryControlIncludingTheGear)
{
    auto& overlay = ui().overlay();
    overlay.setVisible (true);

    // getComponentAt only hit-tests, so the overlay stays open while each control's centre is
    // checked.
    for (auto* control : std::initializer_list<juce::Component*> { &ui().knob (ParameterLayout::IDs::warmth), &ui().knob (ParameterLayout::IDs::mix), &ui().reset(), &ui().gainMatch() })
        EXPECT_EQ (editor->getComponentAt (control->getBounds().getCentre()), &overlay);

    // The gear lies outside the panel: pressing there closes the overlay.
    EditorTestInput::pressAt (*editor, ui().gear().getBounds().getCentre());
    EXPECT_FALSE (overlay.isVisible());
}

TEST_F (SettingsOverlayTest, CloseButtonHidesTheOverlay)
{
    auto& overlay = ui().overlay();
    overlay.setVisible (true);
    // The close button hit-tests as itself through the open overlay, not as the overlay.
    EXPECT_EQ (editor->getComponentAt (overlay.closeButton.getBounds().getCentre()), &overlay.closeButton);

    EditorTestInput::click (overlay.closeButton);
    EXPECT_FALSE (overlay.isVisible());
}

TEST_F (SettingsOverlayTest, HiddenOverlayTakesNoPresses)
{
    // With the overlay hidden, hits reach the control beneath. A point inside the panel's area
    // with no control falls through to the editor itself.
    EXPECT_EQ (editor->getComponentAt (ui().knob (ParameterLayout::IDs::warmth).getBounds().getCentre()), &ui().knob (ParameterLayout::IDs::warmth));
    EXPECT_EQ (editor->getComponentAt (panelOrigin + juce::Point<int> (160, 150)), editor.get());
}

using SettingsOverlayPaint = EditorDrawnAtTwiceItsSize;

TEST_P (SettingsOverlayPaint, DimsTheEditorAndDrawsThePanelWithItsTexts)
{
    // Magenta backdrops make unpainted pixels stand out; the closed render is the reference for
    // the dim check.
    const auto closed = drawEditor (juce::Colours::magenta);
    ui().overlay().setVisible (true);
    const auto open = drawEditor (juce::Colours::magenta);
    const auto dim = Colors::bgDeep.withAlpha ((juce::uint8) 0xb2);

    // At three points outside the panel, the open render must equal the closed one with bgDeep at
    // alpha 0xb2 laid over it, within 2 per channel.
    for (const auto p : { juce::Point<float> (100.0f, 300.0f), juce::Point<float> (400.0f, 20.0f), juce::Point<float> (600.0f, 450.0f) })
        EXPECT_TRUE (colourNear (open.at (p), PixelTest::over (closed.at (p), dim), 2)) << p.toString();

    const auto px = (float) panelOrigin.x;
    const auto py = (float) panelOrigin.y;
    EXPECT_TRUE (colourNear (open.at (px + 10.0f, py + 150.0f), Colors::bgShellTop, 1));
    EXPECT_TRUE (colourNear (open.at (px + 0.25f, py + 150.0f), Colors::borderShell, 1));
    EXPECT_TRUE (colourNear (open.at (px + 319.75f, py + 150.0f), Colors::borderShell, 1));
    // Samples a quarter pixel above and below y 246 both show the section border. The fill sampled
    // at x 19 on that row shows the divider starts further in from the left.
    EXPECT_TRUE (colourNear (open.at (px + 160.0f, py + 245.75f), Colors::borderSection, 1));
    EXPECT_TRUE (colourNear (open.at (px + 160.0f, py + 246.25f), Colors::borderSection, 1));
    EXPECT_TRUE (colourNear (open.at (px + 19.0f, py + 246.0f), Colors::bgShellTop, 1));

    // One expected text row: its band within the panel, its ink colour, and the font used to
    // predict its centred extent.
    struct Line
    {
        juce::String text;
        float top, height;
        juce::Colour colour;
        juce::Font font;
    };

    const Line lines[] = {
        { "SETTINGS", 14.0f, 20.0f, Colors::textTitle, Fonts::label() },
        { "QUORIN AUDIO", 258.0f, 18.0f, Colors::textBrand, Fonts::brand() },
        { "Norvane", 280.0f, 16.0f, Colors::textTitle, Fonts::button() },
        { "v1.1", 298.0f, 14.0f, Colors::textBrand, Fonts::version() },
        { "Interface design by Quorin Audio", 314.0f, 14.0f, Colors::textLabel, Fonts::label() },
    };

    for (const auto& line : lines)
    {
        // Measured left of the close button, which shares the title's band.
        const juce::Rectangle<float> box (px, py + line.top, 285.0f, line.height);
        // strongestInk picks the pixel furthest from the panel fill within the band; it must match
        // the line's colour within 4 per channel.
        EXPECT_TRUE (colourNear (PixelTest::strongestInk (open, box, Colors::bgShellTop), line.colour, 4)) << line.text;

        const auto ink = PixelTest::inkExtent (open, box, Colors::bgShellTop);
        // Centring is predicted over the panel's full 320 px, not the 285 px sampling box. The
        // last check keeps every expected start more than 10 px from the left edge.
        const auto expected = PixelTest::centredInk (line.font, line.text, px, 320.0f);
        EXPECT_NEAR (ink.getStart(), expected.getStart(), 0.75f) << line.text;
        EXPECT_NEAR (ink.getEnd(), expected.getEnd(), 0.75f) << line.text;
        EXPECT_GT (expected.getStart(), px + 10.0f) << line.text;
    }
}

// testing::Bool runs the paint test twice, once for each value of the fixture's parameter, with
// names from paramName.
INSTANTIATE_TEST_SUITE_P (Size, SettingsOverlayPaint, ::testing::Bool(), EditorDrawnAtTwiceItsSize::paramName);

TEST (GearButtonTest, EightRadialTeethAroundAHoleInTheHeaderColour)
{
    GearButton gear;
    gear.setBounds (0, 0, 22, 22);
    const auto drawn = PixelTest::renderComponent (gear, 8.0f, juce::Colours::magenta);
    const juce::Colour slate { 0xff2e4454 };
    const juce::Point<float> centre { 11.0f, 11.0f };
    // Samples the render at a polar offset from the gear's centre, in component pixels, with the
    // angle in radians from the positive x axis.
    const auto at = [&] (float radius, float angle) { return drawn.at (centre + juce::Point<float> (radius * std::cos (angle), radius * std::sin (angle))); };

    constexpr auto pi = juce::MathConstants<float>::pi;
    constexpr auto halfTooth = 0.21991149f;
    // For the 22 px button these radii come to 9.68 at the tooth tips, 6.16 at the roots and 2.86
    // at the hole.
    const auto outer = 0.44f * 22.0f, root = 0.28f * 22.0f, hole = 0.13f * 22.0f;

    // Teeth sit every pi/4 from angle 0, so each gap centre lies pi/8 past a tooth. Each probe
    // sits less than half a pixel to one side of a boundary.
    for (int k = 0; k < 8; ++k)
    {
        const auto tooth = (float) k * pi / 4.0f;
        EXPECT_TRUE (colourNear (at ((outer + root) / 2.0f, tooth), slate, 1)) << "tooth " << k;
        EXPECT_TRUE (colourNear (at (outer - 0.4f, tooth + halfTooth - 0.06f), slate, 1)) << "tooth " << k;
        EXPECT_TRUE (colourNear (at (outer - 0.4f, tooth + halfTooth + 0.08f), juce::Colours::magenta, 1)) << "tooth " << k;
        EXPECT_TRUE (colourNear (at (outer + 0.3f, tooth), juce::Colours::magenta, 1)) << "tooth " << k;
        EXPECT_TRUE (colourNear (at ((outer + root) / 2.0f, tooth + pi / 8.0f), juce::Colours::magenta, 1)) << "gap " << k;
        EXPECT_TRUE (colourNear (at (root - 0.4f, tooth + pi / 8.0f), slate, 1)) << "gap " << k;
        EXPECT_TRUE (colourNear (at ((hole + root) / 2.0f, tooth + 0.3f), slate, 1)) << "ring " << k;
        // Inside the hole the colour is bgShellTop, not the magenta backdrop, so the hole is
        // painted rather than left empty.
        EXPECT_TRUE (colourNear (at (hole - 0.4f, tooth), Colors::bgShellTop, 1)) << "hole " << k;
    }
}

TEST (GearButtonTest, PressCallsOnClickOnceAndWithoutHandlerDoesNothing)
{
    GearButton gear;
    gear.setBounds (0, 0, 22, 22);
    // A press with no onClick set must just return; the counter is attached only afterwards.
    gear.mouseDown (EditorTestInput::mouseEvent (gear, { 11.0f, 11.0f }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));

    int presses = 0;
    gear.onClick = [&presses] { ++presses; };
    gear.mouseDown (EditorTestInput::mouseEvent (gear, { 11.0f, 11.0f }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
    gear.mouseUp (EditorTestInput::mouseEvent (gear, { 11.0f, 11.0f }, juce::ModifierKeys()));
    // A full press and release counts once, so the release does not fire onClick again.
    EXPECT_EQ (presses, 1);
}
} // namespace

// The render quality sits under the oversampling choice; a choice is the instance's and one undo
// step. While renders run at a higher oversampling, the panel shows the latency the host is
// told, held to the render's, and playback's own below it.
TEST_F (SettingsOverlayTest, RenderQualityIsOneStepAndTheLatencyShowsBothFigures)
{
    auto& overlay = ui().overlay();
    // Three render choices default to index 0, and the box sits below the oversampling box.
    ASSERT_EQ (overlay.renderBox.getNumItems(), 3);
    EXPECT_EQ (overlay.renderBox.getItemText (0), "Same as playback");
    EXPECT_EQ (overlay.renderBox.getSelectedItemIndex(), 0);
    EXPECT_GT (overlay.renderBox.getY(), overlay.oversamplingBox.getBottom());

    processor.setRateAndBufferSizeDetails (48000.0, 512); // as hosts do before preparing
    processor.prepareToPlay (48000.0, 512);
    editor->followProcessor();
    // followProcessor pulls processor state into the overlay. While renders match playback, there
    // is no second latency figure.
    EXPECT_TRUE (overlay.getPlaybackAloneText().isEmpty()) << "one figure while renders play as playback does";
    const auto offLatency = processor.getLatencySamples();

    // sendNotificationSync makes the choice reach the session state before the next line reads it.
    overlay.renderBox.setSelectedItemIndex (2, juce::sendNotificationSync);
    EXPECT_EQ (processor.sessionState.switches().renderOversampling, 2);
    ASSERT_TRUE (processor.session.canUndo());

    // Prepared again, as a host reactivating the plug-in, which tells the host the latency at once.
    processor.prepareToPlay (48000.0, 512);
    editor->followProcessor();
    // Only after re-preparing does the shared latency exceed the figure recorded before the
    // change.
    EXPECT_GT (processor.shared.latencySamples.load(), offLatency);
    EXPECT_EQ (overlay.getLatencyText(), SettingsOverlay::latencyText (processor.shared.latencySamples.load(), 48000.0));
    // Both texts must equal the static formatters given the new latency and the latency recorded
    // with renders matching playback.
    EXPECT_EQ (overlay.getPlaybackAloneText(), SettingsOverlay::playbackAloneText (offLatency, 48000.0));

    // Undo changes only the session; followProcessor is what returns the box to index 0.
    processor.session.undo();
    editor->followProcessor();
    EXPECT_EQ (processor.sessionState.switches().renderOversampling, 0);
    EXPECT_EQ (overlay.renderBox.getSelectedItemIndex(), 0);
    processor.releaseResources();
}

// The saturation sits under the render quality; the row follows the instance and a choice is one
// undo step.
TEST_F (SettingsOverlayTest, SaturationRowChoosesTheInstancesSaturationAsOneStep)
{
    auto& box = ui().overlay().saturationBox;
    ASSERT_EQ (box.getNumItems(), 2);
    EXPECT_EQ (box.getItemText (0), "Clean");
    EXPECT_EQ (box.getItemText (1), "Classic");
    EXPECT_EQ (box.getSelectedItemIndex(), 0) << "a new instance saturates cleanly";
    EXPECT_GT (box.getY(), ui().overlay().renderBox.getBottom());

    // Choosing the second item clears cleanSaturation synchronously.
    box.setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_FALSE (processor.sessionState.switches().cleanSaturation);

    processor.session.undo();
    editor->followProcessor();
    EXPECT_TRUE (processor.sessionState.switches().cleanSaturation);
    EXPECT_EQ (box.getSelectedItemIndex(), 0);

    processor.sessionState.setSwitch (&SessionSwitches::cleanSaturation, (bool) (false)); // as a restored session from before the choice
    editor->followProcessor();
    // The box follows the switch itself, so a switch set outside the overlay still shows as the
    // second item after followProcessor.
    EXPECT_EQ (box.getSelectedItemIndex(), 1);
}
