/*
 * Paints a processor's editor offscreen into an image and writes it as a PNG file. When a
 * parameter ID is given, the matching knob is held pressed with a synthetic mouse event while
 * painting and released afterwards. The processor is told before its editor is deleted, on both
 * the error path and the normal path. playDemoPhraseForMeters runs the demo signal through the
 * processor beforehand and leaves it prepared, so level displays have something to show.
 */
#include "EditorSnapshot.h"

#include "DemoSignal.h"
#include "OfflineRender.h"
#include "PngFile.h"
#include "editor/EditorParts.h"

namespace
{
juce::Slider* knobOf (juce::AudioProcessorEditor& editor, const juce::String& parameterId)
{
    // The caller treats a null result as "no knob for this ID".
    return EditorParts::find<juce::Slider> (editor, parameterId);
}

// A press without a move, as the pointer resting on the knob's centre with the button down.
void press (juce::Slider& knob, bool down)
{
    const auto centre = knob.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    // The knob is both the event and originating component, and the click count is 1.
    const juce::MouseEvent event (juce::Desktop::getInstance().getMainMouseSource(), centre,
                                  down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys(),
                                  juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                  juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                                  juce::MouseInputSource::defaultTiltY, &knob, &knob, now, centre, now, 1, false);
    if (down)
        knob.mouseDown (event);
    else
        knob.mouseUp (event);
}
} // namespace

juce::Result writeEditorSnapshot (juce::AudioProcessor& processor, const juce::File& png, const juce::String& readoutParameterId)
{
    // The PNG name is checked before any editor exists, so a bad name costs nothing.
    if (auto result = checkPngName (png); result.failed())
        return result;

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    if (editor == nullptr)
        return juce::Result::fail ("the processor has no editor");

    // At the size of the window a host would give the editor, painted through its zoom.
    editor->setVisible (true);
    auto* knob = readoutParameterId.isNotEmpty() ? knobOf (*editor, readoutParameterId) : nullptr;
    if (readoutParameterId.isNotEmpty() && knob == nullptr)
    {
        // The processor is told before the editor is destroyed, on this path as well as the normal
        // one.
        processor.editorBeingDeleted (editor.get());
        return juce::Result::fail ("--readout takes the ID of a knob's parameter (see --list-parameters), not \"" + readoutParameterId + "\"");
    }

    if (knob != nullptr)
        press (*knob, true);

    // Bounds in the parent include the editor's transform, so the image has the scaled size.
    const auto window = editor->getBoundsInParent();
    juce::Image image (juce::Image::ARGB, window.getWidth(), window.getHeight(), true);
    {
        juce::Graphics g (image);
        g.addTransform (editor->getTransform());
        editor->paintEntireComponent (g, true);
    }

    // Released before deletion, so the knob ends the same way it began.
    if (knob != nullptr)
        press (*knob, false);
    processor.editorBeingDeleted (editor.get());
    editor.reset();

    return writePng (image, png);
}

// The processor stays prepared, as in a host that is playing: released, it would show silence.
void playDemoPhraseForMeters (juce::AudioProcessor& processor)
{
    constexpr double seconds = 2.0;
    OfflineRenderSettings settings;
    settings.releaseWhenDone = false;
    // Runs at the default sample rate in OfflineRenderSettings.
    renderOffline (processor, makeDemoSignal (settings.sampleRate, seconds), settings);
}
