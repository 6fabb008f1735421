/*
 * Named constant colours for the interface, grouped as backgrounds, borders and dividers, four
 * accent hues, knob parts and text. Each is a C++17 inline variable, so every file that includes
 * this header shares one object.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

// The interface palette. Some names share a value on purpose: they name different uses.
namespace QuorinAudio::Colors
{
// Values are in JUCE's 0xAARRGGBB form, and every colour here except knobHighlight has a full
// alpha byte of FF.
inline const juce::Colour bgDeep { 0xFF080E14 };
inline const juce::Colour bgShellTop { 0xFF162430 };
inline const juce::Colour bgShellMid { 0xFF101A24 };
inline const juce::Colour bgShellBottom { 0xFF0C141E };
// bgInput has the same value as bgShellTop but is a separate constant, so changing one leaves the
// other as it is.
inline const juce::Colour bgInput { 0xFF162430 };

inline const juce::Colour borderShell { 0xFF1E2E3C };
inline const juce::Colour borderSection { 0xFF1A2A38 };
inline const juce::Colour borderHeader { 0xFF18242E };
inline const juce::Colour borderDivider { 0xFF243848 };
inline const juce::Colour borderButton { 0xFF243848 };
inline const juce::Colour dividerInner { 0xFF141E28 };

inline const juce::Colour teal { 0xFF4BB8E0 };
inline const juce::Colour warm { 0xFFE0913E };
inline const juce::Colour rose { 0xFFCC5670 };
inline const juce::Colour mint { 0xFF38C898 };

inline const juce::Colour knobBodyLight { 0xFF2E4258 };
inline const juce::Colour knobBodyMid { 0xFF1A2C3A };
inline const juce::Colour knobBodyDark { 0xFF101C28 };
inline const juce::Colour knobInnerLight { 0xFF243848 };
inline const juce::Colour knobInnerDark { 0xFF0E1820 };
inline const juce::Colour knobTrack { 0xFF0C1620 };
inline const juce::Colour knobTrackDeep { 0xFF060C14 };
inline const juce::Colour knobStroke { 0xFF0A1420 };
// This is the only translucent entry: with an alpha byte of 0x0B, it only faintly tints whatever
// is painted beneath it.
inline const juce::Colour knobHighlight { 0x0BFFFFFF };
inline const juce::Colour tickMark { 0xFF1A2838 };

inline const juce::Colour textTitle { 0xFFC8D8EA };
inline const juce::Colour textValue { 0xFFC0D0E2 };
inline const juce::Colour textLabel { 0xFF7A9AB0 };
inline const juce::Colour textUnit { 0xFF6888A0 };
inline const juce::Colour textBrand { 0xFF5A7A92 };
inline const juce::Colour textMuted { 0xFF3A5268 };
inline const juce::Colour logoFill { 0xFF4A6A82 };
inline const juce::Colour litButtonText { 0xFF080E14 }; // on a lit (teal or mint) button
} // namespace QuorinAudio::Colors
