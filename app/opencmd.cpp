// Opening a file: the "~Open..." command, a file named by its path (the command line, a drop, a
// recent file) and the steps of a walk. Each loads the file, shows it, fits the frame to it and
// names it in the title, or says why it shows nothing and changes nothing.
#include <cstdio>
#include <cstring>
#include <string>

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

void ShowOpenFailure(PCSZ pszName, PCSZ pszWhy) {
    std::string text = "\"" + std::string(pszName) + "\" " + pszWhy + ".";

    WinMessageBox(HWND_DESKTOP, hwndFrame, text.c_str(), "Tarvelo", IDD_OPENFAILURE, MB_OK | MB_ERROR | MB_MOVEABLE);
}

// The name a message gives for the file at pszPath: in full, "C:\DIR\NAME", as the Open
// dialog shows folders; as given when it lies on no drive.
static std::string FullName(PCSZ pszPath) {
    CHAR szFull[CCHMAXPATH * 16];

    if (DosQueryPathInfo(pszPath, FIL_QUERYFULLNAME, szFull, sizeof(szFull)) != NO_ERROR) return pszPath;
    return szFull;
}

// Loads pszPath, whose bare name is pszName; fInCurrentDir when pszPath is pszName in the current
// directory. A file that shows nothing leaves the images, the title and szFileName as they were;
// unless fQuiet a message box says why, and Next and Previous go on from that file.
static BOOL OpenIconPath(HWND hwnd, PCSZ pszName, PCSZ pszPath, BOOL fQuiet) {
    ICONSTATUS status;

    WinSetPointer(HWND_DESKTOP, hptrWait);
    fIconFile = IsIconFileName(pszName);
    status = LoadIconFile(pszPath, fIconFile);
    WinSetPointer(HWND_DESKTOP, hptrArrow);
    if (status == ICON_OK || !fQuiet) NoteShownFile(pszName, pszPath == pszName);
    if (status != ICON_OK) {
        if (!fQuiet) ShowOpenFailure(FullName(pszPath).c_str(), DescribeIconStatus(status));
        return FALSE;
    }

    if (pszName != szFileName) snprintf(szFileName, sizeof(szFileName), "%s", pszName);
    NoteShownPath(pszPath);
    ShowNewImages(hwnd);
    SetTitle();
    return TRUE;
}

BOOL OpenIconFile(HWND hwnd) { return OpenIconPath(hwnd, szFileName, szFileName, FALSE); }

BOOL OpenListedFile(HWND hwnd, PCSZ pszName) { return OpenIconPath(hwnd, pszName, pszName, TRUE); }

void OpenCommand(HWND hwnd) {
    if (!WinDlgBox(HWND_DESKTOP, hwndFrame, OpenDlgProc, NULLHANDLE, IDD_OPEN, NULL)) return;
    EndWalkList();
    if (OpenIconFile(hwnd)) AddRecentFile();
}

BOOL OpenFilePath(HWND hwnd, PCSZ pszPath, BOOL fQuiet) {
    CHAR szDir[CCHMAXPATH * 16];
    CHAR szFullDir[CCHMAXPATH * 16];
    PCSZ pszName = strrchr(pszPath, '/');
    size_t cchDir;
    BOOL fEntered = FALSE;

    pszName = pszName ? pszName + 1 : pszPath;
    if (!*pszName) pszName = pszPath;

    // The file's directory becomes the current drive and directory, where the Open dialog starts.
    cchDir = (size_t)(pszName - pszPath);
    if (strlen(pszName) >= sizeof(szFileName)) {
        fEntered = FALSE;
    } else if (cchDir == 0) {
        fEntered = TRUE;
    } else if (cchDir < sizeof(szDir)) {
        memcpy(szDir, pszPath, cchDir);
        szDir[cchDir] = '\0';
        fEntered = DosQueryPathInfo(szDir, FIL_QUERYFULLNAME, szFullDir, sizeof(szFullDir)) == NO_ERROR &&
                   EnterDirectory(szFullDir);
    }

    // Where it cannot be entered, the path as given still says why the file cannot be opened.
    return OpenIconPath(hwnd, pszName, fEntered ? pszName : pszPath, fQuiet);
}

BOOL EnterDirectory(PCSZ pszFullDir) {
    // The drive's directory first: a directory that cannot be entered leaves the drive as well.
    return DosSetCurrentDir(pszFullDir) == NO_ERROR && DosSetDefaultDisk((ULONG)(pszFullDir[0] - 'A' + 1)) == NO_ERROR;
}

BOOL QueryCurrentFolder(PSZ pszDir, ULONG cchDir) {
    ULONG ulDrive, ulMap, cbDir = cchDir - 3;

    if (cchDir < 4 || DosQueryCurrentDisk(&ulDrive, &ulMap) != NO_ERROR) return FALSE;
    pszDir[0] = (CHAR)('A' + ulDrive - 1);
    pszDir[1] = ':';
    pszDir[2] = '\\';
    return DosQueryCurrentDir(ulDrive, (PBYTE)pszDir + 3, &cbDir) == NO_ERROR;
}
