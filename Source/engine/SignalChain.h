#pragma once

#include "dsp/CohesionEngine.h"
#include "dsp/DcBlocker.h"
#include "dsp/SpectralTilt.h"
#include "dsp/StereoFocus.h"
#include "dsp/TransientSoftener.h"
#include "dsp/WarmthCompressor.h"
#include "BypassFade.h"
#include "DeltaPath.h"
#include "DryPath.h"
#include "GainMatching.h"
#include "HalfBandOversampler.h"
#include "LatencyHold.h"
#include "Metering.h"
#include "OnePoleSmoother.h"
#include "SwitchFade.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <memory>

// The settings the chain processes a block with, in the parameters' own units.
struct ChainControls
{
    float inputGain = 0.0f;
    float outputGain = 0.0f;
    float mix = 100.0f;
    float warmth = 0.0f;
    float character = 0.0f;
    float transientSoftness = 0.0f;
    float attackSmooth = 0.0f;
    float spectralTilt = 0.0f;
    float presence = 0.0f;
    float cohesion = 0.0f;
    float stereoFocus = 0.0f;
    int oversampling = 0; // 0 Off, 1 2x, 2 4x
    bool gainMatch = false;
    int renderOversampling = 0; // 0 same as playback, 1 2x, 2 4x
    bool offline = false;       // the host renders offline, not in real time
    bool delta = false; // the output plays what the processed path adds
    bool cleanSaturation = true; // the warmth stage's clean saturation, or the classic one
};

// The mode a block is processed in: the playback choice, or while the host renders offline the
// higher of it and the render choice.
int processingMode (const ChainControls& controls) noexcept;

// The mode whose latency the host is told, offline or not: the higher of the two choices.
int reportedMode (const ChainControls& controls) noexcept;

// The whole signal path: input gain, the dry path, the five stages at the host rate or
// oversampled, the mix, gain matching, the DC blocker, output gain, the delta, the host's bypass
// and the meters. Everything any oversampling mode needs is made at preparation, so that the audio
// thread switches modes without allocating.
struct SignalChain
{
    OnePoleSmoother inputGainSmoother;
    OnePoleSmoother outputGainSmoother;
    OnePoleSmoother mixSmoother;
    OnePoleSmoother warmthSmoother;

    WarmthCompressor warmthCompressor;
    TransientSoftener transientSoftener;
    SpectralTilt spectralTiltStage;
    CohesionEngine cohesionEngine;
    StereoFocus stereoFocusStage;

    std::unique_ptr<HalfBandOversampler> oversampler2x;
    std::unique_ptr<HalfBandOversampler> oversampler4x;

    GainMatching gainMatching;
    DcBlocker dcBlocker;
    DryPath dryPath;
    DeltaPath deltaPath;
    BypassFade bypassFade;
    SwitchFade saturationSwitch;
    LatencyHold latencyHold;
    LevelMeter inputMeter;
    LevelMeter outputMeter;
    MeterValues meterValues;

    double preparedSampleRate = 44100.0;
    int preparedBlockSize = 512;

    // The half-band filters the clean saturation runs between, and their latency up and down in
    // samples of the doubled rate.
    HalfBandStage saturationFilters;
    float saturationFiltersLatency = 0.0f;

    // The mode and saturation the stages, latency and dry delay are prepared for, the mode whose
    // latency the host is told, and each mode's latency with the classic [0] and the clean [1]
    // saturation, which a host's restore reads on its own thread.
    int preparedMode = 0;
    bool preparedClean = false;
    int reportedLatencyMode = 0;
    int playbackMode = 0;
    std::array<std::array<std::atomic<int>, 3>, 2> modeLatency {};

    // Whether no block has run since preparation.
    bool awaitingFirstBlock = true;
};

// Makes everything every mode needs, and starts in the controls' mode. A rate or block size
// that is not usable is replaced by the defaults.
void prepare (SignalChain& chain, double sampleRate, int maximumBlockSize, int numChannels, const ChainControls& controls);

// The latency the chain adds in its present modes, in host samples: the reported mode's.
int latencySamples (const SignalChain& chain) noexcept;

// The latency a mode would add at the prepared rate with the given saturation; 0 before
// preparation.
int latencyOfMode (const SignalChain& chain, int mode, bool cleanSaturation) noexcept;

// Processes a block in place: in pieces the chain was prepared for, switching first to the
// controls' modes if they differ; a switch starts the new mode from a cleared state. A state
// restored before the first block after preparation is taken at once rather than faded in from
// the defaults.
// What the host is told, offline or not: the longer of the playback mode's latency and the
// render mode's. The clean saturation adds less at 4x, where it runs at the stages' rate, than at
// 2x, so the render mode's can be the shorter.
int latencyToReport (const SignalChain& chain, int playbackMode, int renderMode, bool cleanSaturation) noexcept;

void process (SignalChain& chain, juce::AudioBuffer<float>& buffer, const ChainControls& controls, bool bypassed,
              bool restoredSinceLastBlock) noexcept;
