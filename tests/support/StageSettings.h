#pragma once

#include "processor/PluginProcessor.h"
#include "presets/PresetFolder.h"

// Standard settings of the eight controls of the five tone stages, held as presets are.
namespace TestSupport
{
namespace StandardStages
{
    // Every stage far from neutral, so that each one shapes the sound and runs its state.
    constexpr FactoryPreset strong { "Every stage strong", 60.0f, 30.0f, 40.0f, 20.0f, -25.0f, 3.0f, 50.0f, 35.0f };

    // The "Default" preset with tilt, presence and stereo focus moved away from 0, so that all
    // five stages do real work at settings a user would choose: what the benchmarks measure.
    constexpr FactoryPreset moderate { "Default with every stage at work", 35.0f, 0.0f, 30.0f, 25.0f, -10.0f, 2.0f, 25.0f, 10.0f };
}

// Sets the eight stage controls and leaves every other parameter as it is.
void engageEveryStage (NorvaneProcessor& processor, const FactoryPreset& settings);
}
