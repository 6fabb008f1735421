/*
 * Paints a setting's measurements into one image: a gradient background, a header with the preset
 * and the settings text, then three equal panels for the magnitude response, the harmonics and the
 * static level curve. The panels are stacked when the picture is at least as tall as wide, and
 * side by side otherwise. paintPanel draws each panel's box, title, grid and labels, and returns a
 * Frame that maps data values to pixels. Curves and bars are then drawn through that frame,
 * clipped to its area. parsePlotSize checks the WIDTHxHEIGHT text that gives the size.
 */
#include "SettingPlot.h"

#include "QuorinAudio/Colors.h"
#include "QuorinAudio/FontLoader.h"
#include "QuorinAudio/Fonts.h"

namespace
{
namespace Colors = QuorinAudio::Colors;
namespace Fonts = QuorinAudio::Fonts;

struct Axis
{
    double minimum, maximum;
    bool logarithmic = false;

    // Gives 0 at the minimum and 1 at the maximum, and values outside give proportions outside
    // that range. On a logarithmic 20 to 20000 axis, 632 gives log(31.6)/log(1000), about 0.5.
    // Logarithmic mode needs positive values.
    double proportionOf (double value) const
    {
        return logarithmic ? std::log (value / minimum) / std::log (maximum / minimum)
                           : (value - minimum) / (maximum - minimum);
    }
};

struct Tick
{
    double value;
    juce::String text;
};

// A plot area and what its edges stand for.
struct Frame
{
    juce::Rectangle<float> area;
    Axis x, y;

