/*
 * Both benchmarks go through runBlocks, which loops one shared program material through a
 * BlockFeeder with denormals flushed, hands each block to a lambda that upsamples and then
 * downsamples it, and reports per_sample. The argument is the number of half-band stages; for the
 * framework's oversampler 1 and 2 mean 2x and 4x.
 */
#include "BenchmarkSetup.h"
#include "engine/HalfBandOversampler.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

// The resampling alone, up and down, on stereo blocks of 512 at 48 kHz, with nothing done at the
// oversampled rate; beside it the framework's oversampler that gives the same samples.
namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

template <typename Resample>
void runBlocks (benchmark::State& state, Resample&& resample)
{
    // Static, so the four seconds of material are built once and shared by both benchmarks and all
    // their arguments.
    static const auto material = BenchmarkSetup::programMaterial (rate);
    BenchmarkSetup::BlockFeeder feeder (material, blockSize);
    juce::ScopedNoDenormals noDenormals;

    for (auto _ : state)
    {
        resample (feeder.next());
        benchmark::ClobberMemory();
    }

    // Inverting an iteration-invariant rate of 512 gives seconds per sample frame: a block that
    // takes 5.12 µs reports 10 ns.
    state.counters["per_sample"] = benchmark::Counter (blockSize, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void HalfBandResampling (benchmark::State& state)
{
    HalfBandOversampler oversampler;
    prepare (oversampler, 2, (int) state.range (0), blockSize);

    runBlocks (state, [&] (juce::AudioBuffer<float>& block)
    {
        auto* const* channels = block.getArrayOfWritePointers();
        // DoNotOptimize on what upsample returns keeps the upsampling from being discarded as
        // unused, since nothing is done at the higher rate.
        benchmark::DoNotOptimize (upsample (oversampler, channels, 2, blockSize));
        downsample (oversampler, channels, 2, blockSize);
    });
}

void FrameworkResampling (benchmark::State& state)
{
    // Two channels and the stage count as the factor; the trailing true and false select maximum
    // quality and no integer-latency compensation.
    juce::dsp::Oversampling<float> oversampler (2, (size_t) state.range (0), juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, true, false);
    oversampler.initProcessing (blockSize);

    runBlocks (state, [&] (juce::AudioBuffer<float>& block)
    {
        juce::dsp::AudioBlock<float> samples (block);
        benchmark::DoNotOptimize (oversampler.processSamplesUp (samples));
        oversampler.processSamplesDown (samples);
    });
}
}

BENCHMARK (HalfBandResampling)->ArgName ("stages")->Arg (1)->Arg (2);
BENCHMARK (FrameworkResampling)->ArgName ("stages")->Arg (1)->Arg (2);
