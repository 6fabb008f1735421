#include "HostedPlugin.h"
#include "ReferenceRender.h"

namespace
{
// A top-level window on the desktop, as a host gives the plug-in's editor.
struct EditorWindow
{
    explicit EditorWindow (juce::AudioPluginInstance& plugin)
        : editor (plugin.createEditorIfNeeded())
    {
        if (editor == nullptr)
            return;

        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
    }

    bool isOpen() const { return editor != nullptr && editor->isOnDesktop() && editor->isShowing(); }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

class HostEditor : public HostTest
{
protected:
    void SetUp() override
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            GTEST_SKIP() << "no display";

        plugin = loadPlugin (kind());
        ASSERT_NE (plugin.instance, nullptr);
    }

    void TearDown() override { settingsFile().deleteFile(); }

    // The plug-in's per-user settings, beside its preset folder: there its editors find the
    // size the user chose last.
    static juce::File settingsFile()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("QuorinAudio/Norvane/Settings.xml");
    }

    static void rememberEditorZoom (float zoom)
    {
        settingsFile().getParentDirectory().createDirectory();
        juce::PropertiesFile settings (settingsFile(), {});
        settings.setValue ("editorZoom", zoom);
        ASSERT_TRUE (settings.save());
    }

    // Opens the editor and waits for the host's window to take a size.
    static ::testing::AssertionResult opensAtSize (juce::AudioPluginInstance& instance, int width, int height)
    {
        EditorWindow window (instance);
        if (window.editor == nullptr)
            return ::testing::AssertionFailure() << "no editor";

        if (runMessagesUntil ([&] { return window.isOpen() && window.editor->getWidth() == width && window.editor->getHeight() == height; }))
            return ::testing::AssertionSuccess();

        return ::testing::AssertionFailure() << "the host's editor is " << window.editor->getWidth() << " x " << window.editor->getHeight()
                                             << ", not " << width << " x " << height;
    }

    HostedPlugin plugin;
};

// What the X server shows in a rectangle of the screen: the plug-in's editor is a window of
// its own inside the host's, so only the screen itself shows what it painted.
juce::Image screenArea (juce::Rectangle<int> area)
{
    const auto file = juce::File::createTempFile (".png");
    juce::ChildProcess grab;
    const auto crop = juce::String (area.getWidth()) + "x" + juce::String (area.getHeight()) + "+"
                      + juce::String (area.getX()) + "+" + juce::String (area.getY());

    if (! grab.start (juce::StringArray { "/usr/bin/import", "-window", "root", "-crop", crop, file.getFullPathName() })
        || ! grab.waitForProcessToFinish (20000))
        return {};

    auto image = juce::ImageFileFormat::loadFrom (file);
    file.deleteFile();
    return image;
}

// Pixels of an area of the editor lit in a colour.
int litPixels (juce::Component& editor, juce::Rectangle<int> area, juce::Colour colour)
{
    const auto image = screenArea (area + editor.getScreenPosition());
    int lit = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            lit += std::abs (c.getRed() - colour.getRed()) + std::abs (c.getGreen() - colour.getGreen())
                       + std::abs (c.getBlue() - colour.getBlue()) < 24;
        }

    return lit;
}

// Pixels of the GAIN MATCH button lit in its "on" colour.
int litGainMatchPixels (juce::Component& editor)
{
    return litPixels (editor, { 648, 188, 72, 16 }, juce::Colour (0xff38c898));
}

// The BYPASS switch beside the A/B bar, and its pixels lit in its "on" colour.
const juce::Rectangle<int> bypassSwitch { 453, 60, 52, 16 };

int litBypassPixels (juce::Component& editor)
{
    return litPixels (editor, bypassSwitch, juce::Colour (0xffcc5670));
}

// A click of the real pointer, which the X server sends to the plug-in's own window: the
// pointer moves there first, and each step has the messages run after it, as a user's hand
// gives the plug-in time to see the pointer arrive before the press and the release.
bool xdotool (const juce::StringArray& arguments)
{
    juce::ChildProcess tool;
    juce::StringArray command { "xdotool" };
    command.addArray (arguments);
    const auto done = tool.start (command) && tool.waitForProcessToFinish (20000) && tool.getExitCode() == 0;
    runMessagesFor (200);
    return done;
}

bool moveThePointerTo (juce::Point<int> point)
{
    return xdotool ({ "mousemove", "--sync", juce::String (point.x), juce::String (point.y) });
}

// The pointer leaves afterwards: over the switch, its colour is the hover's.
bool clickOnScreen (juce::Point<int> point, juce::Point<int> away)
{
    return moveThePointerTo (point) && xdotool ({ "mousedown", "1" }) && xdotool ({ "mouseup", "1" }) && moveThePointerTo (away);
}

// Past the fade a change of the bypass takes, the input delayed by the reported latency.
float worstAgainstTheDelayedInput (const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& input, int latency, int from)
{
    float worst = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = from; i < input.getNumSamples(); ++i)
            worst = juce::jmax (worst, std::abs (output.getSample (c, i) - (i >= latency ? input.getSample (c, i - latency) : 0.0f)));
    return worst;
}
}

// The host opens the editor in a window, the plug-in fills it, and closing it leaves the
// plug-in working and able to open its editor again.
TEST_P (HostEditor, OpensInAWindowAndClosesCleanly)
{
    plugin->prepareToPlay (48000.0, 512);

    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round == 0 ? "first opening" : "second opening");
        EditorWindow window (*plugin.instance);
        ASSERT_NE (window.editor, nullptr);
        EXPECT_TRUE (runMessagesUntil ([&] { return window.isOpen() && window.editor->getWidth() > 0 && window.editor->getHeight() > 0; }));
        runMessagesFor (200);

        EXPECT_EQ (plugin->getActiveEditor(), window.editor.get());
        window.editor.reset();
        runMessagesFor (100);
        EXPECT_EQ (plugin->getActiveEditor(), nullptr);

        processSilence (*plugin.instance, 512);
    }

    plugin->releaseResources();
}

