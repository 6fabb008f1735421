#pragma once

#include "engine/Metering.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The top row's meters: input and output level per channel (RMS bar, falling peak, held peak
// and a clip mark that a click clears), the warmth compressor's and the cohesion engine's gain
// reduction (the cohesion engine's largest band reduction), and the gain matching's correction
// while gain matching is on. Reads the processor's published values on a timer and draws in a
// 450 x 110 design space stretched over its bounds.
class StageMeters : public juce::Component,
                    private juce::Timer
{
public:
    explicit StageMeters (const MeterValues& values);

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

    // Takes the published values now; repaints if they changed.
    void refresh();

    static constexpr float designWidth = 450.0f;
    static constexpr float designHeight = 110.0f;

private:
    void timerCallback() override;
    juce::AffineTransform designToLocal() const;

    const MeterValues& values;
    MeterSnapshot shown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StageMeters)
};
