// File, Export Image...: the selected image as a PNG file with its alpha, the picture the export
// tool writes with --alpha (inverting pels as over white), by the same encoder. The folder is
// chosen as in the Open dialog; the file appears whole or not at all.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/app.h"
#include "common/png_encode.h"
#include "common/replace_file.h"
#include "opendlg/opendlg.h"
#include "program/images.h"
#include "resources/ids.h"

// Room for a folder's full name and a file name in it.
#define CCHEXPORTPATH (CCHMAXPATH * 16)

// The folder of the last export, "X:\DIR", where the next one begins; empty before the first.
static CHAR szExportDir[CCHEXPORTPATH];
// The name a Save found taken: a second Save of the same name replaces that file.
static std::string nameToReplace;

// The file's name without its extension, with the image's number when the file has several, and
// ".png".
static std::string SuggestedName(void) {
    std::string name = szFileName[0] ? szFileName : "image";
    size_t dot = name.rfind('.');
    CHAR szNumber[16] = "";

    if (dot != std::string::npos && dot > 0) name.resize(dot);
    if (cImages > 1) std::snprintf(szNumber, sizeof(szNumber), "-%ld", (long)iSelImage + 1);
    return name + szNumber + ".png";
}

static BOOL EndsWithPng(const std::string& name) {
    static const CHAR szPng[] = ".png";
    size_t i;

    if (name.size() < 4) return FALSE;
    for (i = 0; i < 4; i++)
        if ((name[name.size() - 4 + i] | 0x20) != szPng[i]) return FALSE;
    return TRUE;
}

static void SetStatus(HWND hwnd, const std::string& text) { WinSetDlgItemText(hwnd, IDC_EXPORTSTATUS, text.c_str()); }

// Writes the image under the name in the current folder. FALSE, with the reason in the dialog or
// in a message box, when it is not written.
static BOOL SaveImage(HWND hwnd, std::string name) {
    CHAR szHost[CCHEXPORTPATH], szFull[CCHEXPORTPATH];
    DecodedImage image;
    std::vector<uint8_t> png;
    std::string error;
    std::error_code ec;

    if (name.empty() || name == "." || name == ".." || name.find_first_of("\\/") != std::string::npos) {
        SetStatus(hwnd, "Give a file name, without a folder.");
        return FALSE;
    }
    if (!EndsWithPng(name)) name += ".png";
    if (DosQueryPathInfo(name.c_str(), FIL_QUERYFULLNAME, szFull, sizeof(szFull)) != NO_ERROR ||
        DosQueryPathInfo(name.c_str(), FIL_QUERYHOSTNAME, szHost, sizeof(szHost)) != NO_ERROR) {
        SetStatus(hwnd, "\"" + name + "\" cannot be written in this folder.");
        return FALSE;
    }
    if (std::filesystem::exists(std::filesystem::symlink_status(szHost, ec)) && nameToReplace != szFull) {
        nameToReplace = szFull;
        SetStatus(hwnd, "\"" + name + "\" exists: Save again to replace it.");
        return FALSE;
    }
    if (!QueryImagePelsOverWhite(iSelImage, image) ||
        !EncodeRgbaPng(image.rgba.data(), (uint32_t)image.cx, (uint32_t)image.cy, png))
        error = "the image could not be encoded";
    else
        ReplaceFile(szHost, png, error);
    if (!error.empty()) {
        ShowOpenFailure(szFull, ("could not be written: " + error).c_str());
        return FALSE;
    }
    return TRUE;
}

static MRESULT ExportDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    CHAR szName[CCHMAXPATH];

    switch (msg) {
        case WM_INITDLG:
            nameToReplace.clear();
            if (szExportDir[0]) EnterDirectory(szExportDir);
            fDrivesListed = FALSE;
            RefreshOpenDlg(hwnd);
            WinSetDlgItemText(hwnd, IDC_EXPORTNAME, SuggestedName().c_str());
            WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, IDC_EXPORTNAME));
            return (MRESULT)TRUE;

        case WM_CONTROL:
            FolderControl(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp1));
            SetStatus(hwnd, "");
            return 0;

        case WM_COMMAND:
            if (SHORT1FROMMP(mp1) == DID_OK) {
                WinQueryDlgItemText(hwnd, IDC_EXPORTNAME, sizeof(szName), szName);
                if (SaveImage(hwnd, szName)) {
                    QueryCurrentFolder(szExportDir, sizeof(szExportDir));
                    WinDismissDlg(hwnd, TRUE);
                }
            } else if (SHORT1FROMMP(mp1) == DID_CANCEL) {
                WinDismissDlg(hwnd, FALSE);
            }
            return 0;

        case WM_CLOSE: WinDismissDlg(hwnd, FALSE); return 0;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

void ExportCommand(HWND) {
    CHAR szDir[CCHEXPORTPATH];
    BOOL fHadDir;

    if (iSelImage < 0 || iSelImage >= cImages) {
        WinAlarm(HWND_DESKTOP, WA_WARNING);
        return;
    }
    // The Open dialog and Next and Previous stay with the folder of the file shown.
    fHadDir = QueryCurrentFolder(szDir, sizeof(szDir));
    WinDlgBox(HWND_DESKTOP, hwndFrame, ExportDlgProc, NULLHANDLE, IDD_EXPORT, NULL);
    if (fHadDir) EnterDirectory(szDir);
}
