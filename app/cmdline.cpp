// The command line: tarvelo [--help | --version] [--] [FILE...], where each FILE is a path or a
// file:// URI of this machine. Read before the window system starts, so that --help needs no
// display; a FILE that cannot be used is said in the window, as a file chosen there would be.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/app.h"

#define EXIT_USAGE 2

static const CHAR szUsage[] =
    "usage: tarvelo [FILE...]\n"
    "Shows the images of an OS/2 or Windows icon or pointer file, or the icons of a\n"
    "program, side by side. Each FILE is a path or a file:// URI. The first that can\n"
    "be shown is opened; Next and Previous (Page Down and Page Up) go through them all.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n";

// 0 when stdout took the text in full, else 1 with the reason.
static int FinishStdout(void) {
    if (fflush(stdout) == 0 && !ferror(stdout)) return 0;
    fprintf(stderr, "tarvelo: cannot write to stdout: %s\n", strerror(errno));
    return 1;
}

int ParseCommandLine(int argc, char** argv, std::vector<PCSZ>& files) {
    BOOL fOptions = TRUE;
    int i;

    files.clear();
    for (i = 1; i < argc; i++) {
        PSZ pszArg = argv[i];

        if (fOptions && strcmp(pszArg, "--") == 0) {
            fOptions = FALSE;
        } else if (fOptions && strcmp(pszArg, "--help") == 0) {
            fputs(szUsage, stdout);
            return FinishStdout();
        } else if (fOptions && strcmp(pszArg, "--version") == 0) {
            printf("tarvelo %s\n", TARVELO_VERSION);
            return FinishStdout();
        } else if (fOptions && pszArg[0] == '-' && pszArg[1] != '\0') {
            fprintf(stderr, "tarvelo: unknown option %s\n%s", pszArg, szUsage);
            return EXIT_USAGE;
        } else {
            files.push_back(pszArg);
        }
    }
    return -1;
}
