#include "BenchmarkSetup.h"
#include "editor/EditorParts.h"
#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"
#include "dsp/CohesionEngine.h"
#include "dsp/WarmthCompressor.h"
#include "engine/GainMatching.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

// What metering adds to each block on the audio thread, editor or not: the input and the
// output measured and the stage gains published. load is CPU seconds per second of audio, to
// set beside ProcessBlock's.
void MeteringPerBlock (benchmark::State& state)
{
    const auto material = BenchmarkSetup::programMaterial (sampleRate);
    LevelMeter input, output;
    prepare (input, sampleRate);
    prepare (output, sampleRate);
    MeterValues values;
    WarmthCompressor warmth;
    CohesionEngine cohesion;
    GainMatching matching;
    int position = 0;

    for (auto _ : state)
    {
        const float* block[] { material.getReadPointer (0, position), material.getReadPointer (1, position) };
        measureBlock (input, values.input, block, 2, blockSize);
        measureBlock (output, values.output, block, 2, blockSize);
        publishStageGains (values, warmth, cohesion, matching, true);
        benchmark::ClobberMemory();
        position = position + 2 * blockSize <= material.getNumSamples() ? position + blockSize : 0;
    }

    state.counters["load"] = benchmark::Counter ((double) blockSize / sampleRate,
                                                 benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One tick of the open editor's meter timer while audio plays: read the published values and
// repaint the meters' area, the editor's own painting underneath included, as a window's repaint
// of that area does (software renderer). load is CPU seconds per second at 30 ticks a second.
void MeterDisplayTick (benchmark::State& state)
{
    constexpr double ticksPerSecond = 30.0;
    NorvaneProcessor processor;
    TestSupport::engageEveryStage (processor, BenchmarkSetup::settings);
    processor.sessionState.setSwitch (&SessionSwitches::gainMatch, (bool) (true));
    processor.prepareToPlay (sampleRate, blockSize);
    const auto material = BenchmarkSetup::programMaterial (sampleRate);
    BenchmarkSetup::BlockFeeder feeder (material, blockSize);
    juce::MidiBuffer midi;

    NorvaneEditor editor { processor };
    editor.setVisible (true);
    auto& meters = *EditorParts::find<StageMeters> (editor);
    juce::Image canvas { juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true };

    for (auto _ : state)
    {
        state.PauseTiming();
        for (int b = 0; b < 3; ++b) // about 1/30 s of audio between ticks
            processor.processBlock (feeder.next(), midi);
        state.ResumeTiming();

        meters.refresh();
        juce::Graphics g (canvas);
        g.reduceClipRegion (meters.getBounds());
        editor.paintEntireComponent (g, false);
    }

    processor.editorBeingDeleted (&editor);
    state.counters["load"] = benchmark::Counter (1.0 / ticksPerSecond,
                                                 benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK (MeteringPerBlock);
BENCHMARK (MeterDisplayTick)->Unit (benchmark::kMicrosecond);
