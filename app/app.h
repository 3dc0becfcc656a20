// The main window: start-up and shut-down, the client window "ROPs", the Open command, and the
// services that let a plain window carry the controls of a dialog template.
#ifndef TARVELO_APP_H
#define TARVELO_APP_H

#include "os2.h"
#include "program/handles.h"
#include "program/view.h"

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
// Places the images at the zoom for the current size of the client: centred while the row fits,
// else from the scroll position; then shows or hides the scroll bars for it.
void LayoutImages(HWND hwnd);
// Grows the main frame about its middle until the client holds every image with its bevel and a
// gap around the row, as far as the desktop's work area allows; never shrinks it.
void FitFrameToImages(HWND hwnd);
// A newly loaded table: selects its first image, scrolls to the start, lays out, fits the frame.
void ShowNewImages(HWND hwnd);
// The images at a new zoom: laid out again, the frame fitted, the selected image in view.
void ShowZoomedImages(HWND hwnd);
// Selects the image of that index (clamped to the table) and scrolls it into view.
void SelectImage(HWND hwnd, LONG iImage);

// The row of images with its margins, in screen pels at the zoom; 0 x 0 with no images.
void QueryContentSize(LONG* pcx, LONG* pcy);
// How far the row can be scrolled in the client, and how far it is: x from the row's left end,
// y from its top.
void QueryScrollLimits(HWND hwnd, LONG* pxMax, LONG* pyMax);
void QueryScrollPos(LONG* px, LONG* py);
// Scrolls to the position (clamped to the limits), lays out and repaints.
void ScrollImagesTo(HWND hwnd, LONG x, LONG y);
// The frame's scroll bars for the layout (scroll.cpp): shown where the row does not fit, their
// sliders at the scroll position. WM_HSCROLL and WM_VSCROLL of the bars and the wheel.
void UpdateScrollBars(HWND hwnd);
void ScrollCommand(HWND hwnd, ULONG msg, MPARAM mp2);

// The layout of the file shown, as the title and the properties name it: "Windows 3.x",
// "OS/2 2.x" or "OS/2 1.x".
PCSZ FileFormatName(void);
// "~Open...": runs the Open dialog and opens the chosen file with OpenIconFile.
void OpenCommand(HWND hwnd);
// Opens szFileName (a name in the current directory): loads it, lays it out, fits the frame and
// names it in the title; says in a message box why a file shows nothing, and then changes nothing.
void OpenIconFile(HWND hwnd);
// Opens a file named on the command line as if it had been chosen in the Open dialog: its
// drive and directory become current and its bare name goes to szFileName.
void OpenStartFile(HWND hwnd, PCSZ pszPath);

// The View menu (viewcmd.cpp). ViewCommand carries out a View command (the backdrops, the zoom,
// the hotspots, the properties) and keeps the choice in the settings; other commands do nothing
// there.
void ViewCommand(HWND hwnd, ULONG idm);
// Composes the images over the backdrop of a command IDM_WHITE to IDM_CHECKERBOARD and checks its
// menu item.
void SetBackdrop(HWND hwnd, ULONG idm);
// The hotspot marks: a cross on each pointer image's hotspot while it is TRUE (View, Hotspots).
extern BOOL fHotspots;
// Sets lZoom to one of alZoomSteps and shows the images at it.
void SetZoom(HWND hwnd, LONG lZoomNew);
// At the client's creation: the backdrop, the zoom and the hotspot marks kept from the last run,
// or White, 1 and none.
void LoadViewSettings(HWND hwnd);

// "~Properties..." (properties.cpp): the dialog of what the file says of the selected image.
void ShowProperties(void);
MRESULT PropertiesDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The settings file (settings.cpp), one "key=value" line each. QuerySetting copies the value of
// the key into pszValue (cbValue bytes with its zero) and is FALSE when the key is missing, its
// value does not fit or the file cannot be read. WriteSetting replaces or adds the key's line and
// keeps every other line.
BOOL QuerySetting(PCSZ pszKey, PSZ pszValue, ULONG cbValue);
void WriteSetting(PCSZ pszKey, PCSZ pszValue);

APIRET CreateDlgControls(HWND hwnd, ULONG idDlg);
MRESULT NavigateControls(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

#endif
