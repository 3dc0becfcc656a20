// The main window: start-up and shut-down, the client window "ROPs", the Open command, and the
// services that let a plain window carry the controls of a dialog template.
#ifndef TARVELO_APP_H
#define TARVELO_APP_H

#include "os2.h"
#include "program/handles.h"

extern BOOL fIconFile;  // the chosen name ends in ".ico": the loader converts a Windows file as an icon

// The whole life of the program, from WinInitialize to WinTerminate; main returns its result,
// which is 0 on every path.
int RunProgram(void);

HWND CreateFrameWindow(HWND hwndParent, ULONG flStyle, ULONG flCreateFlags, PCSZ pszClientClass, PCSZ pszTitle,
                       ULONG flClientStyle, HMODULE hmod, ULONG idResources, PHWND phwndClient, LONG x, LONG y,
                       LONG cx, LONG cy);

MRESULT ClientWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
void LayoutImages(HWND hwnd);

// "~Open...": runs the Open dialog, loads the chosen file, lays it out and names it in the title.
void OpenCommand(HWND hwnd);

APIRET CreateDlgControls(HWND hwnd, ULONG idDlg);
MRESULT NavigateControls(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

#endif
