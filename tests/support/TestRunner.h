#pragma once

#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

// A non-null application factory makes JUCE install its X error handlers, which a program that
// opens windows on an X server needs; no application object is ever created.
inline void installXErrorHandlers()
{
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };
}

// Runs every test with the framework initialised, and shut down again, around the whole run.
inline int runAllTestsWithFramework (int& argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    ::testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
