// Whether a file counts as an icon file, judged by its name.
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
