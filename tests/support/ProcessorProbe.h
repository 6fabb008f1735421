#pragma once

#include "plugin/PluginProcessor.h"

// The one door the tests have into the engine, for the few checks the audio output cannot
// show: the processor names this probe its friend.
struct ProcessorProbe
{
    explicit ProcessorProbe (NorvaneProcessor& processorToProbe) : processor (processorToProbe) {}

    OnePoleSmoother& inputGainSmoother() { return processor.inputGainSmoother; }
    OnePoleSmoother& outputGainSmoother() { return processor.outputGainSmoother; }
    OnePoleSmoother& mixSmoother() { return processor.mixSmoother; }
    OnePoleSmoother& warmthSmoother() { return processor.warmthSmoother; }

    TransientSoftener& transientSoftener() { return processor.transientSoftener; }
    WarmthCompressor& warmthCompressor() { return processor.warmthCompressor; }
    CohesionEngine& cohesionEngine() { return processor.cohesionEngine; }
    StereoFocus& stereoFocusStage() { return processor.stereoFocusStage; }

    HalfBandOversampler* oversampler2x() { return processor.oversampler2x.get(); }
    HalfBandOversampler* oversampler4x() { return processor.oversampler4x.get(); }

    DryPath& dryPath() { return processor.dryPath; }
    GainMatching& gainMatching() { return processor.gainMatching; }
    DcBlocker& dcBlocker() { return processor.dcBlocker; }

    double preparedSampleRate() const { return processor.preparedSampleRate; }
    int preparedBlockSize() const { return processor.preparedBlockSize; }

    NorvaneProcessor& processor;
};
