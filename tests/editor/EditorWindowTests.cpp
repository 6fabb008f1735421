#include "EditorTestUtils.h"
#include "PixelTestUtils.h"
#include "QuorinAudio/Colors.h"
#include "QuorinAudio/Fonts.h"

#include <cstdlib>

// These open the editor in a real window, so the mouse reaches it through the window
// system's event path. They need a display: ctest runs them under xvfb-run as well.
namespace
{
using namespace QuorinAudio;

// A plain window holding the editor and following its scaled size, as a host's window does.
class HostWindow : public juce::Component
{
public:
    explicit HostWindow (juce::Component& editorToHold) : editor (editorToHold)
    {
        addAndMakeVisible (editor);
        childBoundsChanged (&editor);
    }

    ~HostWindow() override { removeChildComponent (&editor); }

    void childBoundsChanged (juce::Component*) override { setSize (editor.getBoundsInParent().getWidth(), editor.getBoundsInParent().getHeight()); }

private:
    juce::Component& editor;
};

// Every test runs with the editor as designed and zoomed to 200 %. Positions are given in the
// editor's layout; the events arrive at the window's position of that point, as the window
// system sends them.
class EditorWindow : public EditorTest, public ::testing::WithParamInterface<float>
{
protected:
    void SetUp() override
    {
        if (std::getenv ("DISPLAY") == nullptr)
        {
            if (std::getenv ("NORVANE_REQUIRE_DISPLAY") != nullptr)
                FAIL() << "no display, although this run needs one";
            GTEST_SKIP() << "needs a display; run under xvfb-run";
        }

        EditorTest::SetUp();
        editor->chooseZoom (GetParam());
        window = std::make_unique<HostWindow> (*editor);
        window->addToDesktop (0);
        window->setVisible (true);
        peer = window->getPeer();
        ASSERT_NE (peer, nullptr);
    }

    void TearDown() override
    {
        window.reset();
        if (editor != nullptr)
            EditorTest::TearDown();
    }

    void mouse (juce::Point<int> position, bool buttonDown)
    {
        mouseInWindow (window->getLocalPoint (editor.get(), position.toFloat()), buttonDown);
    }

    void mouseInWindow (juce::Point<float> position, bool buttonDown)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position,
                                buttonDown ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                juce::Time::currentTimeMillis());
    }

    // Hover is read from the live pointer, so the pointer itself moves there too.
    void hover (juce::Point<int> position)
    {
        juce::Desktop::setMousePosition (editor->localPointToGlobal (position));
        mouse (position, false);
    }

    void press (juce::Point<int> position)
    {
        mouse (position, false);
        mouse (position, true);
    }

    void release (juce::Point<int> position) { mouse (position, false); }

    juce::Colour gearToothColour()
    {
        const auto drawn = PixelTest::renderComponent (ui().gear(), 4.0f, Colors::bgShellTop);
        return drawn.at (11.0f + 7.9f, 11.0f);
    }

    std::unique_ptr<HostWindow> window;
    juce::ComponentPeer* peer = nullptr;
};

TEST_P (EditorWindow, GearLightensOnlyWhileThePointerIsOverIt)
{
    const auto gear = ui().gear().getBounds().getCentre();
    const juce::Colour slate { 0xff2e4454 };

    hover ({ 400, 150 });
    EXPECT_TRUE (PixelTest::colourNear (gearToothColour(), slate, 1));

    hover (gear);
    EXPECT_TRUE (ui().gear().isMouseOver());
    EXPECT_TRUE (PixelTest::colourNear (gearToothColour(), Colors::textLabel, 1));

    hover ({ 400, 150 });
    EXPECT_TRUE (PixelTest::colourNear (gearToothColour(), slate, 1));
}

TEST_P (EditorWindow, GearOpensTheOverlayOnPressAndPressesOutsideThePanelCloseIt)
{
    const auto gear = ui().gear().getBounds().getCentre();
    auto& overlay = ui().overlay();
    const auto panel = overlay.getPanelBounds().getPosition();

    press (gear);
    EXPECT_TRUE (overlay.isVisible()) << "opens on the press, before the release";
    release (gear);
    EXPECT_TRUE (overlay.isVisible());

    press (panel + juce::Point<int> (319, 279));
    release (panel + juce::Point<int> (319, 279));
    EXPECT_TRUE (overlay.isVisible());

    press (panel + juce::Point<int> (320, 0));
    EXPECT_FALSE (overlay.isVisible());
    release (panel + juce::Point<int> (320, 0));
    EXPECT_FALSE (overlay.isVisible());
}

