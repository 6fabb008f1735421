#include "BenchmarkSetup.h"

#include "engine/HalfBandOversampler.h"

#include <benchmark/benchmark.h>

// Each stage alone at 48 kHz on stereo material in blocks of 512, with the per-block control
// update the chain does before every call. per_sample is the CPU time per stereo sample frame.
namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

const juce::AudioBuffer<float>& material()
{
    static const auto buffer = BenchmarkSetup::programMaterial (rate);
    return buffer;
}

void countFrames (benchmark::State& state)
{
    state.counters["per_sample"] = benchmark::Counter (blockSize, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

template <typename Process>
void runBlocks (benchmark::State& state, Process&& process)
{
    BenchmarkSetup::BlockFeeder feeder (material(), blockSize);
    // The chain runs its stages with denormals flushed to zero; so do the stages here.
    juce::ScopedNoDenormals noDenormals;

    for (auto _ : state)
    {
        auto& block = feeder.next();
        process (block.getWritePointer (0), block.getWritePointer (1));
        benchmark::ClobberMemory();
    }

    countFrames (state);
}

void TransientSoftenerStage (benchmark::State& state)
{
    TransientSoftener stage;
    prepare (stage, rate);
    runBlocks (state, [&] (float* left, float* right)
    {
        updateControls (stage, BenchmarkSetup::settings.transientSoftness, BenchmarkSetup::settings.attackSmooth);
        stage.process (left, right, blockSize);
    });
}

void WarmthCompressorStage (benchmark::State& state)
{
    WarmthCompressor stage;
    prepare (stage, rate);
    runBlocks (state, [&] (float* left, float* right)
    {
        updateControls (stage, BenchmarkSetup::settings.warmth, BenchmarkSetup::settings.character);
        stage.process (left, right, blockSize);
    });
}

// The clean saturation alone, its bend at the stage's rate (1) or at twice it (2).
void CleanSaturationCurve (benchmark::State& state)
{
    CleanSaturation saturation;
    HalfBandStage filters;
    const auto filtersLatency = designHostRateStage (filters);
    prepare (saturation, (int) state.range (0), filters, filtersLatency);
    runBlocks (state, [&] (float* left, float* right) { saturate (saturation, left, right, blockSize); });
}

void SpectralTiltStage (benchmark::State& state)
{
    SpectralTilt stage;
    prepare (stage, rate);
    runBlocks (state, [&] (float* left, float* right)
    {
        updateControls (stage, BenchmarkSetup::settings.spectralTilt, BenchmarkSetup::settings.presence);
        stage.processStereo (left, right, blockSize);
    });
}

void CohesionEngineStage (benchmark::State& state)
{
    CohesionEngine stage;
    prepare (stage, rate);
    runBlocks (state, [&] (float* left, float* right)
    {
        updateControls (stage, BenchmarkSetup::settings.cohesion);
        stage.process (left, right, blockSize);
    });
}

void StereoFocusStage (benchmark::State& state)
{
    StereoFocus stage;
    prepare (stage, rate);
    const auto focus = (float) state.range (0);
    runBlocks (state, [&] (float* left, float* right)
    {
        updateControls (stage, focus);
        applyStereoFocus (stage, left, right, blockSize);
    });
}
}

BENCHMARK (TransientSoftenerStage);
BENCHMARK (WarmthCompressorStage);
BENCHMARK (CleanSaturationCurve)->ArgName ("factor")->Arg (1)->Arg (2);
BENCHMARK (SpectralTiltStage);
BENCHMARK (CohesionEngineStage);
// Widening (mid/side only) and narrowing (with the bass fold).
BENCHMARK (StereoFocusStage)->ArgName ("focus")->Arg ((int) BenchmarkSetup::settings.stereoFocus)->Arg (-30);
