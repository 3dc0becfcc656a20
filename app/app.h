// The main window: start-up and shut-down, the client window "ROPs", the Open command, and the
// services that let a plain window carry the controls of a dialog template.
#ifndef TARVELO_APP_H
#define TARVELO_APP_H

#include "os2.h"
#include "program/handles.h"

extern BOOL fIconFile;  // the chosen name ends in ".ico": the loader converts a Windows file as an icon

// The command line, read before the window system starts. Returns -1 when the program is to run,
// with *ppszFile the file to open first (a path; a file URI is decoded in place) or NULL for none;
// otherwise the exit status: 0 after --help or --version (1 when stdout could not take the text),
// 2 after a bad argument, the usage text then on stderr.
int ParseCommandLine(int argc, char** argv, PCSZ* ppszFile);

// The whole life of the program, from WinInitialize to WinTerminate; main returns its result,
// which is 0 on every path. pszFile (or NULL) is opened once the main window shows.
int RunProgram(PCSZ pszFile);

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
// names it in the title; says in a message box why a file shows nothing.
void OpenIconFile(HWND hwnd);
// Opens a file named on the command line as if it had been chosen in the Open dialog: its
// drive and directory become current and its bare name goes to szFileName.
void OpenStartFile(HWND hwnd, PCSZ pszPath);

// The View menu: composes the images over the backdrop of a command IDM_WHITE to
// IDM_CHECKERBOARD, checks its menu item and keeps the choice for the next start.
void SetBackdrop(HWND hwnd, ULONG idm);

// The setting file of the backdrop (settings.cpp): the IDM_* of the kept choice, IDM_WHITE when
// none can be read; and keeping one.
ULONG LoadBackdropSetting(void);
void SaveBackdropSetting(ULONG idm);

APIRET CreateDlgControls(HWND hwnd, ULONG idDlg);
MRESULT NavigateControls(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

#endif
