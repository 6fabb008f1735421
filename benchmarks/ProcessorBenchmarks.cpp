/*
 * Times the processor as a host drives it: processBlock over a grid of oversampling modes, sample
 * rates, block sizes and saturation types, construction with and without preset files on disk, and
 * saving and restoring the state of a fully engaged processor. Every ProcessBlock run at one rate
 * reads the same material, cached by materialAt.
 */
#include "BenchmarkSetup.h"
#include "Processing.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace
{
const juce::AudioBuffer<float>& materialAt (double sampleRate)
{
    // Keyed on the sample rate; a std::map never moves its elements on insertion, so a returned
    // reference stays valid while later rates are added.
    static std::map<double, juce::AudioBuffer<float>> buffers;
    auto found = buffers.find (sampleRate);

    if (found == buffers.end())
        found = buffers.emplace (sampleRate, BenchmarkSetup::programMaterial (sampleRate)).first;

    return found->second;
}

// The whole block chain with every stage engaged, with the clean (1) or the classic (0)
// saturation. load is CPU seconds per second of audio.
void ProcessBlock (benchmark::State& state)
{
    const auto mode = (int) state.range (0);
    const auto sampleRate = (double) state.range (1);
    const auto blockSize = (int) state.range (2);

    NorvaneProcessor processor;
    processor.sessionState.setSwitch (&SessionSwitches::cleanSaturation, (bool) (state.range (3) != 0));
    TestSupport::engageEveryStage (processor, BenchmarkSetup::settings);
    TestSupport::prepareInMode (processor, sampleRate, blockSize, mode);

    BenchmarkSetup::BlockFeeder feeder (materialAt (sampleRate), blockSize);
    juce::MidiBuffer midi;

    for (auto _ : state)
    {
        processor.processBlock (feeder.next(), midi);
        benchmark::ClobberMemory();
    }

    // Seconds of audio per block, inverted as a rate: at 48 kHz a 512-sample block holds 10.67 ms,
    // so 107 µs of CPU per block reports a load of about 0.01.
    state.counters["load"] = benchmark::Counter ((double) blockSize / sampleRate,
                                                 benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void processBlockGrid (benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgNames ({ "oversampling", "rate", "block", "clean" });

    // Three modes, three rates, two block sizes and two saturation types make 36 entries, each
    // shown with the four argument names.
    for (int mode : { 0, 1, 2 })
        for (int rate : { 44100, 48000, 96000 })
            for (int block : { 64, 512 })
                for (int clean : { 1, 0 })
                    benchmark->Args ({ mode, rate, block, clean });
}

// Construction as a host does it on loading a project: with the factory presets already on
// disk, or on first use when all sixteen files are written.
void Construct (benchmark::State& state)
{
    const auto withPresetFiles = state.range (0) != 0;
    const auto directory = presetFolder();

    for (auto _ : state)
    {
        // Deleting the folder outside the timing makes every timed construction find no preset
        // files, as on first use.
        if (! withPresetFiles)
        {
            state.PauseTiming();
            directory.deleteRecursively();
            state.ResumeTiming();
        }

        auto processor = std::make_unique<NorvaneProcessor>();
        benchmark::DoNotOptimize (processor.get());

        // Destruction is paused out as well, so only construction is timed.
        state.PauseTiming();
        processor.reset();
        state.ResumeTiming();
    }
}

void SaveState (benchmark::State& state)
{
    NorvaneProcessor processor;
    TestSupport::engageEveryStage (processor, BenchmarkSetup::settings);
    chooseOversampling (processor, 1);

    for (auto _ : state)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        benchmark::DoNotOptimize (block.getData());
    }
}

void RestoreState (benchmark::State& state)
{
    NorvaneProcessor source;
    TestSupport::engageEveryStage (source, BenchmarkSetup::settings);
    chooseOversampling (source, 1);
    juce::MemoryBlock saved;
    source.getStateInformation (saved);

    NorvaneProcessor processor;

    // One processor takes the same saved block every iteration, so after the first pass the timing
    // covers restoring over a state it already holds.
    for (auto _ : state)
        processor.setStateInformation (saved.getData(), (int) saved.getSize());
}
}

BENCHMARK (ProcessBlock)->Apply (processBlockGrid);
BENCHMARK (Construct)->ArgName ("presetFiles")->Arg (1)->Arg (0)->Unit (benchmark::kMicrosecond);
BENCHMARK (SaveState)->Unit (benchmark::kMicrosecond);
BENCHMARK (RestoreState)->Unit (benchmark::kMicrosecond);
