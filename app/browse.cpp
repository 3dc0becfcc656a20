// Browsing a collection: Next and Previous through the directory of the file shown, in the Open
// dialog's order and with its filter, or through the list of files given at once (the command
// line, a drop); a program's icon resources one by one before the file after it. A file that
// shows nothing is passed over; at either end the walk stops.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/app.h"
#include "iconfile/iconfile.h"
#include "opendlg/opendlg.h"

// The hidden list box a directory is listed into, so that it sorts as the Open dialog's does.
#define ID_WALKLIST 0x7F00

// The file the walk goes on from: its name and its directory, as a full name "X:\DIR"; empty
// before the first file.
static CHAR szShownName[CCHMAXPATH];
static CHAR szShownDir[CCHMAXPATH * 16];

// The files given at once, as absolute paths, and which of them is shown; empty when the walk
// goes through the directory.
static std::vector<std::string> aWalkList;
static size_t iWalkShown = 0;

void NoteShownFile(PCSZ pszName, BOOL fInCurrentDir) {
    snprintf(szShownName, sizeof(szShownName), "%s", pszName);
    if (!fInCurrentDir || !QueryCurrentFolder(szShownDir, sizeof(szShownDir))) szShownDir[0] = '\0';
}

void ForgetShownFile(void) {
    szShownName[0] = '\0';
    szShownDir[0] = '\0';
    EndWalkList();
}

void EndWalkList(void) {
    aWalkList.clear();
    iWalkShown = 0;
}

static std::string ListItemText(HWND hwndList, LONG iItem) {
    CHAR szItem[CCHMAXPATH];

    szItem[0] = '\0';
    WinSendMsg(hwndList, LM_QUERYITEMTEXT, MPFROM2SHORT(iItem, sizeof(szItem)), MPFROMP(szItem));
    return szItem;
}

// The directory of the file shown, listed as the Open dialog lists it into a hidden list box,
// which the caller destroys; *piItem is where the file's name sorts, the name itself not counted.
// NULLHANDLE when the directory cannot be entered or listed.
static HWND ListShownDirectory(HWND hwnd, LONG* piItem, LONG* pcItems) {
    HWND hwndList;

    if (!szShownDir[0] || !EnterDirectory(szShownDir)) return NULLHANDLE;
    hwndList = WinCreateWindow(hwnd, WC_LISTBOX, NULL, 0, 0, 0, 0, 0, hwnd, HWND_BOTTOM, ID_WALKLIST, NULL, NULL);
    if (!hwndList) return NULLHANDLE;
    ListFiles(hwndList);
    *piItem = SHORT1FROMMR(WinSendMsg(hwndList, LM_INSERTITEM, MPFROMSHORT(LIT_SORTASCENDING), MPFROMP(szShownName)));
    WinSendMsg(hwndList, LM_DELETEITEM, MPFROMSHORT(*piItem), MPVOID);
    *pcItems = SHORT1FROMMR(WinSendMsg(hwndList, LM_QUERYITEMCOUNT, MPVOID, MPVOID));
    return hwndList;
}

// From where the shown file's name sorts, the first file in that direction that shows. The file
// shown itself is passed over, whether it is still there or not.
static BOOL StepInDirectory(HWND hwnd, LONG iStep) {
    std::string name = szShownName;
    HWND hwndList;
    LONG iItem, cItems;
    BOOL fShown = FALSE;

    hwndList = ListShownDirectory(hwnd, &iItem, &cItems);
    if (!hwndList) return FALSE;
    if (iStep < 0) iItem--;
    for (; iItem >= 0 && iItem < cItems; iItem += iStep) {
        std::string item = ListItemText(hwndList, iItem);
        if (item == name) continue;
        if (OpenListedFile(hwnd, item.c_str(), iStep < 0)) {
            // The Open dialog selects it when it opens next.
            iLastFile = iItem;
            fShown = TRUE;
            break;
        }
    }
    WinDestroyWindow(hwndList);
    return fShown;
}

BOOL CanStepFile(LONG iStep) {
    if (!aWalkList.empty()) return iStep > 0 ? iWalkShown + 1 < aWalkList.size() : iWalkShown > 0;
    return szShownName[0] && szShownDir[0];
}

