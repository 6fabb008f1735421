#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

// An empty home folder for this process, removed again at the end: the processor writes its
// preset folder below the home, which must never be the user's real one, and every run starts
// from nothing. Needs only the framework's core, so programs that build the framework
// themselves (the host tests, the side-by-side host) use it too. Windows finds the application
// data folder through the user's profile, never through a variable: there the folder is only
// scratch space, and runs take a throwaway profile instead (a Wine prefix of their own).
class TemporaryHome
{
public:
    explicit TemporaryHome (const juce::String& prefix)
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile (prefix + "-" + juce::String (juce::Random::getSystemRandom().nextInt64())))
    {
        folder.createDirectory();
       #if ! JUCE_WINDOWS
        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
       #endif
    }

    ~TemporaryHome() { folder.deleteRecursively(); }

    const juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (TemporaryHome)
};
