#include "TemporaryHome.h"

#include <juce_events/juce_events.h>
#include <benchmark/benchmark.h>

// The processor writes its factory presets into the user's folder; benchmarks get a temporary
// home instead, so they neither touch the real one nor depend on what it holds.
int main (int argc, char** argv)
{
    const TemporaryHome home ("norvane-benchmarks");

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        benchmark::Initialize (&argc, argv);

        if (benchmark::ReportUnrecognizedArguments (argc, argv))
            result = 1;
        else
            benchmark::RunSpecifiedBenchmarks();

        benchmark::Shutdown();
    }

    return result;
}
