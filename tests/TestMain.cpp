#include "TemporaryHome.h"

#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

int main (int argc, char** argv)
{
    const TemporaryHome home ("norvane-tests");

    // With a display, JUCE installs its X error handlers only for an application; without
    // them the first window on a bare X server ends the process.
    if (std::getenv ("DISPLAY") != nullptr)
        juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; };

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ::testing::InitGoogleTest (&argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
