/*
 * Checks the progress line the renderer draws while it works. The formatting function is first
 * tried on fixed states. The renderer is then run inside a pseudo-terminal, with options or
 * environments that should silence progress, and through a pipe. The terminal runs go through the
 * util-linux script tool, so those tests are skipped where it is absent.
 */
#include "ProgressReporter.h"
#include "RendererRun.h"

using namespace EngineTest;
using namespace RendererRun;

TEST (ProgressLine, SaysFilesPercentSpeedAndTimeLeft)
{
    struct Case
    {
        ProgressState state;
        const char* expected;
    };

    // As the expected strings show, a state holds files done, files in all, the fraction done, the
    // speed against real time and the seconds left. The fraction is rounded to a whole percent
    // (0.374 gives 37%, 0.999 gives 100%) and the speed to one decimal. Time left is rounded up to
    // whole seconds, so 18.2 gives 0:19 and 0.01 gives 0:01. 3725 seconds shows hours as 1:02:05.
    // With nothing done yet, speed and time left are left out.
    const Case cases[] = {
        { { 0, 8, 0.0, 0.0, 0.0 }, "0/8 files  0%" },
        { { 2, 8, 0.374, 41.26, 18.2 }, "2/8 files  37%  41.3x real time  0:19 left" },
        { { 1, 1, 0.999, 160.0, 0.01 }, "1/1 files  100%  160.0x real time  0:01 left" },
        { { 3, 40, 0.05, 0.8, 3725.0 }, "3/40 files  5%  0.8x real time  1:02:05 left" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (progressLine (c.state), c.expected);
}

namespace
{
class ProgressTest : public RendererTest
{
protected:
    // Set in SetUp: two inputs, two jobs and 4x oversampling, reused by every test in this
    // fixture.
    juce::StringArray renderArguments;

    void SetUp() override
    {
        RendererTest::SetUp();
        // script gives the renderer a real terminal, which it needs in order to draw progress in
        // place.
        if (! juce::File ("/usr/bin/script").existsAsFile())
            GTEST_SKIP() << "needs script from util-linux for a pseudo-terminal";

        // Long enough to take several redraws.
        const auto input = writeWav ("long.wav", testSignal (2, 48000 * 30, 48000.0), 48000.0);
        // The second input is the same path with "long" replaced by "copy". The copy is made just
        // below, before any render runs. Two 30-second files at 4x oversampling keep the render
        // going for several redraws.
        renderArguments = { "--out-dir", path ("out"), "--jobs", "2", "--set", "oversampling=4x", "--preset", "Tape Console", input.getFullPathName(), input.getFullPathName().replace ("long", "copy") };
        input.copyFileTo (folder.getChildFile ("copy.wav"));
    }

    // What the renderer writes to a terminal: run inside a pseudo-terminal by script.
    CommandResult renderOnATerminal (const juce::StringArray& environment, const juce::StringArray& extraArguments)
    {
        // Each word is wrapped in single quotes because script runs the command as one shell
        // string, so a path containing spaces stays one word.
        juce::StringArray words { NORVANE_RENDER_PATH };
        words.addArray (renderArguments);
        words.addArray (extraArguments);
        for (auto& word : words)
            word = word.quoted ('\'');

        // CI is removed and TERM is set to xterm, so the defaults allow progress. The test's
        // environment words come after these and so override them, as TERM=dumb does.
        juce::StringArray command { "env", "-u", "CI", "TERM=xterm" };
        command.addArray (environment);
        // -q hides script's own messages, -e passes on the command's exit code and -c gives the
        // command. The typescript file goes to /dev/null, so the captured output is what the
        // terminal showed.
        command.addArray ({ "/usr/bin/script", "-qec", words.joinIntoString (" "), "/dev/null" });
        return runCommand (command);
    }
};
} // namespace

TEST_F (ProgressTest, ATerminalSeesOneLineUpdatedInPlace)
{
    const auto result = renderOnATerminal ({}, {});
    ASSERT_EQ (result.exitCode, 0) << result.output;

    // Each carriage return starts a redraw of the one line, so the pieces between them are the
    // successive updates.
    const auto updates = juce::StringArray::fromTokens (result.output, "\r", "");
    const auto progressLines = updates.joinIntoString ("\n");
    EXPECT_GT (updates.size(), 3) << result.output;
    EXPECT_TRUE (progressLines.contains ("0/2 files  ")) << result.output;
    EXPECT_TRUE (progressLines.contains ("x real time")) << result.output;
    // ESC [K erases the rest of the line after each drawing, so a shorter update leaves no
    // leftover characters.
    EXPECT_TRUE (progressLines.contains (" left\033[K")) << result.output;
    // With two jobs either file may finish first, so either summary may follow the erase.
    EXPECT_TRUE (result.output.contains ("\r\033[Klong.wav -> long.wav: in peak") || result.output.contains ("\r\033[Kcopy.wav -> copy.wav: in peak"))
        << "the line is erased before a file's summary: " << result.output;
    // The last summary ends the output, so the progress line was cleared and not drawn again.
    EXPECT_TRUE (result.output.trimEnd().endsWith ("saturation=clean")) << "nothing is left after the last summary: " << result.output;
}

TEST_F (ProgressTest, QuietCiAndDumbTerminalsSeeNoProgress)
{
    // Without oversampling, as a quicker render shows as much here.
    for (const auto& [environment, arguments] : { std::pair { juce::StringArray {}, juce::StringArray { "--quiet", "--set", "oversampling=Off" } },
                                                  { juce::StringArray { "CI=true" }, juce::StringArray { "--set", "oversampling=Off" } },
                                                  { juce::StringArray { "TERM=dumb" }, juce::StringArray { "--set", "oversampling=Off" } } })
    {
        SCOPED_TRACE ((environment.joinIntoString (" ") + " " + arguments.joinIntoString (" ")).toStdString());
        const auto result = renderOnATerminal (environment, arguments);
        ASSERT_EQ (result.exitCode, 0) << result.output;
        EXPECT_FALSE (result.output.contains ("\033")) << result.output;
        EXPECT_FALSE (result.output.contains ("real time")) << result.output;
        // Two lines: one summary per input and nothing else.
        EXPECT_EQ (juce::StringArray::fromLines (result.output.trim()).size(), 2) << result.output;
    }
}

TEST_F (ProgressTest, APipeGetsNoControlCharacters)
{
    auto arguments = renderArguments;
    arguments.addArray ({ "--set", "oversampling=Off" });
    const auto result = runRenderer (arguments);
    ASSERT_EQ (result.exitCode, 0) << result.output;
    // Output to a pipe gets no carriage return, escape or backspace, only the two summaries.
    EXPECT_FALSE (result.output.containsAnyOf ("\r\033\b")) << result.output;
    EXPECT_EQ (juce::StringArray::fromLines (result.output.trim()).size(), 2) << result.output;
}
