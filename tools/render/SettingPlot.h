#pragma once

#include "SettingMeasurements.h"

#include <juce_graphics/juce_graphics.h>

struct PlotSize
{
    int width = 480, height = 900;
};

// "WxH", each side from 240 to 4096 pixels.
juce::Result parsePlotSize (const juce::String& text, PlotSize& size);

// The three measurements as panels in the editor's colours and typefaces, stacked in a tall
// picture and side by side in a wide one, with the settings printed in the top corner.
juce::Image paintSettingPlot (const SettingMeasurements& measurements, PlotSize size);
