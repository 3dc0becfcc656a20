// Opening a file: the "~Open..." command and the file named on the command line. Both load the
// file, show it, fit the frame to it and name it in the title, or say why it shows nothing.
#include <cstdio>
#include <cstring>

#include "app/app.h"
#include "opendlg/opendlg.h"
#include "program/images.h"
#include "resources/ids.h"

BOOL fIconFile = FALSE;

static const CHAR szTitlePrefix[] = "Tarvelo - ";

PCSZ FileFormatName(void) {
    if (fmtFile == ICONFORMAT_WINDOWS) return "Windows 3.x";
    if (fmtFile == ICONFORMAT_OS2V2) return "OS/2 2.x";
    return "OS/2 1.x";
}

static void SetTitle(void) {
    CHAR szTitle[sizeof(szTitlePrefix) + CCHMAXPATH + 32];

    snprintf(szTitle, sizeof(szTitle), "%s%.*s [%s format]", szTitlePrefix, CCHMAXPATH - 1, szFileName,
             FileFormatName());
    WinSetWindowText(hwndFrame, szTitle);
}

static void ShowLoadFailure(ICONSTATUS status) {
    CHAR szText[CCHMAXPATH + 128];

    snprintf(szText, sizeof(szText), "\"%.*s\" %s.", CCHMAXPATH - 1, szFileName, DescribeIconStatus(status));
    WinMessageBox(HWND_DESKTOP, hwndFrame, szText, "Tarvelo", IDD_OPENFAILURE, MB_OK | MB_ERROR | MB_MOVEABLE);
}

static void OpenIconPath(HWND hwnd, PCSZ pszPath) {
    ICONSTATUS status;

    WinSetPointer(HWND_DESKTOP, hptrWait);
    fIconFile = IsIconFileName(szFileName);
    status = LoadIconFile(pszPath, fIconFile);
    WinSetPointer(HWND_DESKTOP, hptrArrow);

    if (status != ICON_OK) {
        // The images of the file before stay on screen, and the title that names their file.
        ShowLoadFailure(status);
        return;
    }

    ShowNewImages(hwnd);
    SetTitle();
}

void OpenIconFile(HWND hwnd) { OpenIconPath(hwnd, szFileName); }

void OpenCommand(HWND hwnd) {
    if (!WinDlgBox(HWND_DESKTOP, hwndFrame, OpenDlgProc, NULLHANDLE, IDD_OPEN, NULL)) return;
    OpenIconFile(hwnd);
}

void OpenStartFile(HWND hwnd, PCSZ pszPath) {
    CHAR szDir[CCHMAXPATH * 16];
    CHAR szFullDir[CCHMAXPATH * 16];
    PCSZ pszName = strrchr(pszPath, '/');
    size_t cchDir;
    BOOL fEntered = FALSE;

    pszName = pszName ? pszName + 1 : pszPath;
    snprintf(szFileName, sizeof(szFileName), "%s", *pszName ? pszName : pszPath);

    // The file's directory becomes the current drive and directory, where the Open dialog starts.
    cchDir = (size_t)(pszName - pszPath);
    if (!*pszName || strlen(pszName) >= sizeof(szFileName)) {
        fEntered = FALSE;
    } else if (cchDir == 0) {
        fEntered = TRUE;
    } else if (cchDir < sizeof(szDir)) {
        memcpy(szDir, pszPath, cchDir);
        szDir[cchDir] = '\0';
        // The drive's directory first: a directory that cannot be entered leaves the drive as well.
        fEntered = DosQueryPathInfo(szDir, FIL_QUERYFULLNAME, szFullDir, sizeof(szFullDir)) == NO_ERROR &&
                   DosSetCurrentDir(szFullDir) == NO_ERROR &&
                   DosSetDefaultDisk((ULONG)(szFullDir[0] - 'A' + 1)) == NO_ERROR;
    }

    // Where it cannot be entered, the path as given still says why the file cannot be opened.
    OpenIconPath(hwnd, fEntered ? szFileName : pszPath);
}
