#include "HostedPlugin.h"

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

    HostedPlugin plugin;
};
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

NORVANE_FOR_EACH_FORMAT (HostEditor);
