#include "TemporaryHome.h"
#include "TestRunner.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// JUCE finds LV2 plug-ins only in ~/.lv2 and the system folders (it ignores LV2_PATH), so the
// private home gets a .lv2 folder that links the built bundle, or the one NORVANE_HOST_LV2_BUNDLE
// names (such as the copy a package installs).
void linkBuiltLv2Bundle (const juce::File& home)
{
    const auto folder = home.getChildFile (".lv2");
    folder.createDirectory();
    const auto* other = std::getenv ("NORVANE_HOST_LV2_BUNDLE");
    juce::File (other != nullptr && *other != 0 ? other : NORVANE_LV2_BUNDLE).createSymbolicLink (folder.getChildFile ("Norvane.lv2"), true);
}
}

int main (int argc, char** argv)
{
    const TemporaryHome home ("norvane-tests");
    linkBuiltLv2Bundle (home.folder);

    installXErrorHandlers();
    return runAllTestsWithFramework (argc, argv);
}
