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

// Pixels of the GAIN MATCH button lit in its "on" colour.
int litGainMatchPixels (juce::Component& editor)
{
    const auto image = screenArea ({ editor.getScreenX() + 648, editor.getScreenY() + 188, 72, 16 });
    const juce::Colour mint { 0xff38c898 };
    int lit = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            lit += std::abs (c.getRed() - mint.getRed()) + std::abs (c.getGreen() - mint.getGreen())
                       + std::abs (c.getBlue() - mint.getBlue()) < 24;
        }

    return lit;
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

NORVANE_FOR_EACH_FORMAT (HostEditor);
