// Help: Keys, every key and mouse action of the main window, and About, what the program is.
#include <cstdio>
#include <string>

#include "app/app.h"
#include "resources/ids.h"

// The key or mouse action and what it does, in the order of the menus.
static const struct {
    // Shown in the left-hand text of the Keys dialog. An entry must stay on one line, since a
    // newline inside it would push the later keys out of step with their actions.
    PCSZ pszKeys;
    PCSZ pszAction;
} aKeys[] = {
    {"Ctrl+O", "Open a file"},
    {"Ctrl+S", "Export the selected image as PNG"},
    {"Ctrl+Shift+S", "Save the file as an OS/2 or Windows icon or pointer file"},
    {"Page Down, Space", "Next file of the folder"},
    {"Page Up, Backspace", "Previous file of the folder"},
    {"F3, Ctrl+Q", "Exit"},
    {"Ctrl+C", "Copy the selected image"},
    {"Ctrl++, Ctrl+=", "Zoom in"},
    {"Ctrl+-", "Zoom out"},
    {"Ctrl+0", "Actual size"},
    {"Ctrl+1", "Actual pixels: a device pixel a pel"},
    {"Ctrl+9, F", "Fit the selected image in the window"},
    {"Ctrl+H", "Show or hide the hotspots"},
    {"Alt+Enter", "Properties of the selected image"},
    {"F1", "These keys"},
    {"F10", "The menu bar"},
    {"Arrows, Home, End", "Select an image"},
    {"Enter", "Construction of the selected image"},
    {"Ctrl+arrows", "Scroll"},
    {"Ctrl+Home, Ctrl+End", "Scroll to the start or the end"},
    {"Button 1", "Select the image under the pointer"},
    {"Button 1 held, moved", "Pan images larger than the window"},
    {"Button 2", "Construction of the image under the pointer"},
    {"Wheel, Shift+wheel", "Scroll up and down, sideways"},
    {"Ctrl+wheel", "Zoom around the pointer"},
    {"Files dropped", "Open them; Next and Previous go through them"},
};

// OK, Escape's cancel and closing all end a dialog that only shows.
static MRESULT ShowOnlyDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Shared by both dialogs of Help, which handle WM_INITDLG themselves and pass every other
    // message here.
    switch (msg) {
        case WM_COMMAND:
            // A WM_COMMAND with another id is swallowed and leaves the dialog open.
            if (SHORT1FROMMP(mp1) == DID_OK || SHORT1FROMMP(mp1) == DID_CANCEL) WinDismissDlg(hwnd, TRUE);
            return 0;
        // Closing gives FALSE where the buttons give TRUE, but ShowKeys and ShowAbout ignore the
        // result.
        case WM_CLOSE: WinDismissDlg(hwnd, FALSE); return 0;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

// Builds its texts from aKeys when the dialog opens, so a new entry in the table needs no change
// here.
static MRESULT KeysDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_INITDLG) {
        std::string keys, actions;
        for (const auto& key : aKeys) {
            // Each entry adds exactly one line to both strings, so line n of the keys stands
            // beside line n of the actions as long as both controls use the same line height and
            // neither wraps.
            keys += std::string(key.pszKeys) + "\n";
            actions += std::string(key.pszAction) + "\n";
        }
        WinSetDlgItemText(hwnd, IDC_KEYSTEXT, keys.c_str());
        WinSetDlgItemText(hwnd, IDC_KEYSACTIONS, actions.c_str());
        // FALSE from WM_INITDLG leaves the focus where the dialog manager puts it.
        return 0;
    }
    return ShowOnlyDlgProc(hwnd, msg, mp1, mp2);
}

static MRESULT AboutDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_INITDLG) {
        // Asked anew each time the dialog opens. It is empty when neither XDG_CONFIG_HOME nor HOME
        // holds an absolute path, and the text then says that the settings are not kept.
        std::string settings = SettingsFilePath();
        std::string text = std::string("Tarvelo ") + TARVELO_VERSION +
                           "\n\nShows the images of OS/2 1.x and 2.x icon and pointer files (.ico, .ptr), of "
                           "Windows 3.x icon and cursor files (.ico, .cur) and of the icons and pointers in OS/2 "
                           "and Windows programs and libraries (.exe, .dll, .drv), and how each is put together.\n\n"
                           "Settings: " +
                           (settings.empty() ? std::string("not kept (no home folder)") : settings);
        WinSetDlgItemText(hwnd, IDC_ABOUTTEXT, text.c_str());
        return 0;
    }
    return ShowOnlyDlgProc(hwnd, msg, mp1, mp2);
}

// WinDlgBox returns only once the dialog has been dismissed; NULLHANDLE takes its template from
// the program's own resources.
void ShowKeys(void) { WinDlgBox(HWND_DESKTOP, hwndFrame, KeysDlgProc, NULLHANDLE, IDD_KEYS, NULL); }

void ShowAbout(void) { WinDlgBox(HWND_DESKTOP, hwndFrame, AboutDlgProc, NULLHANDLE, IDD_ABOUT, NULL); }
