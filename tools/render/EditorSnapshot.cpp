#include "EditorSnapshot.h"

#include "DemoSignal.h"
#include "OfflineRender.h"
#include "PngFile.h"

juce::Result writeEditorSnapshot (juce::AudioProcessor& processor, const juce::File& png)
{
    if (auto result = checkPngName (png); result.failed())
        return result;

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    if (editor == nullptr)
        return juce::Result::fail ("the processor has no editor");

    // At the size of the window a host would give the editor, painted through its zoom.
    editor->setVisible (true);
    const auto window = editor->getBoundsInParent();
    juce::Image image (juce::Image::ARGB, window.getWidth(), window.getHeight(), true);
    {
        juce::Graphics g (image);
        g.addTransform (editor->getTransform());
        editor->paintEntireComponent (g, true);
    }
    processor.editorBeingDeleted (editor.get());
    editor.reset();

    return writePng (image, png);
}

void playDemoPhraseForMeters (juce::AudioProcessor& processor)
{
    constexpr double seconds = 2.0;
    const OfflineRenderSettings settings;
    renderOffline (processor, makeDemoSignal (settings.sampleRate, seconds), settings);
}
