#include "EditorTestUtils.h"

#include <cmath>
#include <limits>

namespace
{
using Bounds = juce::Rectangle<int>;

class EditorZoomTest : public EditorTest
{
protected:
    // The size of the window a host gives the editor: its layout through its scale.
    juce::Point<int> windowSize() const
    {
        const auto window = editor->getBoundsInParent();
        return { window.getWidth(), window.getHeight() };
    }

    // A press on the resize corner, a move by so many screen pixels and the release, with
    // positions given as the window system gives them: on the screen, whatever the zoom.
    void dragCorner (juce::Point<float> screenMove)
    {
        auto& corner = ui().zoomCorner();
        const auto down = corner.localPointToGlobal (corner.getLocalBounds().getCentre().toFloat());
        const auto event = [&corner, down] (juce::Point<float> screen, bool buttonDown)
        {
            const auto now = juce::Time::getCurrentTime();
            return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), corner.getLocalPoint (nullptr, screen),
                                     buttonDown ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
                                     juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                     juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                     juce::MouseInputSource::defaultTiltY, &corner, &corner, now,
                                     corner.getLocalPoint (nullptr, down), now, 1, false);
        };

        corner.mouseDown (event (down, true));
        corner.mouseDrag (event (down + screenMove / 2.0f, true));
        corner.mouseDrag (event (down + screenMove, true));
        corner.mouseUp (event (down + screenMove, false));
    }
};

struct SizeCase
{
    float zoom;
    int width, height;
};

// The window covers the scaled layout: a half pixel becomes a whole one.
const SizeCase offeredSizes[] { { 0.75f, 552, 378 }, { 1.0f, 735, 504 }, { 1.25f, 919, 630 }, { 1.5f, 1103, 756 }, { 2.0f, 1470, 1008 } };

TEST_F (EditorZoomTest, EachOfferedSizeScalesTheWindowAndKeepsTheLayout)
{
    for (const auto& size : offeredSizes)
    {
        editor->chooseZoom (size.zoom);
        EXPECT_EQ (windowSize(), juce::Point<int> (size.width, size.height)) << size.zoom;
        EXPECT_FLOAT_EQ (editor->getTransform().mat00, size.zoom);
        EXPECT_FLOAT_EQ (editor->getTransform().mat11, size.zoom);
        EXPECT_EQ (editor->getLocalBounds(), Bounds (0, 0, 735, 504)) << size.zoom;
        EXPECT_EQ (ui().knob (ParameterLayout::IDs::warmth).getBounds(), Bounds (57, 260, 84, 84)) << size.zoom;
        EXPECT_EQ (ui().gear().getBounds(), Bounds (693, 9, 22, 22)) << size.zoom;
    }
}

TEST_F (EditorZoomTest, OpensAtTheDesignedSizeForAUserWhoChoseNone)
{
    EXPECT_FLOAT_EQ (editor->getZoom(), 1.0f);
    EXPECT_TRUE (editor->getTransform().isIdentity());
    EXPECT_EQ (windowSize(), juce::Point<int> (735, 504));
    EXPECT_EQ (ui().overlay().sizeBox.getText(), "100 %");
}

