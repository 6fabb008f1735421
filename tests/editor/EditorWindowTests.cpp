#include "EditorTestUtils.h"
#include "PixelTestUtils.h"
#include "QuorinAudio/Colors.h"

#include <cstdlib>

// These open the editor in a real window, so the mouse reaches it through the window
// system's event path. They need a display: ctest runs them under xvfb-run as well.
namespace
{
using namespace QuorinAudio;

class EditorWindow : public EditorTest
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
        editor->addToDesktop (0);
        peer = editor->getPeer();
        ASSERT_NE (peer, nullptr);
    }

    void TearDown() override
    {
        if (editor != nullptr)
            editor->removeFromDesktop();
        EditorTest::TearDown();
    }

    void mouse (juce::Point<int> position, bool buttonDown)
    {
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position.toFloat(),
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
        const auto drawn = PixelTest::renderComponent (editor->gearButton, 4.0f, Colors::bgShellTop);
        return drawn.at (11.0f + 7.9f, 11.0f);
    }

    juce::ComponentPeer* peer = nullptr;
};

TEST_F (EditorWindow, GearLightensOnlyWhileThePointerIsOverIt)
{
    const auto gear = editor->gearButton.getBounds().getCentre();
    const juce::Colour slate { 0xff2e4454 };

    hover ({ 400, 150 });
    EXPECT_TRUE (PixelTest::colourNear (gearToothColour(), slate, 1));

    hover (gear);
    EXPECT_TRUE (editor->gearButton.isMouseOver());
    EXPECT_TRUE (PixelTest::colourNear (gearToothColour(), Colors::textLabel, 1));

    hover ({ 400, 150 });
    EXPECT_TRUE (PixelTest::colourNear (gearToothColour(), slate, 1));
}

TEST_F (EditorWindow, GearOpensTheOverlayOnPressAndPressesOutsideThePanelCloseIt)
{
    const auto gear = editor->gearButton.getBounds().getCentre();
    auto& overlay = editor->settingsOverlay;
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

TEST_F (EditorWindow, DraggingAKnobInsideItsSectionPanelTurnsIt)
{
    const auto start = editor->warmthSlider.getBounds().getCentre();
    ASSERT_TRUE (editor->sectionPanels[0].getBounds().contains (start));

    press (start);
    for (int dy = 4; dy <= 40; dy += 4)
        mouse (start - juce::Point<int> (0, dy), true);
    release (start - juce::Point<int> (0, 40));

    EXPECT_GT (plainValue (ParameterLayout::IDs::warmth), 5.0f);
    EXPECT_NEAR (editor->warmthSlider.getValue(), plainValue (ParameterLayout::IDs::warmth), 1e-4);
}

TEST_F (EditorWindow, ClickingGainMatchTogglesTheFlag)
{
    const auto button = editor->gainMatchButton.getBounds().getCentre();
    press (button);
    release (button);
    EXPECT_TRUE (processor.autoGainEnabled.load());

    press (button);
    release (button);
    EXPECT_FALSE (processor.autoGainEnabled.load());
}
} // namespace
