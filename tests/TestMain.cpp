#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

#include <cstdlib>

// Every test process gets its own empty home folder, so the preset folder the processor
// writes never touches the user's real one and each run starts from nothing.
static juce::File makeTemporaryHome()
{
    auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("norvane-tests-" + juce::String (juce::Random::getSystemRandom().nextInt64()));
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    return home;
}

int main (int argc, char** argv)
{
    const auto home = makeTemporaryHome();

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
    home.deleteRecursively();
    return result;
}
