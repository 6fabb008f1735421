#include "EditorSnapshot.h"

juce::Result writeEditorSnapshot (juce::AudioProcessor& processor, const juce::File& png)
{
    if (! png.hasFileExtension ("png"))
        return juce::Result::fail ("the snapshot is written as PNG: use a .png name, not " + png.getFileName());

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    if (editor == nullptr)
        return juce::Result::fail ("the processor has no editor");

    editor->setVisible (true);
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
    processor.editorBeingDeleted (editor.get());
    editor.reset();

    // Written to a temporary file first, which replaces the target only once it is complete.
    juce::TemporaryFile temporary (png);
    {
        auto stream = temporary.getFile().createOutputStream();
        if (stream == nullptr)
            return juce::Result::fail ("cannot write to " + png.getParentDirectory().getFullPathName());

        juce::PNGImageFormat format;
        const auto written = format.writeImageToStream (image, *stream);
        stream->flush();
        if (! written || stream->getStatus().failed())
            return juce::Result::fail ("writing " + png.getFileName() + " failed");
    }

    if (! temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("cannot replace " + png.getFullPathName());

    return juce::Result::ok();
}
