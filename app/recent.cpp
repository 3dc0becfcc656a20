// Recent files: the last files opened, most recent first, kept in the settings as one host path
// per line ("recent=/home/me/icons/disk.ico") and listed in the File menu before "Clear Recent
// Files". Files reached by Next and Previous are not added, so that a walk keeps the list.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "opendlg/opendlg.h"
#include "resources/ids.h"

static const CHAR szRecentKey[] = "recent";
// A name or directory longer than this is shortened in the middle in its menu item.
#define CCHSHOWN 48

// The host path of the file shown; empty when it has none.
static CHAR szShownPath[CCHMAXPATH * 16];

void NoteShownPath(PCSZ pszPath) {
    if (DosQueryPathInfo(pszPath, FIL_QUERYHOSTNAME, szShownPath, sizeof(szShownPath)) != NO_ERROR)
        szShownPath[0] = '\0';
}

static std::vector<std::string> RecentFiles(void) {
    std::vector<std::string> paths = QuerySettingValues(szRecentKey);

    if (paths.size() > CRECENTMAX) paths.resize(CRECENTMAX);
    return paths;
}

static void SaveRecentFiles(const std::vector<std::string>& paths) { SaveSettingValues(szRecentKey, paths); }

static void ForgetRecentFile(const std::string& path) {
    std::vector<std::string> paths = RecentFiles();

    std::erase(paths, path);
    SaveRecentFiles(paths);
}

void AddRecentFile(void) {
    std::vector<std::string> paths;

    if (!szShownPath[0] || std::strchr(szShownPath, '\n')) return;
    paths.push_back(szShownPath);
    for (std::string& path : RecentFiles())
        if (path != szShownPath && paths.size() < CRECENTMAX) paths.push_back(std::move(path));
    SaveRecentFiles(paths);
}

// Menu text as the user reads it: "~" doubled, so that it is no mnemonic; a tab or another
// control byte, which the menu would take for layout, shown as "?".
static std::string MenuText(const std::string& text) {
    std::string out;

    for (CHAR ch : text) {
        if (ch == '~') out += '~';
        out += ((unsigned char)ch < 0x20 || ch == 0x7F) ? '?' : ch;
    }
    return out;
}

// The text in at most CCHSHOWN bytes: its middle replaced by "..." when it is longer, cut between
// UTF-8 characters, so that no character is shown in halves.
static std::string ShortenMiddle(const std::string& text) {
    if (text.size() <= CCHSHOWN) return text;
    auto fContinuation = [&](size_t i) { return ((unsigned char)text[i] & 0xC0) == 0x80; };
    size_t cchHead = CCHSHOWN / 2 - 2, iTail = text.size() - (CCHSHOWN / 2 - 1);
    while (cchHead > 0 && fContinuation(cchHead)) cchHead--;
    while (iTail < text.size() && fContinuation(iTail)) iTail++;
    return text.substr(0, cchHead) + "..." + text.substr(iTail);
}

// "~1 disk.ico", then the directory where the menu shows keys; each shortened in the middle when
// long, so that a deep path or a long name does not stretch the menu across the screen.
static std::string RecentItemText(ULONG k, const std::string& path) {
    size_t iSlash = path.rfind('/');
    std::string name = iSlash == std::string::npos ? path : path.substr(iSlash + 1);
    std::string dir = iSlash == std::string::npos ? "" : iSlash == 0 ? "/" : path.substr(0, iSlash);
    CHAR szNumber[8];

    snprintf(szNumber, sizeof(szNumber), "~%u ", (unsigned)(k + 1));
    return szNumber + MenuText(ShortenMiddle(name)) + "\t" + MenuText(ShortenMiddle(dir));
}

void FillRecentMenu(HWND hwnd) {
    HWND hwndMenu = WinWindowFromID(WinQueryWindow(hwnd, QW_PARENT), FID_MENU);
    std::vector<std::string> paths = RecentFiles();
    MENUITEM mi = {};
    SHORT iPosition;
    ULONG k;

    if (!WinSendMsg(hwndMenu, MM_QUERYITEM, MPFROM2SHORT(IDM_FILE, FALSE), MPFROMP(&mi)) || !mi.hwndSubMenu) return;
    for (k = 0; k < CRECENTMAX; k++)
        WinSendMsg(mi.hwndSubMenu, MM_DELETEITEM, MPFROM2SHORT(IDM_RECENT1 + k, FALSE), MPVOID);
    iPosition =
        SHORT1FROMMR(WinSendMsg(mi.hwndSubMenu, MM_ITEMPOSITIONFROMID, MPFROM2SHORT(IDM_CLEARRECENT, FALSE), MPVOID));
    if (iPosition == MIT_NONE) return;

    for (k = 0; k < paths.size(); k++) {
        MENUITEM miRecent = {(SHORT)(iPosition + k), MIS_TEXT, 0, (USHORT)(IDM_RECENT1 + k), NULLHANDLE, 0};
        WinSendMsg(mi.hwndSubMenu, MM_INSERTITEM, MPFROMP(&miRecent), MPFROMP(RecentItemText(k, paths[k]).c_str()));
    }
    WinEnableMenuItem(hwndMenu, IDM_CLEARRECENT, !paths.empty());
}

void OpenRecentFile(HWND hwnd, ULONG k) {
    std::vector<std::string> paths = RecentFiles();

    if (k >= paths.size()) return;
    EndWalkList();
    // A file that no longer shows has had its message box; it leaves the list.
    if (OpenFilePath(hwnd, paths[k].c_str(), FALSE))
        AddRecentFile();
    else
        ForgetRecentFile(paths[k]);
}

void ClearRecentFiles(HWND hwnd) {
    SaveRecentFiles({});
    FillRecentMenu(hwnd);
}
