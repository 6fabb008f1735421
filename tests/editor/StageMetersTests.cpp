/*
 * Renders the whole editor after feeding the processor a tone, then checks what the stage meters
 * draw in their 450 by 110 area. It covers level bars on a linear dB scale, a clip mark that
 * latches until pressed, and a correction row shown only with gain matching on. play must come
 * before draw, since the meters take new readings only when refreshed.
 */
#include "EditorTestUtils.h"
#include "PixelTestUtils.h"
#include "Processing.h"
#include "QuorinAudio/Colors.h"

#include <cmath>

namespace
{
using namespace QuorinAudio;
using PixelTest::colourNear;

constexpr float scale = 2.0f;
const juce::Rectangle<float> meterArea { 110.0f, 90.0f, 450.0f, 110.0f };

// Where a level sits along the level bars, in editor pixels: -60 dB to 0 dB over x 142 to 358.
float levelX (float db)
{
    // -60 dB maps to x 142 and 0 dB to x 358; -20 dB gives 142 + 40/60 × 216 = 286.
    return 142.0f + (db + 60.0f) / 60.0f * 216.0f;
}

constexpr float inLeftBarY = 116.0f; // the middle of the input's left bar
const juce::Point<int> inputClipMark { 367, 121 };
const juce::Rectangle<float> matchRow { 470.0f, 148.0f, 90.0f, 8.0f };
const juce::Rectangle<float> reductionRows { 470.0f, 112.0f, 90.0f, 18.0f };

class StageMetersPaint : public EditorTest
{
protected:
    // Renders at twice size over magenta, while points passed to at stay in editor pixels.
    PixelTest::Render draw() { return PixelTest::renderComponent (*editor, scale, juce::Colours::magenta); }

    // Plays a second of a tone (all dry unless a mix is given) and lets the meters take the readings.
    void play (float amplitude, int fullScaleSampleAt = -1, float mixPercent = 0.0f)
    {
        TestSupport::setParameter (processor, ParameterLayout::IDs::mix, mixPercent);
        processor.prepareToPlay (44100.0, 512);
        juce::AudioBuffer<float> tone (2, 44100);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < tone.getNumSamples(); ++i)
                tone.setSample (c, i, amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 997.0 * i / 44100.0));
        if (fullScaleSampleAt >= 0)
            tone.setSample (0, fullScaleSampleAt, 1.0f);
        TestSupport::processInBlocks (processor, tone, 512);
        ui().meters().refresh();
    }

    // Counts pixels within 12 per channel of any of the four accents; callers only compare the
    // total with zero.
    static int accentPixels (const PixelTest::Render& drawn, juce::Rectangle<float> area)
    {
        auto count = 0;
        for (const auto accent : { Colors::teal, Colors::warm, Colors::mint, Colors::rose })
            count += PixelTest::countNear (drawn, area, accent, 12);
        return count;
    }
};
} // namespace

TEST_F (StageMetersPaint, SitInTheTopRowsEmptyMiddle)
{
    EXPECT_EQ (ui().meters().getBounds(), juce::Rectangle<int> (110, 90, 450, 110));
}

TEST_F (StageMetersPaint, SilenceDrawsNoBarsAndNoCorrection)
{
    processor.sessionState.setSwitch (&SessionSwitches::gainMatch, (bool) (true));
    play (0.0f);
    EXPECT_EQ (accentPixels (draw(), meterArea), 0);
}

// A -6 dBFS tone: the RMS bar reaches -9 dB, the falling peak -6 dB, and the bar is empty above.
TEST_F (StageMetersPaint, LevelBarsReachTheToneLevels)
{
    play (0.5f);
    const auto drawn = draw();

    // A 0.5 sine has an RMS near -9 dB and a peak near -6 dB. At -20 dB (x 286) the bar is solid
    // teal. At -7.5 dB (x 331) only the peak's translucent teal over the track shows. At -3 dB (x
    // 347.2) the bare track shows.
    EXPECT_TRUE (colourNear (drawn.at (levelX (-20.0f), inLeftBarY), Colors::teal, 2));
    EXPECT_TRUE (colourNear (drawn.at (levelX (-7.5f), inLeftBarY), PixelTest::over (Colors::knobTrack, Colors::teal.withAlpha (0.35f)), 3));
    EXPECT_TRUE (colourNear (drawn.at (levelX (-3.0f), inLeftBarY), Colors::knobTrack, 2));
}

TEST_F (StageMetersPaint, ClipMarkStaysLitUntilClicked)
{
    // A 0.25 sine stays below full scale, so only the injected sample at index 1000 can light the
    // mark.
    play (0.25f, 1000);
    const juce::Rectangle<float> mark { (float) inputClipMark.x - 3.0f, (float) inputClipMark.y - 3.0f, 6.0f, 6.0f };
    EXPECT_GT (PixelTest::countNear (draw(), mark, Colors::rose, 2), 0);

    play (0.25f);
    EXPECT_GT (PixelTest::countNear (draw(), mark, Colors::rose, 2), 0) << "still lit after clean audio";

    EXPECT_EQ (EditorTestInput::pressAt (*editor, inputClipMark), &ui().meters());
    EXPECT_EQ (PixelTest::countNear (draw(), mark, Colors::rose, 2), 0);
}

TEST_F (StageMetersPaint, CorrectionShowsOnlyWhileGainMatchingIsOn)
{
    TestSupport::setParameter (processor, ParameterLayout::IDs::warmth, 100.0f);

    // Warmth and mix at 100 cause gain reduction in both passes, so the warm reduction rows show
    // whether or not gain matching is on.
    for (const auto on : { false, true })
    {
        processor.sessionState.setSwitch (&SessionSwitches::gainMatch, (bool) (on));
        play (0.5f, -1, 100.0f);
        const auto drawn = draw();
        EXPECT_EQ (PixelTest::countNear (drawn, matchRow, Colors::mint, 12) > 0, on) << on;
        EXPECT_EQ (PixelTest::countNear (drawn, matchRow, Colors::knobTrack, 2) > 0, on) << "the row itself, " << on;
        EXPECT_GT (PixelTest::countNear (drawn, reductionRows, Colors::warm, 12), 0) << on;
    }
}
