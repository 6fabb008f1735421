#pragma once

#include "processor/PluginProcessor.h"

// The tests' view of the engine's inside, for the few checks the audio output cannot show.
struct ProcessorProbe
{
    explicit ProcessorProbe (NorvaneProcessor& processorToProbe) : engine (processorToProbe.engine) {}

    OnePoleSmoother& inputGainSmoother() { return engine.inputGainSmoother; }
    OnePoleSmoother& outputGainSmoother() { return engine.outputGainSmoother; }
    OnePoleSmoother& mixSmoother() { return engine.mixSmoother; }
    OnePoleSmoother& warmthSmoother() { return engine.warmthSmoother; }

    TransientSoftener& transientSoftener() { return engine.transientSoftener; }
    WarmthCompressor& warmthCompressor() { return engine.warmthCompressor; }
    CohesionEngine& cohesionEngine() { return engine.cohesionEngine; }
    StereoFocus& stereoFocusStage() { return engine.stereoFocusStage; }

    HalfBandOversampler* oversampler2x() { return engine.oversampler2x.get(); }
    HalfBandOversampler* oversampler4x() { return engine.oversampler4x.get(); }

    DryPath& dryPath() { return engine.dryPath; }
    // How long the clean saturation holds the signal, in samples of the stages' rate.
    int cleanSaturationDelay() const { return engine.warmthCompressor.inputDelay.length; }
    GainMatching& gainMatching() { return engine.gainMatching; }
    DcBlocker& dcBlocker() { return engine.dcBlocker; }

    // The oversampling mode the engine is prepared for and processes with.
    int runningMode() const { return engine.preparedMode; }
    double preparedSampleRate() const { return engine.preparedSampleRate; }
    int preparedBlockSize() const { return engine.preparedBlockSize; }

    SignalChain& engine;
};
