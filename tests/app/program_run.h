// Runs the real program, start-up to shut-down, with test steps that run whenever its message loop
// (or a modal dialog's) is idle, and puts icon files built by the fixture builder into its table.
#ifndef TARVELO_TESTS_APP_PROGRAM_RUN_H
#define TARVELO_TESTS_APP_PROGRAM_RUN_H

#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/app.h"
#include "iconfile/iconfile.h"
#include "program/images.h"
#include "resources/ids.h"
#include "support/icon_builder.h"
#include "win/win_testing.h"

namespace apptest {

using Steps = std::vector<std::function<void()>>;

// Closes the visible top-level window whose title begins so, as a person does from its title bar.
inline void CloseFromWindowManager(const char* pszTitlePrefix) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->windowTitle().startsWith(QString::fromUtf8(pszTitlePrefix))) {
            widget->close();
            return;
        }
    }
}

// The last step closes the frame as the window manager does; the program's loop then ends.
// pszFile is the file named on the command line.
// files are the paths and URIs named on the command line.
inline int RunProgramWithFiles(Steps steps, const std::vector<PCSZ>& files) {
    steps.push_back([] { CloseFromWindowManager("Tarvelo"); });
    platform::win::testing::RunWhenIdle(std::move(steps));
    return RunProgram(static_cast<ULONG>(files.size()), files.data());
}
inline int RunProgramWith(Steps steps, PCSZ pszFile = NULL) {
    return RunProgramWithFiles(std::move(steps), pszFile ? std::vector<PCSZ>{pszFile} : std::vector<PCSZ>{});
}

// The file's bytes into the image table through the loader, as an opened file would be.
inline void LoadBytes(const fixture::Bytes& bytes, BOOL fIcon = TRUE) {
    LoadIconBuffer(bytes.data(), static_cast<ULONG>(bytes.size()), fIcon);
}

constexpr uint16_t kColourIcon = 0x4943;  // "CI"
constexpr uint16_t kMonoIcon = 0x4349;    // "IC"

inline fixture::Os2Image ColourImage(uint32_t cx, uint32_t cy, uint32_t seed = 1) {
    fixture::Os2Image image;
    image.type = kColourIcon;
    image.cx = cx;
    image.cy = cy;
    image.colourBitCount = 4;
    image.seed = seed;
    return image;
}

inline fixture::Os2Image MonoImage(uint32_t cx, uint32_t cy, uint32_t seed = 1) {
    fixture::Os2Image image;
    image.type = kMonoIcon;
    image.cx = cx;
    image.cy = cy;
    image.seed = seed;
    return image;
}

// An OS/2 2.x bitmap array of the images, loaded as an icon file.
inline void LoadImages(const std::vector<fixture::Os2Image>& images) {
    LoadBytes(fixture::Os2Array(fixture::Os2::V2, images), TRUE);
}

inline POINTL Centre(HWND hwnd) {
    RECTL rcl{};
    WinQueryWindowRect(hwnd, &rcl);
    return {(rcl.xLeft + rcl.xRight) / 2, (rcl.yBottom + rcl.yTop) / 2};
}

// The message box that says why a file shows nothing, while it is up.
inline HWND FailureBox() { return WinWindowFromID(HWND_DESKTOP, IDD_OPENFAILURE); }

// The box's text (its topmost control), or "" when no box is up.
inline std::string FailureText() {
    char sz[600] = "";
    if (HWND hwndBox = FailureBox()) WinQueryWindowText(WinQueryWindow(hwndBox, QW_TOP), sizeof sz, sz);
    return sz;
}

// The text of the box that is up, after which its OK button is clicked; "" when none was up.
inline std::string TakeFailureBox() {
    std::string text = FailureText();
    if (HWND hwndBox = FailureBox()) {
        HWND hwndOk = WinWindowFromID(hwndBox, MBID_OK);
        platform::win::testing::Click(hwndOk, Centre(hwndOk));
    }
    return text;
}

inline std::string Title() {
    char sz[400] = "";
    WinQueryWindowText(hwndFrame, sizeof sz, sz);
    return sz;
}

// The texts of the Properties dialog that is up, by control, after which Escape closes it; none
// when no dialog is up.
inline std::map<ULONG, std::string> PropertiesShown() {
    std::map<ULONG, std::string> texts;
    HWND hwndDlg = WinWindowFromID(HWND_DESKTOP, IDD_PROPERTIES);
    if (!hwndDlg) return texts;
    for (ULONG id = IDC_PROPFILE; id <= IDC_PROPPELS; id++) {
        char sz[300] = "";
        WinQueryDlgItemText(hwndDlg, id, sizeof sz, sz);
        texts[id] = sz;
    }
    platform::win::testing::PressKey(Qt::Key_Escape);
    return texts;
}

inline RECTL WindowRect(HWND hwnd) {
    RECTL rcl{};
    WinQueryWindowRect(hwnd, &rcl);
    return rcl;
}

}  // namespace apptest

#endif
