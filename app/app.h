// The main window: start-up and shut-down, the client window "ROPs", the Open command, and the
// services that let a plain window carry the controls of a dialog template.
#ifndef TARVELO_APP_H
#define TARVELO_APP_H

#include <string>
#include <vector>

#include "os2.h"
#include "iconfile/iconfile.h"
#include "program/handles.h"
#include "program/view.h"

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
// View, Fit in Window: the largest whole zoom at which the selected image fits the room for
// images as the window is; the window keeps its size.
void FitZoomToWindow(HWND hwnd);
// Zooms to lZoomNew keeping the point of the images under ptl (client coordinates) where it is.
void ZoomAroundPoint(HWND hwnd, LONG lZoomNew, POINTL ptl);

// The status line (statusline.cpp): a static text control of the client along its bottom, shown
// while fStatusLine (View, Status Line, kept in the settings). It names the selected image, the
// pel under the pointer and the zoom, and says when the file holds more images than are shown.
extern BOOL fStatusLine;
void CreateStatusLine(HWND hwnd);
// Sizes it to the client's width, shown or hidden as fStatusLine says.
void PlaceStatusLine(HWND hwnd);
void ToggleStatusLine(HWND hwnd);
// Its background and edge, painted by the client under the control's text.
void PaintStatusLine(HWND hwnd, HPS hps);
// The client less the status line: where the images are laid out and scrolled.
void QueryImageArea(HWND hwnd, PRECTL prcl);
// Sets its text for the state now, when that has changed.
void UpdateStatusLine(HWND hwnd);
// The text: "3 of 13: 32 x 32, 16 colours   |   x 12, y 7: #3A7BC1   |   zoom 4x".
void FormatStatusText(PSZ psz, size_t cch);
// WM_MOUSEMOVE: the pointer is at mp1's point; QueryPointer gives it, FALSE when it is not over
// the client.
void NotePointer(HWND hwnd, MPARAM mp1);
BOOL QueryPointer(PPOINTL pptl);

// The menu items that can act now enabled, the others greyed (menus.cpp): the file and image
// commands need an image, Next and Previous a file, the zoom commands a step to go to.
void UpdateMenuItems(HWND hwnd);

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
// What an image is, as Properties names it: "colour icon", "icon entry, PNG", ...
PCSZ ImageTypeName(const ICONIMAGEINFO& info);
// Its colours, as the status line names them: "16 colours" for a colour table's depth,
// "24-bit colour" above it.
void DescribeImageDepth(const ICONIMAGEINFO& info, PSZ psz, size_t cch);
// The client's answer to WM_QUERYACCITEM (accessible.cpp): the image area for a screen reader,
// "Images", and each image, "Image 3 of 13, colour icon, 32 by 32, 16 colours", where it shows and
// whether it is the selected one.
BOOL DescribeImageForReader(LONG iItem, PACCITEM pItem);
// "~Open...": runs the Open dialog and opens the chosen file with OpenIconFile.
void OpenCommand(HWND hwnd);
// Opens szFileName (a name in the current directory): loads it, lays it out, fits the frame and
// names it in the title; says in a message box why a file shows nothing. TRUE when it shows.
BOOL OpenIconFile(HWND hwnd);
// Opens the name in the current directory as a step of a walk: a file that shows nothing changes
// nothing and says nothing. A program shows its last resource that shows with fLastResource (a
// walk backwards), else its first. TRUE when it shows.
BOOL OpenListedFile(HWND hwnd, PCSZ pszName, BOOL fLastResource);
// Opens a file named by its path as if it had been chosen in the Open dialog: its drive and
// directory become current and its bare name goes to szFileName. Quiet as OpenListedFile when
// fQuiet is set, else as OpenIconFile.
BOOL OpenFilePath(HWND hwnd, PCSZ pszPath, BOOL fQuiet, BOOL fLastResource = FALSE);
// Names the file shown in the title: "Tarvelo - NAME [OS/2 2.x format]", or for a program
// "Tarvelo - ICONS.DLL, icon 102 (3 of 14) [OS/2 2.x format]".
void SetFileTitle(void);

// Programs (exeopen.cpp): a program or DLL shows one icon or pointer resource at a time.
// OpenProgramFile loads the first resource of pszPath that shows (the last with fLastResource)
// into the image table, and the program becomes the one shown; PROGRAM_NONE when pszPath is no
// program (or cannot be opened), for the icon loader to say what it is; PROGRAM_FAILED, the table
// and the program shown as they were, with why in words that follow the file's name.
typedef enum _PROGRAMOPEN { PROGRAM_NONE, PROGRAM_SHOWN, PROGRAM_FAILED } PROGRAMOPEN;
PROGRAMOPEN OpenProgramFile(PCSZ pszPath, BOOL fLastResource, std::string& why);
// The file shown is no program (an icon file was loaded, or the window goes): the program shown is
// closed.
void ForgetProgram(void);
// Loads the program's next resource that shows, in steps of iStep (1 or -1); FALSE, nothing
// changed, when there is none that way or the file shown is no program.
BOOL StepResource(LONG iStep);
// The resource shown, "icon 102 (3 of 14)", in at most cbText bytes; FALSE when the file shown is
// no program.
#define CCH_RESOURCETEXT 160
BOOL QueryResourceText(PSZ pszText, ULONG cbText);
// What names of files saved from the resource shown carry after the program's name, "-icon-102"
// (a name string's bytes that cannot stand in a file name as "_"); "" when the file shown is no
// program.
std::string QueryResourceFileTag(void);
// The program's format, "LX", "NE" or "PE"; "" when the file shown is no program.
PCSZ ProgramFormatName(void);
// The message box that says why a file shows nothing: "NAME" followed by the words pszWhy; the
// name is the full one that was tried ("C:\DIR\NAME"), or what was given when it names no file.
void ShowOpenFailure(PCSZ pszName, PCSZ pszWhy);
// Makes the directory of a full name "X:\DIR" and its drive current; FALSE when it cannot be.
BOOL EnterDirectory(PCSZ pszFullDir);
// The current drive and directory as such a full name, in cchDir bytes; FALSE when it cannot be
// had.
BOOL QueryCurrentFolder(PSZ pszDir, ULONG cchDir);

