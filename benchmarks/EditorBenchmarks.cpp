#include "editor/EditorParts.h"
#include "editor/PluginEditor.h"
#include "settings/ParameterLayout.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
// The editor painted into an image the size of its window, as the host's repaint of an
// uncovered window does, at a zoom in percent.
struct PaintedEditor
{
    NorvaneProcessor processor;
    NorvaneEditor editor { processor };
    juce::Image canvas;

    explicit PaintedEditor (int zoomPercent = 100)
    {
        editor.chooseZoom ((float) zoomPercent / 100.0f);
        const auto window = editor.getBoundsInParent();
        canvas = juce::Image (juce::Image::ARGB, window.getWidth(), window.getHeight(), true);
        editor.setVisible (true);
    }

    ~PaintedEditor() { processor.editorBeingDeleted (&editor); }

    void paint()
    {
        juce::Graphics g (canvas);
        g.addTransform (editor.getTransform());
        editor.paintEntireComponent (g, false);
    }
};

void EditorFullRepaint (benchmark::State& state)
{
    PaintedEditor painted ((int) state.range (0));

    for (auto _ : state)
        painted.paint();
}

// A drag moves one knob a step per mouse event, and every value change repaints the editor.
void EditorKnobDragRepaint (benchmark::State& state)
{
    PaintedEditor painted;
    auto& knob = *EditorParts::find<juce::Slider> (painted.editor, ParameterLayout::IDs::warmth);
    double value = 0.0;

    for (auto _ : state)
    {
        value = value >= 100.0 ? 0.0 : value + 0.5;
        knob.setValue (value, juce::sendNotificationSync);
        painted.paint();
    }
}
}

BENCHMARK (EditorFullRepaint)->Arg (100)->Arg (200)->Unit (benchmark::kMicrosecond);
BENCHMARK (EditorKnobDragRepaint)->Unit (benchmark::kMicrosecond);
