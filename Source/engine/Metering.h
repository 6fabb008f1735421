#pragma once

#include <array>
#include <atomic>

struct WarmthCompressor;
struct CohesionEngine;
struct GainMatching;

// What one level meter shows, as linear amplitudes. The audio thread writes these once per
// block; the editor reads them whenever it likes.
struct LevelReadings
{
    std::array<std::atomic<float>, 2> peak {};     // falls smoothly after each rise
    std::array<std::atomic<float>, 2> heldPeak {}; // the highest peak, held for a while
    std::array<std::atomic<float>, 2> rms {};
    std::atomic<int> numChannels { 0 };

    // Set by the audio thread at full scale; cleared only by the reader who has seen it.
    mutable std::atomic<bool> clipped { false };
};

// Everything the meters show, published without locks.
struct MeterValues
{
    LevelReadings input;
    LevelReadings output;
    std::atomic<float> warmthGain { 1.0f };       // the warmth compressor's gain as heard through its blend, linear
    std::atomic<float> cohesionGain { 1.0f };     // the cohesion engine's lowest band gain, linear
    std::atomic<float> gainMatchingGain { 1.0f }; // the gain matching's correction, linear
    std::atomic<bool> gainMatchingOn { false };
};

// One reading of the published values, as the editor takes it on each tick of its timer.
struct MeterSnapshot
{
    struct Levels
    {
        std::array<float, 2> peak {};
        std::array<float, 2> heldPeak {};
        std::array<float, 2> rms {};
        int numChannels = 0;
        bool clipped = false;
    };

    Levels input;
    Levels output;
    float warmthGain = 1.0f;
    float cohesionGain = 1.0f;
    float gainMatchingGain = 1.0f;
    bool gainMatchingOn = false;
};

bool operator== (const MeterSnapshot::Levels& a, const MeterSnapshot::Levels& b) noexcept;
bool operator== (const MeterSnapshot& a, const MeterSnapshot& b) noexcept;

MeterSnapshot readMeters (const MeterValues& values) noexcept;

// Clears a meter's clip mark once the user has seen it.
void acknowledgeClip (const LevelReadings& readings) noexcept;

// The audio thread's side of one level meter: peak with hold and release, and RMS, per channel.
struct LevelMeter
{
    std::array<float, 2> peak {};
    std::array<float, 2> heldPeak {};
    std::array<float, 2> meanSquare {};
    std::array<int, 2> holdSamplesLeft {};
    int holdSamples = 0;
    float releasePerSample = 0.0f;    // natural log of the per-sample peak release factor
    float rmsSmoothingPerSample = 0.0f; // natural log of the per-sample RMS averaging factor
};

// Sets the ballistics for a sample rate and empties the meter.
void prepare (LevelMeter& meter, double sampleRate) noexcept;

// Measures one block and publishes the meter's new readings.
void measureBlock (LevelMeter& meter, LevelReadings& readings, const float* const* channels, int numChannels,
                   int numSamples) noexcept;

// Publishes what no audio reads: empty levels and no gain change. A clip mark stays until seen.
void publishSilence (MeterValues& values) noexcept;

// Publishes the gain state the stages and the gain matching end the block with.
void publishStageGains (MeterValues& values, const WarmthCompressor& warmth, const CohesionEngine& cohesion,
                        const GainMatching& matching, bool gainMatchingOn) noexcept;