    juce::Point<float> pointAt (double xValue, double yValue) const
    {
        // Screen y grows downward, so proportion 0 sits on the bottom edge.
        return { area.getX() + (float) x.proportionOf (xValue) * area.getWidth(),
                 area.getBottom() - (float) y.proportionOf (yValue) * area.getHeight() };
    }
};

juce::Font tickFont() { return Fonts::version(); }
juce::Font titleFont() { return Fonts::fromTypeface (QuorinAudio::FontLoader::getInstrumentSansTypeface(), 16.0f); }

// The smallest range on a grid of this step that holds the values and the minimal range.
Axis gridRange (double lowest, double highest, double minimalLow, double minimalHigh, double step)
{
    // For example, values from -7.2 to 2 with a minimal range of -6 to 6 on a step of 3 give -9 to
    // 6.
    return { std::floor (juce::jmin (lowest, minimalLow) / step) * step, std::ceil (juce::jmax (highest, minimalHigh) / step) * step };
}

// Ticks every step, at most about eight of them.
std::vector<Tick> linearTicks (const Axis& axis, std::initializer_list<double> steps)
{
    // If no step gives eight or fewer intervals, the last one listed is used.
    auto step = *std::prev (steps.end());
    for (auto candidate : steps)
        if ((axis.maximum - axis.minimum) / candidate <= 8.0)
        {
            // For a span of -9 to 6 with steps 1, 2, 3…, step 1 gives 15 intervals and step 2
            // gives 7.5, so 2 is chosen and the ticks run -8, -6 … 6.
            step = candidate;
            break;
        }

    std::vector<Tick> ticks;
    // The 1e-9 slack keeps the maximum as a tick when repeated addition lands just above it.
    for (auto value = std::ceil (axis.minimum / step) * step; value <= axis.maximum + 1.0e-9; value += step)
        ticks.push_back ({ value, juce::String (juce::roundToInt (value)) });
    return ticks;
}

// Zero and negatives get no added sign; positives get "+".
juce::String signedText (double db) { return (db > 0.0 ? "+" : "") + juce::String (juce::roundToInt (db)); }

std::vector<Tick> withSigns (std::vector<Tick> ticks)
{
    for (auto& tick : ticks)
        tick.text = signedText (tick.value);
    return ticks;
}

void paintBackground (juce::Graphics& g, juce::Rectangle<float> bounds)
{
    g.setGradientFill (juce::ColourGradient::vertical (Colors::bgShellTop, bounds.getY(), Colors::bgShellBottom, bounds.getBottom()));
    g.fillRect (bounds);
}

void paintHeader (juce::Graphics& g, juce::Rectangle<float> area, const SettingMeasurements& measurements)
{
    g.setColour (Colors::textTitle);
    g.setFont (titleFont());
    g.drawText (measurements.preset.isEmpty() ? "Norvane" : "Norvane: " + measurements.preset,
                area.removeFromTop (22.0f), juce::Justification::topLeft);

    g.setColour (Colors::textLabel);
    g.setFont (tickFont());
    // The settings may wrap to three lines under the 22-pixel title row.
    g.drawFittedText (measurements.settings, area.toNearestInt(), juce::Justification::topLeft, 3, 1.0f);
}

// Draws the panel with its title and grid, and returns the frame the data is drawn in.
Frame paintPanel (juce::Graphics& g, juce::Rectangle<float> bounds, const juce::String& title,
                  const Axis& x, const std::vector<Tick>& xTicks, const juce::String& xLabel,
                  const Axis& y, const std::vector<Tick>& yTicks, const juce::String& yLabel)
{
    g.setColour (Colors::bgShellMid);
    g.fillRoundedRectangle (bounds, 6.0f);
    g.setColour (Colors::borderSection);
    g.drawRoundedRectangle (bounds.reduced (0.5f), 6.0f, 1.0f);

    // Layout inside the box: an 18-pixel title row, bottom rows for the x label and tick labels, a
    // left column for the rotated y label, a 30-pixel column for y tick labels, and 6-pixel
    // margins at the top and right so edge ticks are not cut.
    auto inner = bounds.reduced (10.0f, 8.0f);
    g.setColour (Colors::textTitle);
    g.setFont (Fonts::label());
    g.drawText (title.toUpperCase(), inner.removeFromTop (18.0f), juce::Justification::centredLeft);

    const auto xLabelArea = inner.removeFromBottom (16.0f);
    const auto xTickArea = inner.removeFromBottom (16.0f);
    const auto yLabelArea = inner.removeFromLeft (16.0f);
    inner.removeFromLeft (30.0f);
    inner.removeFromTop (6.0f);
    inner.removeFromRight (6.0f);
    const Frame frame { inner, x, y };

    g.setColour (Colors::knobTrack);
    g.fillRect (frame.area);

    g.setFont (tickFont());
    for (const auto& tick : xTicks)
    {
        // Only the x coordinate is used, so the y value passed does not matter.
        const auto px = frame.pointAt (tick.value, y.minimum).x;
        g.setColour (Colors::borderDivider);
        g.drawVerticalLine (juce::roundToInt (px), frame.area.getY(), frame.area.getBottom());
        g.setColour (Colors::textUnit);
        g.drawText (tick.text, juce::Rectangle<float> (px - 24.0f, xTickArea.getY(), 48.0f, xTickArea.getHeight()), juce::Justification::centred);
    }

    for (const auto& tick : yTicks)
    {
        const auto py = frame.pointAt (x.minimum, tick.value).y;
        g.setColour (Colors::borderDivider);
        g.drawHorizontalLine (juce::roundToInt (py), frame.area.getX(), frame.area.getRight());
        g.setColour (Colors::textUnit);
        g.drawText (tick.text, juce::Rectangle<float> (frame.area.getX() - 32.0f, py - 8.0f, 28.0f, 16.0f), juce::Justification::centredRight);
    }

    g.setColour (Colors::textLabel);
    g.setFont (Fonts::label());
    g.drawText (xLabel, xLabelArea, juce::Justification::centred);

    {
        const juce::Graphics::ScopedSaveState rotated (g);
        const auto centre = yLabelArea.getCentre();
        // Turns a quarter turn counterclockwise about the label column's centre, so the y label
        // reads bottom to top. Its box is as wide as the frame is tall, because after rotation it
        // runs vertically. The saved state restores the transform afterward.
        g.addTransform (juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, centre.x, centre.y));
        g.drawText (yLabel, juce::Rectangle<float> (frame.area.getHeight(), 16.0f).withCentre (centre), juce::Justification::centred);
    }

    return frame;
}