TEST_P (HostEditor, OpensAtTheDesignedSize)
{
    EditorWindow window (*plugin.instance);
    ASSERT_NE (window.editor, nullptr);
    EXPECT_TRUE (runMessagesUntil ([&] { return window.isOpen() && window.editor->getWidth() == 735 && window.editor->getHeight() == 504; }))
        << "the host's editor is " << window.editor->getWidth() << " x " << window.editor->getHeight();
}

// The host's window takes the size the user chose last, and a reopened session's own size.
TEST_P (HostEditor, WindowFollowsTheChosenSize)
{
    rememberEditorZoom (1.5f);
    EXPECT_TRUE (opensAtSize (*plugin.instance, 1103, 756));

    auto session = processorStateXmlOf (kind(), *plugin.instance);
    ASSERT_NE (session, nullptr);
    session->setAttribute ("editorZoom", 1.25);
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*session, block);
    restoreProcessorState (kind(), *plugin.instance, block);
    runMessagesFor (100);

    EXPECT_TRUE (opensAtSize (*plugin.instance, 919, 630));
}

// A host restores a session while the editor is open: GAIN MATCH shows the restored switch.
TEST_P (HostEditor, GainMatchFollowsAStateRestoredUnderTheOpenEditor)
{
    const auto session = renderReference (hostTestSignal (2, 512, 48000.0), 48000.0, { "Mix Glue", {}, true });
    ASSERT_TRUE (session.error.isEmpty()) << session.error;

    plugin->prepareToPlay (48000.0, 512);
    EditorWindow window (*plugin.instance);
    ASSERT_NE (window.editor, nullptr);
    ASSERT_TRUE (runMessagesUntil ([&] { return window.isOpen(); }));
    runMessagesFor (500);
    EXPECT_EQ (litGainMatchPixels (*window.editor), 0) << "off as the plug-in opened";

    restoreProcessorState (kind(), *plugin.instance, session.state);
    processSilence (*plugin.instance, 512);

    EXPECT_TRUE (runMessagesUntil ([&] { return litGainMatchPixels (*window.editor) > 200; }))
        << litGainMatchPixels (*window.editor) << " lit pixels";
}

// The editor's BYPASS and the host's bypass are one state in VST3. An LV2 host's bypass (its
// enable port) lights the switch too, but a plug-in cannot move a host's port: there the switch
// is the plug-in's own, and bypasses the output just the same.
TEST_P (HostEditor, TheBypassSwitchShowsTheHostsBypassAndBypassesTheOutput)
{
    if (! juce::File ("/usr/bin/xdotool").existsAsFile())
        GTEST_SKIP() << "needs xdotool";

    auto* hostBypass = plugin->getBypassParameter();
    ASSERT_NE (hostBypass, nullptr);
    if (kind() == PluginKind::vst3)
    {
        EXPECT_EQ (dynamic_cast<juce::HostedAudioProcessorParameter&> (*hostBypass).getParameterID(), juce::String (0x62797073u))
            << "the bypass keeps the number hosts knew it by";
    }

    plugin->prepareToPlay (48000.0, 512);
    EditorWindow window (*plugin.instance);
    ASSERT_NE (window.editor, nullptr);
    ASSERT_TRUE (runMessagesUntil ([&] { return window.isOpen(); }));
    runMessagesFor (500);
    EXPECT_EQ (litBypassPixels (*window.editor), 0) << "playing as the plug-in opened";

    hostBypass->setValueNotifyingHost (1.0f);
    processSilence (*plugin.instance, 512);
    EXPECT_TRUE (runMessagesUntil ([&] { processSilence (*plugin.instance, 512); return litBypassPixels (*window.editor) > 200; }))
        << "the host's bypass shows in the switch: " << litBypassPixels (*window.editor) << " lit pixels";

    hostBypass->setValueNotifyingHost (0.0f);
    EXPECT_TRUE (runMessagesUntil ([&] { processSilence (*plugin.instance, 512); return litBypassPixels (*window.editor) == 0; }));

    ASSERT_TRUE (clickOnScreen (window.editor->getScreenPosition() + bypassSwitch.getCentre(), window.editor->getScreenBounds().getBottomRight() + juce::Point<int> (40, 40)));
    EXPECT_TRUE (runMessagesUntil ([&] { return litBypassPixels (*window.editor) > 200; })) << "the click lit the switch";

    if (kind() == PluginKind::vst3)
        EXPECT_TRUE (runMessagesUntil ([&] { return hostBypass->getValue() >= 0.5f; })) << "the host's bypass follows the switch";
    else
        EXPECT_LT (hostBypass->getValue(), 0.5f) << "an LV2 host's enable port stays the host's";

    // A VST3 host hands the processor the value its controller reported once processing starts,
    // so a new render may fade into the bypass over its first 10 ms.
    const auto input = hostTestSignal (2, 12000, 48000.0);
    const auto output = renderThroughHost (*plugin.instance, input, 48000.0, 512);
    EXPECT_EQ (worstAgainstTheDelayedInput (output, input, plugin->getLatencySamples(), 1024), 0.0f)
        << "bypassed by the switch as by the host";
}

NORVANE_FOR_EACH_FORMAT (HostEditor);
