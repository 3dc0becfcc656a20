// The "~Open..." command: choose a file, load it, show it and name it in the title.
#include <cstdio>

#include "app/app.h"
#include "iconfile/iconfile.h"
#include "opendlg/opendlg.h"
#include "resources/ids.h"

BOOL fIconFile = FALSE;

static const CHAR szTitlePrefix[] = "Tarvelo - ";

static PCSZ FormatSuffix(void)
{
    if (fWinFormat)
        return " [Windows 3.x format]";
    if (fOS2v2Format)
        return " [OS/2 2.x format]";
    return " [OS/2 1.x format]";
}

void OpenCommand(HWND hwnd)
{
    CHAR szTitle[sizeof(szTitlePrefix) + CCHMAXPATH + 32];

    if (!WinDlgBox(HWND_DESKTOP, hwndFrame, OpenDlgProc, NULLHANDLE, IDD_OPEN, NULL))
        return;

    WinSetPointer(HWND_DESKTOP, hptrWait);
    fIconFile = IsIconFileName(szFileName);
    LoadIconFile(szFileName, fIconFile);
    LayoutImages(hwnd);
    WinInvalidateRect(hwnd, NULL, FALSE);

    snprintf(szTitle, sizeof(szTitle), "%s%.*s%s", szTitlePrefix, CCHMAXPATH - 1, szFileName, FormatSuffix());
    WinSetWindowText(hwndFrame, szTitle);

    WinSetPointer(HWND_DESKTOP, hptrArrow);
}
