// File, Export Image...: the selected image as a PNG file with its alpha, the picture the export
// tool writes with --alpha (inverting pels as over white), by the same encoder. File, Save As...:
// the file's images as an OS/2 2.x, OS/2 1.x or Windows icon or pointer file, by the writer that
// tarvelo-make writes with. In both the folder is chosen as in the Open dialog; the file appears
// whole or not at all.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/app.h"
#include "pngencode/png_encode.h"
#include "iconwrite/iconwrite.h"
#include "opendlg/opendlg.h"
#include "program/images.h"
#include "resources/ids.h"

// Room for a folder's full name and a file name in it.
#define CCHEXPORTPATH (CCHMAXPATH * 16)

// The folder of the last export, "X:\DIR", where the next one begins; empty before the first.
static CHAR szExportDir[CCHEXPORTPATH];
// The dialog shown saves the file as an icon or pointer file (Save As), not the image as a PNG.
static BOOL fSaveAs;

// The formats of Save As, in the order the dialog lists them.
static const struct {
    PCSZ pszName;
    IconLayout layout;
} aFormats[] = {{"OS/2 2.x", IconLayout::OS2v2}, {"OS/2 1.x", IconLayout::OS2v1}, {"Windows", IconLayout::Windows}};
#define CFORMATS ((LONG)(sizeof(aFormats) / sizeof(aFormats[0])))
static LONG iFormat;

// Save As writes a pointer file when the images shown are pointers (an OS/2 "PT" or "CP", a
// Windows cursor), whatever the name they came from: an icon resource of a program is an icon.
static BOOL ShowsPointers(void) { return cImages > 0 && IsPointerImage(aImages[0].info); }

// The extension of the file saved: ".png", or for Save As the kind's in the format chosen (a
// pointer is a cursor in a Windows file).
static std::string SavedExtension(void) {
    if (!fSaveAs) return ".png";
    if (!ShowsPointers()) return ".ico";
    return aFormats[iFormat].layout == IconLayout::Windows ? ".cur" : ".ptr";
}

// The file's name without its extension, for a program's resource with the resource after it,
// for a PNG with the image's number when the file has several, and the extension of what is
// saved.
static std::string SuggestedName(void) {
    std::string name = szFileName[0] ? szFileName : "image";
    size_t dot = name.rfind('.');
    CHAR szNumber[16] = "";

    if (dot != std::string::npos && dot > 0) name.resize(dot);
    if (!fSaveAs && cImages > 1) std::snprintf(szNumber, sizeof(szNumber), "-%ld", (long)iSelImage + 1);
    return name + QueryResourceFileTag() + szNumber + SavedExtension();
}

// TRUE when the name ends in the extension (".png", in any letter case).
static BOOL EndsWith(const std::string& name, const std::string& extension) {
    size_t i;

    if (name.size() < extension.size()) return FALSE;
    for (i = 0; i < extension.size(); i++)
        if ((name[name.size() - extension.size() + i] | 0x20) != extension[i]) return FALSE;
    return TRUE;
}

// A name that ends in an extension of Save As: it is taken as the user gave it.
static BOOL HasIconExtension(const std::string& name) {
    return EndsWith(name, ".ico") || EndsWith(name, ".ptr") || EndsWith(name, ".cur");
}

// The bytes of what the dialog saves: the selected image's PNG, or the file of every image in the
// format chosen. FALSE, with the reason, when they cannot be made.
static BOOL MakeSavedBytes(std::vector<uint8_t>& bytes, std::string& error) {
    static const BACKDROP bdBlack = {0x000000, 0x000000, 0};
    DecodedImage image, overBlack;
    std::vector<IconPicture> pictures;
    IconWriteOptions options;
    LONG i;

    if (!fSaveAs) {
        if (QueryImagePelsOverWhite(iSelImage, image) &&
            EncodeRgbaPng(image.rgba.data(), (uint32_t)image.cx, (uint32_t)image.cy, bytes))
            return TRUE;
        error = "the image could not be encoded";
        return FALSE;
    }
    for (i = 0; i < cImages; i++) {
        if (!QueryImagePelsOverWhite(i, image) || !QueryImagePelsOver(i, &bdBlack, overBlack)) {
            error = "image " + std::to_string(i + 1) + " could not be read";
            return FALSE;
        }
        pictures.push_back(PictureOfImage(image, overBlack));
    }
    options.layout = aFormats[iFormat].layout;
    options.fPointer = ShowsPointers();
    return WriteIconFile(pictures, options, bytes, error);
}

static void SetStatus(HWND hwnd, const std::string& text) { WinSetDlgItemText(hwnd, IDC_EXPORTSTATUS, text.c_str()); }

// The format selected in the dialog's list; iFormat when none is.
static LONG QuerySelectedFormat(HWND hwnd) {
    SHORT i = SHORT1FROMMR(WinSendDlgItemMsg(hwnd, IDC_SAVEFORMAT, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID));
    return i >= 0 && i < CFORMATS ? i : iFormat;
}

// The reason a file was not written, in words; empty when it was.
static std::string WhyNotReplaced(APIRET rc) {
    switch (rc) {
        case NO_ERROR: return "";
        case ERROR_DISK_FULL: return "the drive is full";
        case ERROR_PATH_NOT_FOUND: return "its folder is gone";
        case ERROR_FILENAME_EXCED_RANGE: return "the name is too long";
        case ERROR_ACCESS_DENIED: return "access is denied";
    }
    return "error " + std::to_string(rc);
}

