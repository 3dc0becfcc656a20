// Names of files as the viewer and the tools are given them: whether a name counts as an icon
// file, and the path of a file URI.
#include <cstring>

#include "iconfile/iconfile.h"

BOOL IsIconFileName(PCSZ pszName) {
    if (!pszName) return FALSE;
    PCSZ pszExt = std::strrchr(pszName, '.');
    if (!pszExt || std::strlen(pszExt) != 4) return FALSE;
    static const char szIco[] = ".ico";
    for (int i = 0; i < 4; ++i) {
        char ch = pszExt[i];
        if (ch >= 'A' && ch <= 'Z') ch = (char)(ch - 'A' + 'a');
        if (ch != szIco[i]) return FALSE;
    }
    return TRUE;
}

namespace {

int HexDigit(CHAR ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

// TRUE when psz begins with pszPrefix, ASCII letters in either case.
BOOL HasPrefix(PCSZ psz, PCSZ pszPrefix) {
    for (; *pszPrefix; psz++, pszPrefix++)
        if (*psz == '\0' || (*psz | 0x20) != (*pszPrefix | 0x20)) return FALSE;
    return TRUE;
}

}  // namespace

BOOL IsFileUri(PCSZ psz) { return HasPrefix(psz, "file:"); }

BOOL DecodeFileUri(PCSZ pszUri, PSZ pszOut) {
    if (!HasPrefix(pszUri, "file://")) return FALSE;
    PCSZ pszIn = pszUri + 7;
    if (HasPrefix(pszIn, "localhost/")) pszIn += 9;
    if (*pszIn != '/') return FALSE;
    for (; *pszIn; pszIn++) {
        CHAR ch = *pszIn;
        if (ch == '?' || ch == '#') return FALSE;
        if (ch == '%') {
            const int iHigh = HexDigit(pszIn[1]);
            const int iLow = iHigh < 0 ? -1 : HexDigit(pszIn[2]);
            if (iLow < 0 || (iHigh == 0 && iLow == 0)) return FALSE;
            ch = (CHAR)(iHigh * 16 + iLow);
            pszIn += 2;
        }
        if (pszOut) *pszOut++ = ch;
    }
    if (pszOut) *pszOut = '\0';
    return TRUE;
}
