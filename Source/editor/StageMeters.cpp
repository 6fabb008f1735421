/*
 * Draws the meter strip in a fixed 450 x 110 design space that paint stretches over the
 * component's bounds: input and output level bars on the left, warmth and cohesion gain reduction
 * and the gain matching correction on the right, and dB scales under them. A 30 Hz timer copies
 * the published MeterValues with readMeters and repaints only when the copy differs from the one
 * shown. A click is mapped back into design space with the inverted transform, and a press on a
 * clip mark acknowledges that side's clip before the meters refresh.
 */
#include "StageMeters.h"

#include "QuorinAudio/Colors.h"
#include "QuorinAudio/FontLoader.h"
#include "QuorinAudio/Fonts.h"

#include <cmath>

namespace
{
using namespace QuorinAudio;

// Levels at or below -60 dB sit at the left end of the level bars; the reduction and correction
// bars span 12 dB.
constexpr float levelFloorDb = -60.0f;
constexpr float gainRangeDb = 12.0f;

// Levels at the left, stage gains at the right; the two rows of each side line up.
constexpr float levelLabelX = 0.0f, levelBarX = 32.0f, levelBarRight = 248.0f, clipX = 252.0f, clipWidth = 10.0f;
// The stage bars run from 360 to 450, which is 90 units ending at the design width's right edge.
constexpr float stageLabelX = 300.0f, stageBarX = 360.0f, stageBarRight = 450.0f;
// In design units the upper level row spans 22 to 40, the scale 42 to 56 and the lower row 58 to
// 76, so the shared scale sits between the two level rows.
constexpr float upperRowY = 22.0f, scaleY = 42.0f, lowerRowY = 58.0f;
constexpr float rowHeight = 18.0f, barHeight = 8.0f, barGap = 2.0f, scaleHeight = 14.0f;

juce::Font rowLabelFont() { return Fonts::fromTypeface (FontLoader::getDMSansTypeface(), 10.0f, 0.1f); }
juce::Font scaleFont() { return Fonts::fromTypeface (FontLoader::getDMSansTypeface(), 9.0f); }

// A gain of 0 or less maps to -1000 dB instead of taking log10 of zero; along then clamps it to
// the bar's low end.
float decibels (float gain)
{
    return gain > 0.0f ? 20.0f * std::log10 (gain) : -1000.0f;
}

// Where a value sits along a bar whose ends stand for `low` and `high`.
float along (float value, float low, float high, float left, float right)
{
    // Clamps before scaling, so out-of-range values pin to an end; e.g. levelX(-30) = 32 + (30 /
    // 60) * 216 = 140.
    return left + (juce::jlimit (low, high, value) - low) / (high - low) * (right - left);
}

float levelX (float db)
{
    return along (db, levelFloorDb, 0.0f, levelBarX, levelBarRight);
}

// drawLevelRow draws this rectangle and mouseDown tests clicks against it, so drawing and hit
// testing stay in step.
juce::Rectangle<float> clipMark (float rowY)
{
    return { clipX, rowY, clipWidth, rowHeight };
}

void drawTrack (juce::Graphics& g, juce::Rectangle<float> bar)
{
    g.setColour (Colors::knobTrack);
    g.fillRoundedRectangle (bar, 1.5f);
}

void drawRowLabel (juce::Graphics& g, const juce::String& text, float x, float y, float height)
{
    g.setColour (Colors::textLabel);
    g.setFont (rowLabelFont());
    g.drawText (text, juce::Rectangle<float> (x, y, 60.0f, height), juce::Justification::centredLeft, false);
}

void useScaleStyle (juce::Graphics& g)
{
    g.setColour (Colors::textMuted);
    g.setFont (scaleFont());
}

// A scale label centred on its mark; the labels at a bar's ends stay inside the bar.
void drawScaleLabel (juce::Graphics& g, const juce::String& text, float x, float y, float left, float right)
{
    constexpr float width = 24.0f;

    // A label that would overhang an end is aligned to that end; e.g. 0 dB on the level scale sits
    // at 248, and 248 + 12 > 248 draws it right-aligned in 224 to 248.
    if (x - width / 2.0f < left)
        g.drawText (text, juce::Rectangle<float> (left, y, width, scaleHeight), juce::Justification::centredLeft, false);
    else if (x + width / 2.0f > right)
        g.drawText (text, juce::Rectangle<float> (right - width, y, width, scaleHeight), juce::Justification::centredRight, false);
    else
        g.drawText (text, juce::Rectangle<float> (x - width / 2.0f, y, width, scaleHeight), juce::Justification::centred, false);
}

void drawLevelBar (juce::Graphics& g, juce::Rectangle<float> bar, float peak, float heldPeak, float rms)
{
    drawTrack (g, bar);

    // The peak is drawn faint first and the RMS solid over it, so wherever the peak reaches
    // further, the stretch past the RMS shows lighter.
    const auto peakX = levelX (decibels (peak));
    g.setColour (Colors::teal.withAlpha (0.35f));
    g.fillRect (bar.withRight (peakX));

    g.setColour (Colors::teal);
    g.fillRect (bar.withRight (levelX (decibels (rms))));

    const auto heldX = levelX (decibels (heldPeak));
    // A held peak at or below the floor maps to the bar's left end and is skipped, so silence
    // shows no tick.
    if (heldX > levelBarX)
    {
        g.setColour (Colors::textTitle);
        g.fillRect (bar.withX (heldX - 1.5f).withWidth (1.5f));
    }
}

void drawLevelRow (juce::Graphics& g, const juce::String& label, float rowY, const MeterSnapshot::Levels& levels)
{
    drawRowLabel (g, label, levelLabelX, rowY, rowHeight);

    // Fewer than two channels fill the whole row with channel 0; otherwise only the first two are
    // drawn, stacked as 8 + 2 + 8 = 18, which is the full row height.
    if (levels.numChannels < 2)
    {
        drawLevelBar (g, { levelBarX, rowY, levelBarRight - levelBarX, rowHeight }, levels.peak[0], levels.heldPeak[0], levels.rms[0]);
    }
    else
    {
        for (size_t c = 0; c < 2; ++c)
            drawLevelBar (g, { levelBarX, rowY + (float) c * (barHeight + barGap), levelBarRight - levelBarX, barHeight },
                          levels.peak[c], levels.heldPeak[c], levels.rms[c]);
    }

    // The clip mark is drawn in either state: rose while clipped, track-coloured otherwise.
    g.setColour (levels.clipped ? Colors::rose : Colors::knobTrack);
    g.fillRoundedRectangle (clipMark (rowY), 1.5f);
}

// Gain reduction grows from 0 dB at the bar's left end.
void drawReductionRow (juce::Graphics& g, const juce::String& label, float rowY, float gain, juce::Colour accent)
{
    const juce::Rectangle<float> bar { stageBarX, rowY, stageBarRight - stageBarX, barHeight };
    drawRowLabel (g, label, stageLabelX, rowY, barHeight);
    drawTrack (g, bar);
    g.setColour (accent);
    // A gain below 1 gives a positive reduction; e.g. gain 0.5 is about 6 dB and fills to about x
    // 405, half the bar. A gain above 1 clamps to 0 and leaves the bar empty.
    g.fillRect (bar.withRight (along (-decibels (gain), 0.0f, gainRangeDb, stageBarX, stageBarRight)));
}

// The correction grows from the bar's middle: boosts to the right, cuts to the left.
void drawCorrectionRow (juce::Graphics& g, float rowY, float gain)
{
    const juce::Rectangle<float> bar { stageBarX, rowY, stageBarRight - stageBarX, barHeight };
    const auto middle = bar.getCentreX();
    // E.g. gain 2 (about +6 dB) gives x ≈ 427.6, so the fill runs right from the middle at 405;
    // cuts give x below 405.
    const auto x = along (decibels (gain), -gainRangeDb, gainRangeDb, stageBarX, stageBarRight);

    drawRowLabel (g, "MATCH", stageLabelX, rowY, barHeight);
    drawTrack (g, bar);
    g.setColour (Colors::mint);
    // jmin and jmax let one rectangle cover both boosts and cuts.
    g.fillRect (juce::Rectangle<float>::leftTopRightBottom (juce::jmin (x, middle), rowY, juce::jmax (x, middle), rowY + barHeight));
    g.setColour (Colors::tickMark);
    g.fillRect (bar.withX (middle - 0.5f).withWidth (1.0f));

    useScaleStyle (g);
    // The correction's scale sits just under its own bar, because the shared scale row carries
    // only reduction labels.
    for (const auto db : { -12, 0, 12 })
        drawScaleLabel (g, db > 0 ? "+" + juce::String (db) : juce::String (db),
                        along ((float) db, -gainRangeDb, gainRangeDb, stageBarX, stageBarRight), rowY + barHeight, stageBarX, stageBarRight);
}

void drawScales (juce::Graphics& g)
{
    useScaleStyle (g);

    for (const auto db : { -48, -24, -12, -6, 0 })
        drawScaleLabel (g, juce::String (db), levelX ((float) db), scaleY, levelBarX, levelBarRight);

    for (const auto db : { 0, 6, 12 })
        drawScaleLabel (g, juce::String (-db), along ((float) db, 0.0f, gainRangeDb, stageBarX, stageBarRight), scaleY, stageBarX, stageBarRight);
}

} // namespace

