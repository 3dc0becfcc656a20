// Opening a file: the "~Open..." command, a file named by its path (the command line, a drop, a
// recent file) and the steps of a walk. Each loads the file (a program: one of its icon and
// pointer resources), shows it, fits the frame to it and names it in the title, or says why it
// shows nothing and changes nothing.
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

void SetFileTitle(void) {
    CHAR szTitle[sizeof(szTitlePrefix) + CCHMAXPATH + 2 * CCH_RESOURCETEXT];
    CHAR szResource[CCH_RESOURCETEXT] = "";
    CHAR szShown[CCHMAXPATH + CCH_RESOURCETEXT];

    if (QueryResourceText(szResource, sizeof(szResource)))
        snprintf(szShown, sizeof(szShown), "%.*s, %s", CCHMAXPATH - 1, szFileName, szResource);
    else
        snprintf(szShown, sizeof(szShown), "%.*s", CCHMAXPATH - 1, szFileName);
    snprintf(szTitle, sizeof(szTitle), "%s%s [%s format]", szTitlePrefix, szShown, FileFormatName());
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
// directory. A program shows its first icon or pointer resource that shows (its last with
// fLastResource). A file that shows nothing leaves the images, the title and szFileName as they
// were; unless fQuiet a message box says why, and Next and Previous go on from that file.
static BOOL OpenIconPath(HWND hwnd, PCSZ pszName, PCSZ pszPath, BOOL fQuiet, BOOL fLastResource) {
    std::string why;
    BOOL fShown;

    WinSetPointer(HWND_DESKTOP, hptrWait);
    fIconFile = IsIconFileName(pszName);
    switch (OpenProgramFile(pszPath, fLastResource, why)) {
        case PROGRAM_SHOWN: fShown = TRUE; break;
        case PROGRAM_FAILED: fShown = FALSE; break;
        default: {
            ICONSTATUS status = LoadIconFile(pszPath, fIconFile);
            fShown = status == ICON_OK;
            why = DescribeIconStatus(status);
            if (fShown) ForgetProgram();
        }
    }
    WinSetPointer(HWND_DESKTOP, hptrArrow);
    if (fShown || !fQuiet) NoteShownFile(pszName, pszPath == pszName);
    if (!fShown) {
        if (!fQuiet) ShowOpenFailure(FullName(pszPath).c_str(), why.c_str());
        return FALSE;
    }

    if (pszName != szFileName) snprintf(szFileName, sizeof(szFileName), "%s", pszName);
    NoteShownPath(pszPath);
    ShowNewImages(hwnd);
    SetFileTitle();
    return TRUE;
}

BOOL OpenIconFile(HWND hwnd) { return OpenIconPath(hwnd, szFileName, szFileName, FALSE, FALSE); }

BOOL OpenListedFile(HWND hwnd, PCSZ pszName, BOOL fLastResource) {
    return OpenIconPath(hwnd, pszName, pszName, TRUE, fLastResource);
}

static const CHAR szOpenDialogKey[] = "opendialog";

// The Open dialog at the size it had when it last ended, kept in the settings as "CXxCY" pels.
static BOOL RunOpenDialog(void) {
    OPENDLGSIZE size = {0, 0}, sizeBefore;
    CHAR szValue[32];
    long cx, cy;
    char chEnd;
    BOOL fOpened;

    if (QuerySetting(szOpenDialogKey, szValue, sizeof(szValue)) &&
        std::sscanf(szValue, "%ldx%ld%c", &cx, &cy, &chEnd) == 2 && cx > 0 && cy > 0 && cx <= 0x7FFF && cy <= 0x7FFF) {
        size.cx = cx;
        size.cy = cy;
    }
    sizeBefore = size;
    fOpened = WinDlgBox(HWND_DESKTOP, hwndFrame, OpenDlgProc, NULLHANDLE, IDD_OPEN, &size) == TRUE;
    if (size.cx > 0 && size.cy > 0 && (size.cx != sizeBefore.cx || size.cy != sizeBefore.cy)) {
        std::snprintf(szValue, sizeof(szValue), "%ldx%ld", (long)size.cx, (long)size.cy);
        WriteSetting(szOpenDialogKey, szValue);
    }
    return fOpened;
}

void OpenCommand(HWND hwnd) {
    if (!RunOpenDialog()) return;
    EndWalkList();
    if (OpenIconFile(hwnd)) AddRecentFile();
}

BOOL OpenFilePath(HWND hwnd, PCSZ pszPath, BOOL fQuiet, BOOL fLastResource) {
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
    return OpenIconPath(hwnd, pszName, fEntered ? pszName : pszPath, fQuiet, fLastResource);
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
