#include "PluginEditor.h"
#include "PluginProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
// The editor painted into an image the size of its window, as the host's repaint of an
// uncovered window does.
struct PaintedEditor
{
    NorvaneProcessor processor;
    NorvaneEditor editor { processor };
    juce::Image canvas { juce::Image::ARGB, 735, 504, true };

    PaintedEditor() { editor.setVisible (true); }
    ~PaintedEditor() { processor.editorBeingDeleted (&editor); }

    void paint()
    {
        juce::Graphics g (canvas);
        editor.paintEntireComponent (g, false);
    }
};

void EditorFullRepaint (benchmark::State& state)
{
    PaintedEditor painted;

    for (auto _ : state)
        painted.paint();
}

// A drag moves one knob a step per mouse event, and every value change repaints the editor.
void EditorKnobDragRepaint (benchmark::State& state)
{
    PaintedEditor painted;
    auto& knob = painted.editor.warmthSlider;
    double value = 0.0;

    for (auto _ : state)
    {
        value = value >= 100.0 ? 0.0 : value + 0.5;
        knob.setValue (value, juce::sendNotificationSync);
        painted.paint();
    }
}
}

BENCHMARK (EditorFullRepaint)->Unit (benchmark::kMicrosecond);
BENCHMARK (EditorKnobDragRepaint)->Unit (benchmark::kMicrosecond);
