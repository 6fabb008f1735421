#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdio>
#include <vector>

// What one progress line says.
struct ProgressState
{
    int filesDone = 0;
    int numFiles = 0;
    double fraction = 0.0;    // of all the audio, 0 to 1
    double speed = 0.0;       // seconds of audio per second of rendering; 0 while unknown
    double secondsLeft = 0.0; // meaningful only with a known speed
};

// "2/8 files  37%  41.3x real time  0:18 left"
juce::String progressLine (const ProgressState& state);

// A progress line belongs only on a terminal: not under --quiet, not in a pipe or a file,
// not in a CI log and not on a terminal that cannot move the cursor.
bool progressWanted (bool quiet, std::FILE* stream);

// Collects the progress of files rendered on several threads and redraws one line in place.
// Workers report through setFileFraction and fileDone; only one thread draws.
class ProgressReporter
{
public:
    ProgressReporter (std::FILE* stream, bool show, const std::vector<double>& fileSeconds);

    void setFileFraction (size_t file, double fraction);
    void fileDone (size_t file);

    ProgressState state() const;
    void draw();

    // Erases the line, so that other output starts at the left margin.
    void clear();

private:
    std::FILE* stream;
    bool show;
    std::vector<double> fileSeconds;
    double totalSeconds = 0.0;
    std::vector<std::atomic<double>> fractions;
    std::atomic<int> filesDone { 0 };
    double startMs = juce::Time::getMillisecondCounterHiRes();
    bool drawn = false;
};
