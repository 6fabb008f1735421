#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

// Every test process gets its own empty home folder, so the preset folder the processor
// writes never touches the user's real one and each run starts from nothing.
inline juce::File makeTemporaryHome()
{
    auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("norvane-tests-" + juce::String (juce::Random::getSystemRandom().nextInt64()));
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    return home;
}
