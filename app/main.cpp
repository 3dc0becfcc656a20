/*
 * A negative parse result starts the program; any other is the exit code.
 */
#include "app/app.h"

int main(int argc, char** argv) {
    std::vector<PCSZ> files;
    int iExit = ParseCommandLine(argc, argv, files);

    if (iExit >= 0) return iExit;
    return RunProgram((ULONG)files.size(), files.data());
}
