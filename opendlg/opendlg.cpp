// The Open dialog's procedure: the refresh, directory and drive changes, and the chosen file.
#include <cstdio>

#include "opendlg/opendlg.h"
#include "program/handles.h"
#include "resources/ids.h"

LONG iLastFile = LIT_NONE;
CHAR szFileName[CCHMAXPATH];

void RefreshOpenDlg(HWND hwndDlg) {
    CHAR szCount[CCHMAXPATH];
    HWND hwndDrives, hwndDirs, hwndFiles;
    LONG cFiles;

    hwndDrives = WinWindowFromID(hwndDlg, IDC_DRIVES);
    hwndDirs = WinWindowFromID(hwndDlg, IDC_DIRS);
    hwndFiles = WinWindowFromID(hwndDlg, IDC_FILES);
    cFiles = FillLists(hwndDrives, hwndDirs, hwndFiles);
    // The drive list shows the drive that the lists were read from, also after a refused change.
    if (fDrivesListed) SelectCurrentDrive(hwndDrives);
    snprintf(szCount, sizeof(szCount), "%d", (int)cFiles);
    WinSetDlgItemText(hwndDlg, IDC_FILECOUNT, szCount);
    ShowPathAndVolume(hwndDlg, IDC_PATH, IDC_VOLUME, IDC_FREE);
}

// The text of the selected entry of a list or combo box; FALSE when nothing is selected.
static BOOL QuerySelectedText(HWND hwndDlg, ULONG idList, PSZ pszText, SHORT cchText) {
    SHORT iItem;

    pszText[0] = '\0';
    iItem = SHORT1FROMMR(WinSendDlgItemMsg(hwndDlg, idList, LM_QUERYSELECTION, MPVOID, MPVOID));
    if (iItem == LIT_NONE) return FALSE;
    WinSendDlgItemMsg(hwndDlg, idList, LM_QUERYITEMTEXT, MPFROM2SHORT(iItem, cchText), MPFROMP(pszText));
    return pszText[0] != '\0';
}

void FolderControl(HWND hwnd, USHORT id, USHORT usNotify) {
    CHAR szItem[CCHMAXPATH];
    ULONG ulDrive, ulCurrent, ulMap;

    if (id == IDC_DIRS && usNotify == LN_ENTER) {
        if (QuerySelectedText(hwnd, IDC_DIRS, szItem, sizeof(szItem))) DosSetCurrentDir(szItem);
        RefreshOpenDlg(hwnd);
    } else if (id == IDC_DRIVES && (usNotify == CBN_ENTER || usNotify == CBN_LBSELECT)) {
        // Moving the selection goes to that drive at once, so that the list never shows a drive
        // other than the one the path and the lists are of; Enter reads the lists again.
        ulDrive = 0;
        if (QuerySelectedText(hwnd, IDC_DRIVES, szItem, sizeof(szItem))) ulDrive = (ULONG)((szItem[0] & ~0x20) - 0x40);
        DosQueryCurrentDisk(&ulCurrent, &ulMap);
        if (usNotify == CBN_LBSELECT && ulDrive == ulCurrent) return;
        if (ulDrive != 0) DosSetDefaultDisk(ulDrive);
        RefreshOpenDlg(hwnd);
    }
}

static void OpenDlgControl(HWND hwnd, USHORT id, USHORT usNotify) {
    if (id == IDC_FILES && usNotify == LN_ENTER)
        WinSendMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_OK), MPVOID);
    else
        FolderControl(hwnd, id, usNotify);
}

static void OpenDlgCommand(HWND hwnd, USHORT usCommand) {
    if (usCommand == DID_OK) {
        iLastFile = (SHORT)SHORT1FROMMR(WinSendDlgItemMsg(hwnd, IDC_FILES, LM_QUERYSELECTION, MPVOID, MPVOID));
        if (iLastFile == LIT_NONE) return;
        WinSendDlgItemMsg(hwnd, IDC_FILES, LM_QUERYITEMTEXT, MPFROM2SHORT(iLastFile, sizeof(szFileName)),
                          MPFROMP(szFileName));
        WinDismissDlg(hwnd, TRUE);
    } else if (usCommand == DID_CANCEL) {
        WinDismissDlg(hwnd, FALSE);
    }
}

MRESULT OpenDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_INITDLG:
            WinSetPointer(HWND_DESKTOP, hptrWait);
            fDrivesListed = FALSE;
            RefreshOpenDlg(hwnd);
            if (iLastFile != LIT_NONE)
                WinSendDlgItemMsg(hwnd, IDC_FILES, LM_SELECTITEM, MPFROMSHORT(iLastFile), MPFROMSHORT(TRUE));
            StartOpenDlgSizing(hwnd, (POPENDLGSIZE)mp2);
            WinSetPointer(HWND_DESKTOP, hptrArrow);
            return (MRESULT)FALSE;

        case WM_SIZE: LayOutOpenDlg(hwnd); break;

        case WM_DESTROY: EndOpenDlgSizing(hwnd); break;

        case WM_CONTROL: OpenDlgControl(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1)); return (MRESULT)0;

        case WM_COMMAND: OpenDlgCommand(hwnd, SHORT1FROMMP(mp1)); return (MRESULT)0;

        case WM_CLOSE: WinDismissDlg(hwnd, FALSE); return (MRESULT)0;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
