/*
 * Lists the eleven knobs in one fixed order, each with its parameter, group, size, label, colour
 * and tooltip, and maps a section group to its panel's index. The order carries meaning: KnobPanel
 * keeps its knobs at the same positions, lays the top row's first entry out alone at the left, and
 * stacks each section's knobs top to bottom as they come here.
 */
#include "KnobTable.h"

#include "settings/ParameterLayout.h"
#include "QuorinAudio/Colors.h"

const std::array<KnobDescription, knobCount>& knobTable()
{
    namespace IDs = ParameterLayout::IDs;
    namespace Colors = QuorinAudio::Colors;
    using Group = KnobGroup;
    using Size = KnobSize;

    // Built once, on the first call; KnobPanel finds a knob's position by subtracting data() from
    // a row's address, so callers must keep references to these rows, never copies.
    static const std::array<KnobDescription, knobCount> table { {
        { IDs::inputGain, Group::topRow, Size::topRow, "In", Colors::teal, true,
          "Input gain - adjust the level going into the processing chain" },
        { IDs::outputGain, Group::topRow, Size::topRow, "Out", Colors::teal, true,
          "Output gain - adjust the final output level" },
        { IDs::mix, Group::topRow, Size::topRow, "Dry / Wet", Colors::teal, false,
          "Dry/Wet mix - blend between unprocessed and processed signal" },
        { IDs::warmth, Group::character, Size::large, "Warmth", Colors::warm, false,
          "Warmth - adds harmonic saturation and analog character" },
        { IDs::character, Group::character, Size::small, "Type", Colors::warm, true,
          "Character type - shapes the tonal character from subtle to aggressive" },
        { IDs::transientSoftness, Group::transient, Size::large, "Softness", Colors::rose, false,
          "Softness - smooths transient peaks for a rounder sound" },
        { IDs::attackSmooth, Group::transient, Size::small, "Attack", Colors::rose, false,
          "Attack - controls how the transient envelope is shaped" },
        { IDs::spectralTilt, Group::spectral, Size::large, "Tilt", Colors::teal, true,
          "Spectral tilt - tilts the frequency balance darker or brighter" },
        { IDs::presence, Group::spectral, Size::small, "Presence", Colors::teal, true,
          "Presence - boosts or cuts mid-high frequencies for clarity" },
        { IDs::cohesion, Group::cohesion, Size::large, "Cohesion", Colors::mint, false,
          "Cohesion - gentle glue compression that binds the mix together" },
        { IDs::stereoFocus, Group::cohesion, Size::small, "Stereo", Colors::mint, true,
          "Stereo focus - narrows or widens the stereo image" },
    } };
    return table;
}

size_t sectionIndex (KnobGroup group)
{
    // Only section groups have panels; character gives 0 and any other group its distance from
    // character in the enum's underlying values.
    jassert (group != KnobGroup::topRow);
    return (size_t) group - (size_t) KnobGroup::character;
}
