#include "app/app.h"

int main(int argc, char** argv) {
    PCSZ pszFile;
    int iExit = ParseCommandLine(argc, argv, &pszFile);

    if (iExit >= 0) return iExit;
    return RunProgram(pszFile);
}