// TRUE when the user answers Yes to replacing the file of that full name; No, the default, keeps
// it and the dialog stays.
static BOOL ConfirmReplace(HWND hwnd, PCSZ pszFull) {
    std::string text = "\"" + std::string(pszFull) + "\" already exists. Do you want to replace it?";

    return WinMessageBox(HWND_DESKTOP, hwnd, text.c_str(), "Tarvelo", IDD_CONFIRMREPLACE,
                         MB_YESNO | MB_DEFBUTTON2 | MB_WARNING | MB_MOVEABLE) == MBID_YES;
}

// Writes the image, or for Save As the file, under the name in the current folder. FALSE, with
// the reason in the dialog or in a message box, when it is not written.
static BOOL SaveImage(HWND hwnd, std::string name) {
    CHAR szHost[CCHEXPORTPATH], szFull[CCHEXPORTPATH];
    std::vector<uint8_t> bytes;
    std::string error;
    std::error_code ec;
    std::filesystem::file_type type;

    if (fSaveAs) iFormat = QuerySelectedFormat(hwnd);
    if (name.empty() || name == "." || name == ".." || name.find_first_of("\\/") != std::string::npos) {
        SetStatus(hwnd, "Give a file name, without a folder.");
        return FALSE;
    }
    if (fSaveAs ? !HasIconExtension(name) : !EndsWith(name, ".png")) name += SavedExtension();
    if (DosQueryPathInfo(name.c_str(), FIL_QUERYFULLNAME, szFull, sizeof(szFull)) != NO_ERROR ||
        DosQueryPathInfo(name.c_str(), FIL_QUERYHOSTNAME, szHost, sizeof(szHost)) != NO_ERROR) {
        SetStatus(hwnd, "\"" + name + "\" cannot be written in this folder.");
        return FALSE;
    }
    // What the name leads to: a file is replaced when the user says so, anything else is refused
    // at once (what cannot be told fails in the write, with its reason).
    type = std::filesystem::status(szHost, ec).type();
    if (type != std::filesystem::file_type::regular && type != std::filesystem::file_type::not_found &&
        type != std::filesystem::file_type::none) {
        ShowOpenFailure(szFull, type == std::filesystem::file_type::directory
                                    ? "could not be written: it is a directory"
                                    : "could not be written: it is not a regular file");
        return FALSE;
    }
    if (std::filesystem::exists(std::filesystem::symlink_status(szHost, ec)) && !ConfirmReplace(hwnd, szFull))
        return FALSE;
    if (MakeSavedBytes(bytes, error))
        error = WhyNotReplaced(DosReplaceHostFile(szHost, bytes.data(), (ULONG)bytes.size()));
    if (!error.empty()) {
        ShowOpenFailure(szFull, ("could not be written: " + error).c_str());
        return FALSE;
    }
    return TRUE;
}

// The format chosen in the list; a name that ends in an extension of Save As takes the format's.
static void ChooseFormat(HWND hwnd) {
    CHAR szName[CCHMAXPATH];
    LONG i = QuerySelectedFormat(hwnd);
    std::string name;

    if (i == iFormat) return;
    iFormat = i;
    WinQueryDlgItemText(hwnd, IDC_EXPORTNAME, sizeof(szName), szName);
    name = szName;
    if (!HasIconExtension(name)) return;
    name.replace(name.size() - 4, 4, SavedExtension());
    WinSetDlgItemText(hwnd, IDC_EXPORTNAME, name.c_str());
}

static MRESULT ExportDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    CHAR szName[CCHMAXPATH];

    switch (msg) {
        case WM_INITDLG:
            if (szExportDir[0]) EnterDirectory(szExportDir);
            fDrivesListed = FALSE;
            RefreshOpenDlg(hwnd);
            if (fSaveAs) {
                // The format the file is in comes first to hand.
                iFormat = fmtFile == ICONFORMAT_OS2V1 ? 1 : fmtFile == ICONFORMAT_WINDOWS ? 2 : 0;
                for (LONG i = 0; i < CFORMATS; i++)
                    WinSendDlgItemMsg(hwnd, IDC_SAVEFORMAT, LM_INSERTITEM, MPFROMSHORT(LIT_END),
                                      MPFROMP(aFormats[i].pszName));
                WinSendDlgItemMsg(hwnd, IDC_SAVEFORMAT, LM_SELECTITEM, MPFROMSHORT(iFormat), MPFROMSHORT(TRUE));
            }
            WinSetDlgItemText(hwnd, IDC_EXPORTNAME, SuggestedName().c_str());
            WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, IDC_EXPORTNAME));
            return (MRESULT)TRUE;

        case WM_CONTROL:
            if (SHORT1FROMMP(mp1) == IDC_SAVEFORMAT)
                ChooseFormat(hwnd);
            else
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

// Runs the dialog of Export Image or Save As.
static void RunSaveDialog(BOOL fFile) {
    CHAR szDir[CCHEXPORTPATH];
    BOOL fHadDir;

    fSaveAs = fFile;
    // The Open dialog and Next and Previous stay with the folder of the file shown.
    fHadDir = QueryCurrentFolder(szDir, sizeof(szDir));
    WinDlgBox(HWND_DESKTOP, hwndFrame, ExportDlgProc, NULLHANDLE, fFile ? IDD_SAVEAS : IDD_EXPORT, NULL);
    if (fHadDir) EnterDirectory(szDir);
}

void ExportCommand(HWND) {
    if (iSelImage < 0 || iSelImage >= cImages) {
        WinAlarm(HWND_DESKTOP, WA_WARNING);
        return;
    }
    RunSaveDialog(FALSE);
}

void SaveAsCommand(HWND) {
    if (cImages <= 0) {
        WinAlarm(HWND_DESKTOP, WA_WARNING);
        return;
    }
    RunSaveDialog(TRUE);
}