StageMeters::StageMeters (const MeterValues& valuesToShow) : values (valuesToShow)
{
    // Reads once before the timer starts, so the first paint already has values.
    shown = readMeters (values);
    startTimerHz (30);
}

void StageMeters::refresh()
{
    const auto now = readMeters (values);

    // Relies on MeterSnapshot's equality; unchanged readings cost no repaint.
    if (now == shown)
        return;

    shown = now;
    repaint();
}

void StageMeters::timerCallback()
{
    refresh();
}

juce::AffineTransform StageMeters::designToLocal() const
{
    // Scales x and y separately, so bounds that are not 450:110 stretch the drawing unevenly.
    return juce::AffineTransform::scale ((float) getWidth() / designWidth, (float) getHeight() / designHeight);
}

void StageMeters::paint (juce::Graphics& g)
{
    g.addTransform (designToLocal());

    drawLevelRow (g, "IN", upperRowY, shown.input);
    drawLevelRow (g, "OUT", lowerRowY, shown.output);
    drawReductionRow (g, "WARMTH", upperRowY, shown.warmthGain, Colors::warm);
    drawReductionRow (g, "COHESION", upperRowY + barHeight + barGap, shown.cohesionGain, Colors::mint);

    // Without gain matching the lower right is left empty.
    if (shown.gainMatchingOn)
        drawCorrectionRow (g, lowerRowY, shown.gainMatchingGain);

    drawScales (g);
}

void StageMeters::mouseDown (const juce::MouseEvent& event)
{
    // Inverting the paint transform puts the click in design units, so clipMark's rectangles serve
    // for hit testing.
    const auto point = event.position.transformedBy (designToLocal().inverted());

    if (clipMark (upperRowY).contains (point))
        acknowledgeClip (values.input);
    else if (clipMark (lowerRowY).contains (point))
        acknowledgeClip (values.output);

    // Refreshes after every press, so a cleared mark shows at once instead of on the next timer
    // tick.
    refresh();
}