void paintCurve (juce::Graphics& g, const Frame& frame, const std::vector<double>& xs, const std::vector<double>& ys, juce::Colour colour)
{
    juce::Path curve;
    // ys must be at least as long as xs; empty inputs give an empty path.
    for (size_t i = 0; i < xs.size(); ++i)
    {
        const auto point = frame.pointAt (xs[i], ys[i]);
        if (i == 0)
            curve.startNewSubPath (point);
        else
            curve.lineTo (point);
    }

    const juce::Graphics::ScopedSaveState clipped (g);
    // Clipping keeps points beyond the axis range, such as response values past the ±36 dB limit,
    // from spilling over the grid and labels.
    g.reduceClipRegion (frame.area.toNearestInt());
    g.setColour (colour);
    g.strokePath (curve, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

void paintLegend (juce::Graphics& g, juce::Rectangle<float> titleRow, const std::vector<std::pair<juce::String, juce::Colour>>& entries)
{
    g.setFont (tickFont());
    // Entries are taken from the right end in reverse, so they still read in order from left to
    // right. Each gets 70 pixels: a 14-pixel swatch, a 4-pixel gap and its text.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    {
        auto entry = titleRow.removeFromRight (70.0f);
        g.setColour (it->second);
        g.fillRect (entry.removeFromLeft (14.0f).withSizeKeepingCentre (14.0f, 2.0f));
        g.setColour (Colors::textLabel);
        g.drawText (it->first, entry.withTrimmedLeft (4.0f), juce::Justification::centredLeft);
    }
}

// One colour per response level, in the order of responseLevelsDb.
const std::array<juce::Colour, 3> levelColours { Colors::teal, Colors::warm, Colors::rose };

void paintResponse (juce::Graphics& g, juce::Rectangle<float> bounds, const SettingMeasurements& m)
{
    // Starting at 0 keeps 0 dB inside the range even when every curve lies above or below it.
    auto lowest = 0.0, highest = 0.0;
    for (const auto& curve : m.responseDb)
        for (auto db : curve)
        {
            lowest = juce::jmin (lowest, db);
            highest = juce::jmax (highest, db);
        }

    const Axis x { 20.0, 20000.0, true };
    // The range is clamped to ±36 dB so one deep dip does not flatten the other curves, and it
    // always spans at least -6 to +6.
    const auto y = gridRange (juce::jmax (lowest, -36.0), juce::jmin (highest, 36.0), -6.0, 6.0, 3.0);
    const std::vector<Tick> xTicks { { 20.0, "20" }, { 50.0, "50" }, { 100.0, "100" }, { 200.0, "200" }, { 500.0, "500" },
                                     { 1000.0, "1k" }, { 2000.0, "2k" }, { 5000.0, "5k" }, { 10000.0, "10k" }, { 20000.0, "20k" } };

    const auto frame = paintPanel (g, bounds, "Magnitude response", x, xTicks, "frequency (Hz)",
                                   y, withSigns (linearTicks (y, { 1.0, 2.0, 3.0, 6.0, 12.0 })), "gain (dB)");

    std::vector<std::pair<juce::String, juce::Colour>> legend;
    for (size_t level = 0; level < m.responseDb.size(); ++level)
    {
        paintCurve (g, frame, m.frequencies, m.responseDb[level], levelColours[level]);
        legend.push_back ({ juce::String (juce::roundToInt (m.responseLevelsDb[level])) + " dBFS", levelColours[level] });
    }

    // The legend shares the title row that paintPanel measured from the same bounds, at its right
    // end.
    paintLegend (g, bounds.reduced (10.0f, 8.0f).removeFromTop (18.0f), legend);
}

void paintHarmonics (juce::Graphics& g, juce::Rectangle<float> bounds, const SettingMeasurements& m)
{
    const auto count = (double) m.harmonicsDb.size();
    // Half-unit margins centre the bars on harmonics 1 to 10.
    const Axis x { 0.5, count + 0.5 };
    const Axis y { -120.0, 0.0 };

    std::vector<Tick> xTicks;
    for (int h = 1; h <= (int) count; ++h)
        xTicks.push_back ({ (double) h, juce::String (h) });

    const auto frame = paintPanel (g, bounds, "Harmonics of 100 Hz at -12 dBFS", x, xTicks, "harmonic",
                                   y, linearTicks (y, { 20.0 }), "dB against fundamental");

    const juce::Graphics::ScopedSaveState clipped (g);
    g.reduceClipRegion (frame.area.toNearestInt());

    for (size_t h = 0; h < m.harmonicsDb.size(); ++h)
    {
        // Bar h spans h+0.7 to h+1.3, 0.6 of a unit centred on harmonic h+1. Values are clamped to
        // -120…0, so the fundamental at 0 dB is full height and anything below -120 dB has no
        // height.
        const auto top = frame.pointAt ((double) h + 0.7, juce::jlimit (y.minimum, y.maximum, m.harmonicsDb[h]));
        const auto bottom = frame.pointAt ((double) h + 1.3, y.minimum);
        g.setColour (h == 0 ? Colors::textMuted : Colors::mint);
        g.fillRect (juce::Rectangle<float> (top, bottom));
    }
}

void paintLevelCurve (juce::Graphics& g, juce::Rectangle<float> bounds, const SettingMeasurements& m)
{
    const auto [lowest, highest] = std::minmax_element (m.outputLevelsDb.begin(), m.outputLevelsDb.end());
    const Axis x { -60.0, 0.0 };
    // The y range comes from the output levels, clamped to -96 to +24 dB, at least -60 to 0, on a
    // 6 dB grid.
    const auto y = gridRange (juce::jmax (*lowest, -96.0), juce::jmin (*highest, 24.0), -60.0, 0.0, 6.0);

    const auto frame = paintPanel (g, bounds, "Static level curve at 1 kHz", x, linearTicks (x, { 6.0, 12.0 }), "input (dBFS)",
                                   y, linearTicks (y, { 6.0, 12.0, 24.0 }), "output (dBFS)");

    const juce::Graphics::ScopedSaveState clipped (g);
    g.reduceClipRegion (frame.area.toNearestInt());

    juce::Path unity;
    // A dashed unity line where output equals input, from (-60, -60) to (0, 0), with dashes of 4
    // pixels on and 4 off.
    unity.startNewSubPath (frame.pointAt (x.minimum, x.minimum));
    unity.lineTo (frame.pointAt (x.maximum, x.maximum));
    const float dashes[] { 4.0f, 4.0f };
    juce::Path dashed;
    juce::PathStrokeType (1.0f).createDashedStroke (dashed, unity, dashes, 2);
    g.setColour (Colors::textMuted);
    g.fillPath (dashed);

    paintCurve (g, frame, m.inputLevelsDb, m.outputLevelsDb, Colors::teal);
}
} // namespace

