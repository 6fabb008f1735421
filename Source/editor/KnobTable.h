#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

// Where a knob sits: the top row, or one of the sections, in the order of their panels.
enum class KnobGroup
{
    topRow,
    character,
    transient,
    spectral,
    cohesion
};

// A knob's width and height in pixels.
enum class KnobSize
{
    topRow = 62,
    large = 84,
    small = 48
};

// Everything the editor knows of one knob.
struct KnobDescription
{
    const juce::String& parameterId;
    KnobGroup group;
    KnobSize size;
    const char* label;
    juce::Colour colour;
    bool bipolar;
    const char* tooltip;
};

inline constexpr size_t knobCount = 11;
inline constexpr size_t sectionCount = 4;

// One description per knob: the top row left to right, then each section top to bottom.
const std::array<KnobDescription, knobCount>& knobTable();

// The section panel a knob of a section lies in, counting from the left.
size_t sectionIndex (KnobGroup);
