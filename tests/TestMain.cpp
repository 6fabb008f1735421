#include "TemporaryHome.h"
#include "TestRunner.h"

#include <cstdlib>

int main (int argc, char** argv)
{
    const TemporaryHome home ("norvane-tests");

    // Without the handlers the first window on a bare X server ends the process.
    if (std::getenv ("DISPLAY") != nullptr)
        installXErrorHandlers();

    return runAllTestsWithFramework (argc, argv);
}