juce::Result parsePlotSize (const juce::String& text, PlotSize& size)
{
    // The separator is matched in any case, so "X" works too. Without a separator the height is
    // empty and the check fails.
    const auto width = text.upToFirstOccurrenceOf ("x", false, true);
    const auto height = text.fromFirstOccurrenceOf ("x", false, true);
    const auto isSide = [] (const juce::String& side)
    {
        // Only 3 or 4 digits from 240 to 4096 are accepted, which rules out signs, spaces and
        // decimals: "1920x1080" passes, "100x900" fails on its width.
        return side.containsOnly ("0123456789") && side.length() >= 3 && side.length() <= 4
               && side.getIntValue() >= 240 && side.getIntValue() <= 4096;
    };

    if (! isSide (width) || ! isSide (height))
        return juce::Result::fail ("--plot-size takes WIDTHxHEIGHT, each from 240 to 4096 pixels, not \"" + text + "\"");

    size = { width.getIntValue(), height.getIntValue() };
    return juce::Result::ok();
}

juce::Image paintSettingPlot (const SettingMeasurements& measurements, PlotSize size)
{
    // Cleared to transparent before the background fills it.
    juce::Image image (juce::Image::ARGB, size.width, size.height, true);
    juce::Graphics g (image);

    auto bounds = image.getBounds().toFloat();
    paintBackground (g, bounds);

    bounds = bounds.reduced (14.0f);
    paintHeader (g, bounds.removeFromTop (66.0f), measurements);

    const auto tall = size.height >= size.width;
    const auto gap = 10.0f;
    // Two gaps separate three panels. The default 480x900 is tall: 900 minus 28 of margin and 66
    // of header leaves 806, so each panel is (806 - 20) / 3 = 262 pixels.
    const auto panelLength = ((tall ? bounds.getHeight() : bounds.getWidth()) - 2.0f * gap) / 3.0f;
    const auto nextPanel = [&]
    {
        // A gap is also removed after the last panel, and nothing uses the space that remains.
        auto panel = tall ? bounds.removeFromTop (panelLength) : bounds.removeFromLeft (panelLength);
        if (tall)
            bounds.removeFromTop (gap);
        else
            bounds.removeFromLeft (gap);
        return panel;
    };

    paintResponse (g, nextPanel(), measurements);
    paintHarmonics (g, nextPanel(), measurements);
    paintLevelCurve (g, nextPanel(), measurements);
    return image;
}
