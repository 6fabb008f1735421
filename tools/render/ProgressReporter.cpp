/*
 * Formats and redraws one in-place progress line for files rendered on several threads. Workers
 * store each file's fraction in its own relaxed atomic and count finished files, state() weights
 * each fraction by its file's length in seconds to get the overall share, the speed and the time
 * left, and draw() rewrites the line while clear() erases it only if it was drawn. progressWanted
 * decides whether a reporter should show at all.
 */
#include "ProgressReporter.h"

#if JUCE_WINDOWS
 #include <io.h>
 #include <windows.h>
#else
 #include <unistd.h>
#endif

namespace
{
juce::String clockText (double seconds)
{
    // Rounds up, so 59.2 seconds shows "1:00". Minutes are padded only when there are hours: 18 s
    // gives "0:18", 3725 s gives "1:02:05".
    const auto whole = (int) std::ceil (seconds);
    const auto hours = whole / 3600, minutes = (whole / 60) % 60, secs = whole % 60;
    const auto minutesAndSeconds = juce::String (minutes).paddedLeft ('0', hours > 0 ? 2 : 1) + ":" + juce::String (secs).paddedLeft ('0', 2);
    return hours > 0 ? juce::String (hours) + ":" + minutesAndSeconds : minutesAndSeconds;
}

// A variable that is set but empty counts as unset, so an empty CI does not hide the line.
bool isSet (const char* variable)
{
    const auto* value = std::getenv (variable);
    return value != nullptr && *value != 0;
}

// A console that moves the cursor when told by escape sequences. A Windows console does so only
// once asked to, and says whether it can.
bool isCursorTerminal (std::FILE* stream)
{
   #if JUCE_WINDOWS
    if (! _isatty (_fileno (stream)))
        return false;

    // The console must accept virtual terminal processing; if GetConsoleMode or SetConsoleMode
    // fails, as on a handle that is no console, no line is drawn.
    auto* console = reinterpret_cast<HANDLE> (_get_osfhandle (_fileno (stream)));
    DWORD mode = 0;
    return GetConsoleMode (console, &mode) != 0
           && SetConsoleMode (console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
   #else
    const auto* term = std::getenv ("TERM");
    // An unset TERM still counts as a cursor terminal, as long as the stream is a tty.
    return isatty (fileno (stream)) && ! (term != nullptr && juce::String (term) == "dumb");
   #endif
}
} // namespace

juce::String progressLine (const ProgressState& state)
{
    // The fraction is clamped, so a reading a little over 1 still shows 100%.
    auto line = juce::String (state.filesDone) + "/" + juce::String (state.numFiles) + " files  "
                + juce::String (juce::roundToInt (juce::jlimit (0.0, 1.0, state.fraction) * 100.0)) + "%";

    // Speed stays 0 until state() can estimate it, so the first half second shows only the counts.
    if (state.speed > 0.0)
        line << "  " << juce::String (state.speed, 1) << "x real time  " << clockText (state.secondsLeft) << " left";

    return line;
}

bool progressWanted (bool quiet, std::FILE* stream)
{
    return ! quiet && ! isSet ("CI") && isCursorTerminal (stream);
}

ProgressReporter::ProgressReporter (std::FILE* streamToUse, bool shouldShow, const std::vector<double>& secondsOfEachFile)
    : stream (streamToUse), show (shouldShow), fileSeconds (secondsOfEachFile), fractions (secondsOfEachFile.size())
{
    for (auto seconds : fileSeconds)
        totalSeconds += seconds;
}

void ProgressReporter::setFileFraction (size_t file, double fraction)
{
    fractions[file].store (fraction, std::memory_order_relaxed);
}

void ProgressReporter::fileDone (size_t file)
{
    setFileFraction (file, 1.0);
    ++filesDone;
}

ProgressState ProgressReporter::state() const
{
    double secondsDone = 0.0;
    for (size_t i = 0; i < fileSeconds.size(); ++i)
        secondsDone += fractions[i].load (std::memory_order_relaxed) * fileSeconds[i];

    ProgressState state;
    state.filesDone = filesDone.load();
    state.numFiles = (int) fileSeconds.size();
    // With no audio length to weight by, the fraction falls back to files done: 2 of 8 gives 0.25,
    // and jmax keeps zero files from dividing by zero.
    state.fraction = totalSeconds > 0.0 ? secondsDone / totalSeconds : (double) state.filesDone / juce::jmax (1, state.numFiles);

    // The first half second says too little about the speed.
    const auto elapsedSeconds = (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0;
    if (elapsedSeconds > 0.5 && secondsDone > 0.0)
    {
        // For example, 30 s of audio in 2 s is 15x; with 120 s in all, 90 s remain, which is 6 s
        // left.
        state.speed = secondsDone / elapsedSeconds;
        state.secondsLeft = (totalSeconds - secondsDone) / state.speed;
    }

    return state;
}

void ProgressReporter::draw()
{
    if (! show)
        return;

    // The carriage return goes back to the margin and ESC [K erases the rest, so a shorter line
    // leaves no old characters behind.
    std::fprintf (stream, "\r%s\033[K", progressLine (state()).toRawUTF8());
    std::fflush (stream);
    drawn = true;
}

void ProgressReporter::clear()
{
    if (! drawn)
        return;

    std::fprintf (stream, "\r\033[K");
    std::fflush (stream);
    drawn = false;
}
