// The Open dialog: drive table and drive list, path and volume lines, directory and file lists,
// and the dialog procedure that ties them together.
#ifndef TARVELO_OPENDLG_H
#define TARVELO_OPENDLG_H

#include "os2.h"

#define CDRIVESMAX 26
#define CCHDRIVEENTRY 20  // letter, ":\ ", "[ ", an 11-character label, " ]" and the zero

// Drive table, kept for the whole run and built again only when the drive map changes.
extern CHAR aszDrives[CDRIVESMAX][CCHDRIVEENTRY];
extern BOOL afNoLabel[CDRIVESMAX];
extern LONG cDrives;
extern ULONG ulDriveMap;
extern BOOL fDrivesListed;  // the drive list of this opening of the dialog has been filled

// The IDC_FILES index selected when "Open" last ran, LIT_NONE (-1) when nothing was.
extern LONG iLastFile;
// The chosen file's bare name as listed, written when the dialog ends with TRUE.
extern CHAR szFileName[CCHMAXPATH];

void BuildDriveTable(void);
APIRET AppendVolumeLabel(ULONG ulDrive, PSZ pszText);
void FillDriveList(HWND hwndDrives);
// Selects the entry of the current drive in the drive list, or none when it has none.
void SelectCurrentDrive(HWND hwndDrives);
void ShowPathAndVolume(HWND hwndDlg, ULONG idPath, ULONG idVolume, ULONG idFree);

LONG FillLists(HWND hwndDrives, HWND hwndDirs, HWND hwndFiles);
// The files of the current directory that the file list shows, inserted into hwndFiles in its
// sorted order (a list box); returns how many.
LONG ListFiles(HWND hwndFiles);
// Reads the lists and the path, volume and free space lines of a dialog with the Open dialog's
// controls (IDC_DRIVES, IDC_DIRS, IDC_PATH and the others it has) again.
void RefreshOpenDlg(HWND hwndDlg);
// The directory list's and the drive list's notifications in such a dialog: entering a directory,
// going to a drive; the lists are read again. Other notifications do nothing.
void FolderControl(HWND hwndDlg, USHORT id, USHORT usNotify);

// The Open dialog's size in pels, which the caller keeps between openings and hands to WinDlgBox
// as its creation data (or NULL): cx and cy 0 for the template's size. The dialog opens at that
// size and leaves its last size there when it ends.
typedef struct _OPENDLGSIZE {
    LONG cx;
    LONG cy;
} OPENDLGSIZE;
typedef OPENDLGSIZE* POPENDLGSIZE;
// The dialog at any size (resize.cpp): StartOpenDlgSizing notes where the template put the
// controls and brings the kept size, LayOutOpenDlg places the controls for the dialog's size (the
// lists grow, the buttons keep to their corner), EndOpenDlgSizing leaves the size in *pSize.
void StartOpenDlgSizing(HWND hwndDlg, POPENDLGSIZE pSize);
void LayOutOpenDlg(HWND hwndDlg);
void EndOpenDlgSizing(HWND hwndDlg);

MRESULT OpenDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

#endif