BOOL IsAtWalkEnd(HWND hwnd, LONG iStep) {
    std::string name = szShownName;
    HWND hwndList;
    LONG iItem, cItems;
    BOOL fMore = FALSE;

    if (!CanStepFile(iStep)) return TRUE;
    if (!aWalkList.empty()) return FALSE;
    hwndList = ListShownDirectory(hwnd, &iItem, &cItems);
    if (!hwndList) return TRUE;
    if (iStep < 0) iItem--;
    for (; !fMore && iItem >= 0 && iItem < cItems; iItem += iStep) fMore = ListItemText(hwndList, iItem) != name;
    WinDestroyWindow(hwndList);
    return !fMore;
}

static BOOL StepInList(HWND hwnd, LONG iStep) {
    size_t i;

    for (i = iWalkShown + iStep; i < aWalkList.size(); i += iStep) {
        if (OpenFilePath(hwnd, aWalkList[i].c_str(), TRUE, iStep < 0)) {
            iWalkShown = i;
            return TRUE;
        }
    }
    return FALSE;
}

void StepFile(HWND hwnd, LONG iStep) {
    BOOL fShown;

    // A program's resources come first, then the files after it.
    if (StepResource(iStep)) {
        ShowNewImages(hwnd);
        SetFileTitle();
        return;
    }
    fShown = aWalkList.empty() ? StepInDirectory(hwnd, iStep) : StepInList(hwnd, iStep);

    if (fShown) return;
    // Back where the file shown is, for the Open dialog.
    if (szShownDir[0]) EnterDirectory(szShownDir);
    WinAlarm(HWND_DESKTOP, WA_WARNING);
}

// TRUE for a URI of any scheme: letters, digits, "+", "-" and "." after a first letter, then
// "://".
static BOOL IsUri(const std::string& text) {
    size_t i = 0;

    if (text.empty() || !isalpha((unsigned char)text[0])) return FALSE;
    while (i < text.size() && (isalnum((unsigned char)text[i]) || text[i] == '+' || text[i] == '-' || text[i] == '.'))
        i++;
    return text.compare(i, 3, "://") == 0;
}

// The path a file named at once stands for, made absolute; "" with the reason in why when it
// cannot be used.
static std::string PathOfGiven(PCSZ pszGiven, BOOL fUris, PCSZ* ppszWhy) {
    std::string path = pszGiven;
    std::error_code ec;

    *ppszWhy = NULL;
    if (IsFileUri(pszGiven)) {
        if (!DecodeFileUri(pszGiven, NULL)) {
            *ppszWhy = "is not a file URI of this machine";
            return "";
        }
        DecodeFileUri(pszGiven, path.data());
        path.resize(strlen(path.c_str()));
    } else if (fUris || IsUri(path)) {
        *ppszWhy = "is not a local file";
        return "";
    }
    // Opening a file changes the working directory: relative paths are taken from where they
    // were given.
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    return ec || path.empty() ? path : absolute.string();
}

void OpenFileList(HWND hwnd, ULONG cFiles, const PCSZ* apszFiles, BOOL fUris) {
    std::vector<std::string> paths;
    std::vector<PCSZ> apszWhy;
    PCSZ pszWhy;
    BOOL fShown = FALSE;
    ULONG i;

    for (i = 0; i < cFiles; i++) {
        std::string path = PathOfGiven(apszFiles[i], fUris, &pszWhy);
        apszWhy.push_back(pszWhy);
        if (!pszWhy) paths.push_back(path);
    }
    if (!paths.empty()) EndWalkList();
    if (paths.size() > 1) aWalkList = paths;
    // The first file that shows is shown; each failure before it is said, in the order given.
    size_t iPath = 0;
    for (i = 0; i < cFiles; i++) {
        if (apszWhy[i]) {
            ShowOpenFailure(apszFiles[i], apszWhy[i]);
            continue;
        }
        if (!fShown && OpenFilePath(hwnd, paths[iPath].c_str(), FALSE)) {
            fShown = TRUE;
            iWalkShown = iPath;
            AddRecentFile();
        }
        iPath++;
    }
}

static std::vector<std::string> aDropped;

void TakeDroppedFiles(const DRAGFILES* pdf) {
    ULONG i;

    aDropped.clear();
    for (i = 0; pdf && i < pdf->cFiles; i++) aDropped.push_back(pdf->apszUris[i]);
}

void OpenDroppedFiles(HWND hwnd) {
    std::vector<std::string> uris;
    std::vector<PCSZ> apszUris;

    uris.swap(aDropped);
    for (const std::string& uri : uris) apszUris.push_back(uri.c_str());
    OpenFileList(hwnd, (ULONG)apszUris.size(), apszUris.data(), TRUE);
}