TEST_P (EditorWindow, DraggingAKnobInsideItsSectionPanelTurnsIt)
{
    const auto start = ui().knob (ParameterLayout::IDs::warmth).getBounds().getCentre();
    ASSERT_TRUE (ui().sectionPanel (0).getBounds().contains (start));

    press (start);
    for (int dy = 4; dy <= 40; dy += 4)
        mouse (start - juce::Point<int> (0, dy), true);
    release (start - juce::Point<int> (0, 40));

    EXPECT_GT (plainValue (ParameterLayout::IDs::warmth), 5.0f);
    EXPECT_NEAR (ui().knob (ParameterLayout::IDs::warmth).getValue(), plainValue (ParameterLayout::IDs::warmth), 1e-4);
}

TEST_P (EditorWindow, ClickingGainMatchTogglesTheFlag)
{
    const auto button = ui().gainMatch().getBounds().getCentre();
    press (button);
    release (button);
    EXPECT_TRUE (processor.sessionState.switches().gainMatch);

    press (button);
    release (button);
    EXPECT_FALSE (processor.sessionState.switches().gainMatch);
}
// The same drag in the layout's pixels turns the knob as far at every size: at 200 % each
// screen pixel moves it half as far. A rotary drag covers the whole range in 250 pixels.
TEST_P (EditorWindow, KnobDragTurnsByTheSameAmountPerLayoutPixelAtEverySize)
{
    const auto start = ui().knob (ParameterLayout::IDs::warmth).getBounds().getCentre();
    const auto before = plainValue (ParameterLayout::IDs::warmth);

    press (start);
    for (int dy = 5; dy <= 50; dy += 5)
        mouse (start - juce::Point<int> (0, dy), true);
    release (start - juce::Point<int> (0, 50));

    EXPECT_NEAR (plainValue (ParameterLayout::IDs::warmth) - before, 100.0f * 50.0f / 250.0f, 0.6f);
    EXPECT_EQ (window->getWidth(), juce::roundToInt (735.0f * GetParam()));
}

// The window follows the corner: from either size, a drag up and left to 100 % less a quarter.
TEST_P (EditorWindow, DraggingTheResizeCornerResizesTheWindow)
{
    const auto start = window->getLocalPoint (editor.get(), juce::Point<float> (727.0f, 496.0f));
    const auto move = juce::Point<float> (735.0f, 504.0f) * (0.75f - GetParam());

    mouseInWindow (start, false);
    mouseInWindow (start, true);
    for (int step = 1; step <= 4; ++step)
        mouseInWindow (start + move * ((float) step / 4.0f), true);
    mouseInWindow (start + move, false);

    EXPECT_FLOAT_EQ (editor->getZoom(), 0.75f);
    EXPECT_EQ (window->getWidth(), 552);
    EXPECT_EQ (window->getHeight(), 378);
    EXPECT_FLOAT_EQ (EditorZoom::remembered(), 0.75f);
}

std::string zoomName (const ::testing::TestParamInfo<float>& zoom)
{
    return zoom.param == 1.0f ? "Designed" : "Zoomed200";
}

// The preset bar's dialogs are drawn in the interface's colours and typefaces, centred over the
// editor and inside the screen's usable area.
TEST_P (EditorWindow, DialogsOpenInTheThemeOverTheEditorAndOnScreen)
{
    auto& lookAndFeel = editor->getLookAndFeel();
    std::unique_ptr<juce::AlertWindow> box (lookAndFeel.createAlertWindow ("Delete Preset", "Delete \"Mine\"?", "Delete", "Cancel", {},
                                                                           juce::MessageBoxIconType::NoIcon, 2, editor.get()));
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (&box->getLookAndFeel(), &lookAndFeel);
    box->setVisible (true);

    const auto drawn = PixelTest::renderComponent (*box, 1.0f, juce::Colours::magenta);
    EXPECT_TRUE (PixelTest::colourNear (drawn.image.getPixelAt (6, box->getHeight() / 2), QuorinAudio::Colors::bgShellMid, 8));
    EXPECT_EQ (lookAndFeel.getAlertWindowTitleFont().getTypefacePtr(), QuorinAudio::Fonts::title().getTypefacePtr());

    const auto screen = juce::Desktop::getInstance().getDisplays().getDisplayForRect (editor->getScreenBounds())->userArea;
    EXPECT_TRUE (screen.contains (box->getScreenBounds())) << box->getScreenBounds().toString() << " on " << screen.toString();
    EXPECT_LE (box->getScreenBounds().getCentre().getDistanceFrom (editor->getScreenBounds().getCentre()), 2);
}

INSTANTIATE_TEST_SUITE_P (Size, EditorWindow, ::testing::Values (1.0f, 2.0f), zoomName);
} // namespace
