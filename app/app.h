// The main window: start-up and shut-down, the client window "ROPs", the Open command, and the
// services that let a plain window carry the controls of a dialog template.
#ifndef TARVELO_APP_H
#define TARVELO_APP_H

#include <string>
#include <vector>

#include "os2.h"
#include "program/handles.h"

extern BOOL fIconFile;  // the chosen name ends in ".ico": the loader converts a Windows file as an icon

// The command line, read before the window system starts. Returns -1 when the program is to run,
// with files holding the paths and URIs to open (argv's own strings, none for none); otherwise the
// exit status: 0 after --help or --version (1 when stdout could not take the text), 2 after a bad
// option, the usage text then on stderr.
int ParseCommandLine(int argc, char** argv, std::vector<PCSZ>& files);

// The whole life of the program, from WinInitialize to WinTerminate; main returns its result,
// which is 0 on every path. The cFiles paths or file URIs at apszFiles are opened once the main
// window shows: the first, with the others the list that Next and Previous walk.
int RunProgram(ULONG cFiles, const PCSZ* apszFiles);

HWND CreateFrameWindow(HWND hwndParent, ULONG flStyle, ULONG flCreateFlags, PCSZ pszClientClass, PCSZ pszTitle,
                       ULONG flClientStyle, HMODULE hmod, ULONG idResources, PHWND phwndClient, LONG x, LONG y, LONG cx,
                       LONG cy);

MRESULT ClientWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
void LayoutImages(HWND hwnd);
// Grows the main frame until the client holds every image with its bevel and a gap around the
// row, as far as the desktop's work area allows; never shrinks it.
void FitFrameToImages(HWND hwnd);

// "~Open...": runs the Open dialog and opens the chosen file with OpenIconFile.
void OpenCommand(HWND hwnd);
// Opens szFileName (a name in the current directory): loads it, lays it out, fits the frame and
// names it in the title; says in a message box why a file shows nothing. TRUE when it shows.
BOOL OpenIconFile(HWND hwnd);
// Opens the name in the current directory as a step of a walk: a file that shows nothing changes
// nothing and says nothing. TRUE when it shows.
BOOL OpenListedFile(HWND hwnd, PCSZ pszName);
// Opens a file named by its path as if it had been chosen in the Open dialog: its drive and
// directory become current and its bare name goes to szFileName. Quiet as OpenListedFile when
// fQuiet is set, else as OpenIconFile.
BOOL OpenFilePath(HWND hwnd, PCSZ pszPath, BOOL fQuiet);
// The message box that says why a file shows nothing: "NAME" followed by the words pszWhy.
void ShowOpenFailure(PCSZ pszName, PCSZ pszWhy);
// Makes the directory of a full name "X:\DIR" and its drive current; FALSE when it cannot be.
BOOL EnterDirectory(PCSZ pszFullDir);

// Browsing (browse.cpp). The file shown is the one last opened; NoteShownFile records its
// directory, the current one. Next and Previous (iStep 1 or -1) open the next file that shows
// of that directory, in the Open dialog's order, or of the list of files given at once; at the
// ends they sound the alarm.
void NoteShownFile(void);
void NoteShownPath(PCSZ pszPath);  // recent.cpp: the host path of the file shown
void StepFile(HWND hwnd, LONG iStep);
// Opens the first of the paths or file URIs (each URI that cannot be used gets its message box;
// with fUris, everything is taken as a URI); several make the list that Next and Previous walk.
void OpenFileList(HWND hwnd, ULONG cFiles, const PCSZ* apszFiles, BOOL fUris);
// Back to walking the directory of the file shown (a file opened on its own).
void EndWalkList(void);
// Files dropped on the client (DM_DROP): their URIs are kept, and opened by OpenDroppedFiles
// as OpenFileList opens files, when the client's WM_OPENDROPPED comes.
#define WM_OPENDROPPED (WM_USER + 0x20)
void TakeDroppedFiles(const DRAGFILES* pdf);
void OpenDroppedFiles(HWND hwnd);

// Recent files (recent.cpp), kept in the settings, most recent first: the file just opened goes
// first; the File menu's list is filled again from the settings whenever the menu opens; a
// command IDM_RECENT1 + k opens the k-th, IDM_CLEARRECENT empties the list.
void AddRecentFile(void);
void FillRecentMenu(HWND hwnd);
void OpenRecentFile(HWND hwnd, ULONG k);
void ClearRecentFiles(HWND hwnd);

// The View menu: composes the images over the backdrop of a command IDM_WHITE to
// IDM_CHECKERBOARD, checks its menu item and keeps the choice for the next start.
void SetBackdrop(HWND hwnd, ULONG idm);

// The settings file (settings.cpp): the values of a key's lines "key=value", in file order, none
// when it cannot be read; and replacing them, the other keys' lines kept. A value that holds a
// newline is left out.
std::vector<std::string> QuerySettingValues(PCSZ pszKey);
void SaveSettingValues(PCSZ pszKey, const std::vector<std::string>& values);
// The backdrop setting: the IDM_* of the kept choice, IDM_WHITE when none can be read; and
// keeping one.
ULONG LoadBackdropSetting(void);
void SaveBackdropSetting(ULONG idm);

// Edit, Copy (editcmd.cpp): the image aImages[iImage] onto the clipboard, transparent where it
// is, every other pel as it looks over white; the alarm when there is no such image.
void CopyImage(HWND hwnd, LONG iImage);

APIRET CreateDlgControls(HWND hwnd, ULONG idDlg);
MRESULT NavigateControls(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

#endif