TEST_F (EditorZoomTest, SizeBoxOffersTheFiveSizesAndAChoiceZoomsTheEditor)
{
    auto& box = ui().overlay().sizeBox;
    const juce::StringArray texts { "75 %", "100 %", "125 %", "150 %", "200 %" };
    ASSERT_EQ (box.getNumItems(), texts.size());

    for (int i = 0; i < texts.size(); ++i)
    {
        EXPECT_EQ (box.getItemText (i), texts[i]);
        box.setSelectedItemIndex (i, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (editor->getZoom(), offeredSizes[i].zoom) << texts[i];
        EXPECT_EQ (windowSize(), juce::Point<int> (offeredSizes[i].width, offeredSizes[i].height)) << texts[i];
    }
}

TEST_F (EditorZoomTest, HostScaleMultipliesTheUsersZoom)
{
    editor->chooseZoom (1.5f);
    editor->setScaleFactor (2.0f);
    EXPECT_EQ (windowSize(), juce::Point<int> (2205, 1512));
    EXPECT_FLOAT_EQ (editor->getZoom(), 1.5f);

    editor->chooseZoom (0.75f);
    EXPECT_EQ (windowSize(), juce::Point<int> (1103, 756));

    editor->setScaleFactor (1.0f);
    EXPECT_EQ (windowSize(), juce::Point<int> (552, 378));
    EXPECT_FLOAT_EQ (EditorZoom::remembered(), 0.75f) << "the host's scale is never remembered as the user's";
}

TEST_F (EditorZoomTest, ZoomStaysWithinTheOfferedRange)
{
    const struct
    {
        float asked, given;
        const char* shown;
    } cases[] { { 0.5f, 0.75f, "75 %" }, { 3.0f, 2.0f, "200 %" }, { std::numeric_limits<float>::quiet_NaN(), 1.0f, "100 %" },
                { 1.37f, 1.37f, "137 %" } };

    for (const auto& c : cases)
    {
        editor->chooseZoom (c.asked);
        EXPECT_FLOAT_EQ (editor->getZoom(), c.given) << c.asked;
        EXPECT_EQ (ui().overlay().sizeBox.getText(), c.shown) << c.asked;
    }
}

// The corner follows the pointer with the aspect ratio kept: the larger of the two stretches
// wins, to the nearest 1/64.
TEST_F (EditorZoomTest, ResizeCornerZoomsToTheDraggedSizeWithinTheRange)
{
    const struct
    {
        float startZoom, hostScale;
        juce::Point<float> move;
        float zoom;
    } cases[] {
        { 1.0f, 1.0f, { 367.5f, 252.0f }, 1.5f },  { 1.0f, 1.0f, { 0.0f, 126.0f }, 1.25f },
        { 1.0f, 1.0f, { 735.0f, 40.0f }, 2.0f },   { 1.0f, 1.0f, { 2000.0f, 2000.0f }, 2.0f },
        { 1.0f, 1.0f, { -400.0f, -400.0f }, 0.75f }, { 2.0f, 1.0f, { -735.0f, -504.0f }, 1.0f },
        { 1.0f, 2.0f, { 735.0f, 504.0f }, 1.5f },  { 1.0f, 1.0f, { -183.75f, -126.0f }, 0.75f },
        { 1.0f, 1.0f, { 0.0f, 100.0f }, 77.0f / 64.0f }, { 1.5f, 1.0f, { -20.0f, 10.0f }, 97.0f / 64.0f },
    };

    for (const auto& c : cases)
    {
        editor->setScaleFactor (c.hostScale);
        editor->chooseZoom (c.startZoom);
        dragCorner (c.move);
        EXPECT_NEAR (editor->getZoom(), c.zoom, 1e-4) << c.move.toString() << " from " << c.startZoom;
        EXPECT_NEAR (EditorZoom::remembered(), c.zoom, 1e-4) << "remembered on the release";

        // Zooms in steps of 1/64 scale the layout exactly: the window is the scaled size rounded up.
        const auto exactWindow = [&c] (int designed) { return (int) std::ceil ((double) designed * c.zoom * c.hostScale); };
        EXPECT_EQ (windowSize(), juce::Point<int> (exactWindow (735), exactWindow (504))) << c.move.toString();
    }
}

TEST_F (EditorZoomTest, ResizeCornerSitsInTheBottomRightCornerBehindTheOverlay)
{
    for (const auto zoom : { 1.0f, 2.0f })
    {
        editor->chooseZoom (zoom);
        EXPECT_EQ (ui().zoomCorner().getBounds(), Bounds (719, 488, 16, 16));
        EXPECT_EQ (editor->getComponentAt (juce::Point<int> (730, 500)), &ui().zoomCorner());

        ui().overlay().setVisible (true);
        EXPECT_EQ (editor->getComponentAt (juce::Point<int> (730, 500)), &ui().overlay());
        ui().overlay().setVisible (false);
    }
}

// At rest the corner leaves the designed pixels as they are.
TEST_F (EditorZoomTest, ResizeCornerDrawsNothingUntilThePointerIsOverIt)
{
    const auto withCorner = PixelTest::renderComponent (*editor, 1.0f, juce::Colours::magenta);
    ui().zoomCorner().setVisible (false);
    const auto withoutCorner = PixelTest::renderComponent (*editor, 1.0f, juce::Colours::magenta);

    for (int y = 480; y < 504; ++y)
        for (int x = 710; x < 735; ++x)
            ASSERT_EQ (withCorner.image.getPixelAt (x, y), withoutCorner.image.getPixelAt (x, y)) << x << ", " << y;
}

TEST_F (EditorZoomTest, SizeRowSitsBetweenTheResetButtonAndTheRule)
{
    const auto& overlay = ui().overlay();
    EXPECT_EQ (overlay.sizeLabel.getText(), "Size");
    EXPECT_EQ (overlay.sizeLabel.getBounds(), Bounds (231, 286, 110, 24));
    EXPECT_EQ (overlay.sizeBox.getBounds(), Bounds (347, 286, 140, 24));
}

// A new editor, of the same or of another instance, opens at the size the user chose last;
// a reopened session at the size it was saved with, whatever the user chose since.
TEST_F (EditorZoomTest, ChoiceSurvivesANewInstanceAndAReopenedSession)
{
    editor->chooseZoom (1.25f);
    juce::MemoryBlock session;
    processor.getStateInformation (session);
    editor->chooseZoom (2.0f);

    const auto openedZoom = [] (NorvaneProcessor& instance)
    {
        const std::unique_ptr<NorvaneEditor> opened (new NorvaneEditor (instance));
        const auto zoom = opened->getZoom();
        instance.editorBeingDeleted (opened.get());
        return zoom;
    };

    NorvaneProcessor newInstance;
    EXPECT_FLOAT_EQ (openedZoom (newInstance), 2.0f);

    NorvaneProcessor reopened;
    reopened.setStateInformation (session.getData(), (int) session.getSize());
    EXPECT_FLOAT_EQ (openedZoom (reopened), 1.25f);
    EXPECT_TRUE (juce::AudioProcessor::getXmlFromBinary (session.getData(), (int) session.getSize())->hasAttribute ("editorZoom"));
}

TEST_F (EditorZoomTest, ASessionWithoutAChosenSizeSavesNone)
{
    juce::MemoryBlock session;
    processor.getStateInformation (session);
    EXPECT_FALSE (juce::AudioProcessor::getXmlFromBinary (session.getData(), (int) session.getSize())->hasAttribute ("editorZoom"));
}

TEST_F (EditorZoomTest, ASessionsSizeIsBroughtIntoTheRange)
{
    for (const auto& [stored, restored] : { std::pair { "9", 2.0f }, std::pair { "0.1", 0.75f }, std::pair { "-1", 0.75f } })
    {
        juce::MemoryBlock session;
        processor.getStateInformation (session);
        auto xml = juce::AudioProcessor::getXmlFromBinary (session.getData(), (int) session.getSize());
        xml->setAttribute ("editorZoom", stored);
        juce::AudioProcessor::copyXmlToBinary (*xml, session);

        NorvaneProcessor reopened;
        reopened.setStateInformation (session.getData(), (int) session.getSize());
        EXPECT_FLOAT_EQ (reopened.sessionState.editorZoom(), restored) << stored;
    }
}
} // namespace

// A window that grew from its top-left corner goes back onto the screen, moved as little as it
// can be, and to the usable area's top-left edge where it is larger than the area.
TEST (EditorZoomPlacement, AGrownWindowIsMovedBackOntoTheScreen)
{
    const juce::Rectangle<int> screen { 0, 30, 1280, 994 }; // below a 30-pixel panel
    const struct
    {
        juce::Rectangle<int> window;
        juce::Point<int> expected;
    } cases[] {
        { { 100, 100, 737, 562 }, { 100, 100 } },    // inside: stays
        { { 500, 440, 1105, 814 }, { 175, 210 } },   // past the right and bottom edges
        { { -40, 10, 737, 562 }, { 0, 30 } },        // past the left and top edges
        { { 300, 200, 1472, 1066 }, { 0, 30 } },     // larger than the screen
        { { 900, 100, 1472, 400 }, { 0, 100 } },     // only wider
    };

    for (const auto& c : cases)
        EXPECT_EQ (EditorZoom::topLeftKeepingOnScreen (c.window, screen), c.expected) << c.window.toString();
}
