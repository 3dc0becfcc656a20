// The command line: tarvelo [--help | --version] [--] [FILE], where FILE is a path or a file://
// URI of this machine. Read before the window system starts, so that --help needs no display.
#include <cstdio>
#include <cstring>

#include "app/app.h"

#define EXIT_USAGE 2

static const CHAR szUsage[] =
    "usage: tarvelo [FILE]\n"
    "Shows the images of an OS/2 or Windows icon or pointer file side by side.\n"
    "FILE is a path or a file:// URI.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n";

static int HexDigit(CHAR ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

// TRUE when psz begins with pszPrefix, ASCII letters in either case.
static BOOL HasPrefix(PCSZ psz, PCSZ pszPrefix)
{
    for (; *pszPrefix; psz++, pszPrefix++)
        if (*psz == '\0' || (*psz | 0x20) != (*pszPrefix | 0x20))
            return FALSE;
    return TRUE;
}

// The path of a file URI, written over pszOut when it is not NULL (a path is never longer than
// its URI, so it may be the URI itself). "file:///P" and "file://localhost/P" name P on this
// machine; "%XX" stands for the byte XX. FALSE for a URI of another host, a bad escape, an escaped
// zero byte, or a query or fragment part.
static BOOL DecodeFileUri(PCSZ pszUri, PSZ pszOut)
{
    PCSZ pszIn;

    if (!HasPrefix(pszUri, "file://"))
        return FALSE;
    pszIn = pszUri + 7;
    if (HasPrefix(pszIn, "localhost/"))
        pszIn += 9;
    if (*pszIn != '/')
        return FALSE;

    for (; *pszIn; pszIn++) {
        CHAR ch = *pszIn;

        if (ch == '?' || ch == '#')
            return FALSE;
        if (ch == '%') {
            int iHigh = HexDigit(pszIn[1]);
            int iLow = iHigh < 0 ? -1 : HexDigit(pszIn[2]);
            if (iLow < 0 || (iHigh == 0 && iLow == 0))
                return FALSE;
            ch = (CHAR)(iHigh * 16 + iLow);
            pszIn += 2;
        }
        if (pszOut)
            *pszOut++ = ch;
    }
    if (pszOut)
        *pszOut = '\0';
    return TRUE;
}

int ParseCommandLine(int argc, char** argv, PCSZ* ppszFile)
{
    BOOL fOptions = TRUE;
    int i;

    *ppszFile = NULL;
    for (i = 1; i < argc; i++) {
        PSZ pszArg = argv[i];

        if (fOptions && strcmp(pszArg, "--") == 0) {
            fOptions = FALSE;
        } else if (fOptions && strcmp(pszArg, "--help") == 0) {
            fputs(szUsage, stdout);
            return 0;
        } else if (fOptions && strcmp(pszArg, "--version") == 0) {
            printf("tarvelo %s\n", TARVELO_VERSION);
            return 0;
        } else if (fOptions && pszArg[0] == '-' && pszArg[1] != '\0') {
            fprintf(stderr, "tarvelo: unknown option %s\n%s", pszArg, szUsage);
            return EXIT_USAGE;
        } else if (*ppszFile) {
            fprintf(stderr, "tarvelo: one file at a time\n%s", szUsage);
            return EXIT_USAGE;
        } else {
            if (HasPrefix(pszArg, "file:")) {
                if (!DecodeFileUri(pszArg, NULL)) {
                    fprintf(stderr, "tarvelo: %s is not a file URI of this machine\n", pszArg);
                    return EXIT_USAGE;
                }
                DecodeFileUri(pszArg, pszArg);
            }
            *ppszFile = pszArg;
        }
    }
    return -1;
}