// Browsing (browse.cpp). Next and Previous (iStep 1 or -1) go on from the file last opened, or
// asked for and not shown: NoteShownFile records its name and, when fInCurrentDir, its directory,
// the current one. They open the next file that shows of that directory, in the Open dialog's
// order, or of the list of files given at once; at the ends they sound the alarm.
void NoteShownFile(PCSZ pszName, BOOL fInCurrentDir);
void NoteShownPath(PCSZ pszPath);  // recent.cpp: the host path of the file shown
void StepFile(HWND hwnd, LONG iStep);
// Whether a step can go anywhere: FALSE before the first file and at the ends of a list of files
// given at once. IsAtWalkEnd also lists the directory walked: TRUE when no other file lies beyond
// the one shown in that direction.
BOOL CanStepFile(LONG iStep);
BOOL IsAtWalkEnd(HWND hwnd, LONG iStep);
// Opens the first of the paths or file URIs (each URI that cannot be used gets its message box;
// with fUris, everything is taken as a URI); several make the list that Next and Previous walk.
void OpenFileList(HWND hwnd, ULONG cFiles, const PCSZ* apszFiles, BOOL fUris);
// Back to walking the directory of the file shown (a file opened on its own).
void EndWalkList(void);
// No file to go on from (the client's destruction).
void ForgetShownFile(void);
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

// The View menu (viewcmd.cpp). ViewCommand carries out a View command (the backdrops, the zoom,
// the hotspots, the properties) and keeps the choice in the settings; other commands do nothing
// there.
void ViewCommand(HWND hwnd, ULONG idm);
// Composes the images over the backdrop of a command IDM_WHITE to IDM_CHECKERBOARD and checks its
// menu item.
void SetBackdrop(HWND hwnd, ULONG idm);
// The hotspot marks: a cross on each pointer image's hotspot while it is TRUE (View, Hotspots).
extern BOOL fHotspots;
// Sets lZoom to a whole zoom from 1 to ZOOM_MAX and shows the images at it.
void SetZoom(HWND hwnd, LONG lZoomNew);
// The zoom step after lZoom (iDirection 1) or before it (-1); 0 when there is none.
LONG NextZoomStep(LONG iDirection);
// The zoom that shows the images at their natural size on this display (Actual Size, and the
// first zoom): the whole number of device pels nearest to the desktop's scale, 2 at 150 %. A zoom
// of 1 is one device pel per image pel (Actual Pixels).
LONG NaturalZoom(void);
// Keeps lZoom in the settings for the next start.
void SaveZoomSetting(void);
// At the client's creation: the backdrop, the zoom and the hotspot marks kept from the last run,
// or White, 1 and none.
void LoadViewSettings(HWND hwnd);

// Help (helpcmd.cpp): Keys lists every key and mouse action, About says what the program is, what
// it reads and where its settings are kept.
void ShowKeys(void);
void ShowAbout(void);
// Where the settings are kept (settings.cpp): the file's host path, "" when none can be.
std::string SettingsFilePath(void);

// File, Export Image... (exportcmd.cpp): the selected image as a PNG file with its alpha, in a
// folder and under a name chosen in a dialog.
void ExportCommand(HWND hwnd);
// File, Save As... (exportcmd.cpp): the file's images as an OS/2 2.x, OS/2 1.x or Windows icon or
// pointer file, as tarvelo-make writes them, in a folder, under a name and in a format chosen in
// the same dialog.
void SaveAsCommand(HWND hwnd);

// "~Properties..." (properties.cpp): the dialog of what the file says of the selected image.
void ShowProperties(void);
MRESULT PropertiesDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

// The settings file (settings.cpp), one "key=value" line each. QuerySetting copies the value of
// the key into pszValue (cbValue bytes with its zero) and is FALSE when the key is missing, its
// value does not fit or the file cannot be read. WriteSetting replaces or adds the key's line and
// keeps every other line.
BOOL QuerySetting(PCSZ pszKey, PSZ pszValue, ULONG cbValue);
void WriteSetting(PCSZ pszKey, PCSZ pszValue);
// QuerySettingValues gives the values of all the key's lines in file order (none when the file
// cannot be read); SaveSettingValues replaces them with others (a value that holds a newline is
// left out).
std::vector<std::string> QuerySettingValues(PCSZ pszKey);
void SaveSettingValues(PCSZ pszKey, const std::vector<std::string>& values);
// TRUE once a run has said on stderr that its settings are not saved, the file being no regular
// file (a link to a pipe or a device): a run says it once. FALSE at the start of a run.
extern BOOL fToldSettingsNotSaved;

// Edit, Copy (editcmd.cpp): the image aImages[iImage] onto the clipboard, transparent where it
// is, every other pel as it looks over white; the alarm when there is no such image.
void CopyImage(HWND hwnd, LONG iImage);

APIRET CreateDlgControls(HWND hwnd, ULONG idDlg);
MRESULT NavigateControls(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

#endif
