// "~Properties...": what the file says of the selected image, in a dialog from the resources.
#include <cstdarg>
#include <cstdio>

#include "app/app.h"
#include "opendlg/opendlg.h"
#include "program/images.h"
#include "resources/ids.h"

// Bytes for one field of the dialog, with the terminating zero; SetItemText cuts longer text to
// fit.
#define CCH_PROPERTY 300

// Only the two Windows types tell PNG data apart. A type not listed gives an empty string, never
// NULL, so the result can go straight to a "%s".
PCSZ ImageTypeName(const ICONIMAGEINFO& info) {
    switch (info.type) {
        case IMAGETYPE_ICON: return "icon";
        case IMAGETYPE_COLORICON: return "colour icon";
        case IMAGETYPE_POINTER: return "pointer";
        case IMAGETYPE_COLORPOINTER: return "colour pointer";
        case IMAGETYPE_WINICON: return info.fPng ? "icon entry, PNG" : "icon entry";
        case IMAGETYPE_WINCURSOR: return info.fPng ? "cursor entry, PNG" : "cursor entry";
    }
    return "";
}

// Lets the compiler check the arguments from the fourth on against the format in the third. The
// callers cast to long or unsigned long so that %ld and %lu match however wide LONG and ULONG are.
static void SetItemText(HWND hwnd, ULONG id, PCSZ pszFormat, ...) __attribute__((format(printf, 3, 4)));

static void SetItemText(HWND hwnd, ULONG id, PCSZ pszFormat, ...) {
    CHAR szText[CCH_PROPERTY];
    va_list args;

    va_start(args, pszFormat);
    std::vsnprintf(szText, sizeof(szText), pszFormat, args);
    va_end(args);
    WinSetDlgItemText(hwnd, id, szText);
}

// The hotspot from the top-left pel, and the file's own values where they are others (counted
// from the bottom row in an OS/2 file, or outside the image); "none" for an image without one.
static void SetHotspotText(HWND hwnd, const ICONIMAGEINFO& info) {
    // The flag is tested first, so the coordinates are not shown for an image without a hotspot.
    // For example, a hotspot at 5, 0 that the file stores as 5, 31 counted from the bottom reads
    // "5, 0 (5, 31 in the file, from the bottom)".
    if (!info.fHotspot)
        SetItemText(hwnd, IDC_PROPHOTSPOT, "none");
    else if (info.xFileHotspot == info.xHotspot && info.yFileHotspot == info.yHotspot)
        SetItemText(hwnd, IDC_PROPHOTSPOT, "%ld, %ld", (long)info.xHotspot, (long)info.yHotspot);
    else
        SetItemText(hwnd, IDC_PROPHOTSPOT, "%ld, %ld (%ld, %ld in the file, from the %s)", (long)info.xHotspot,
                    (long)info.yHotspot, (long)info.xFileHotspot, (long)info.yFileHotspot,
                    info.fFileFromBottom ? "bottom" : "top");
}

static void FillProperties(HWND hwnd) {
    DecodedImage image;
    // Refers into image, so its fields mean something only after QueryImagePels below has
    // succeeded.
    const ICONIMAGEINFO& info = image.info;
    ULONG cTransparent;

    // On failure the fields keep the text of the dialog template, and the dialog still opens.
    if (!QueryImagePels(iSelImage, image)) return;
    cTransparent = image.cTransparent;

    CHAR szResource[CCH_RESOURCETEXT];
    // Succeeds when the image comes from a resource of a program; the resource then follows the
    // file name, and the program's format follows the image format.
    if (QueryResourceText(szResource, sizeof(szResource))) {
        SetItemText(hwnd, IDC_PROPFILE, "%.*s, %s", CCHMAXPATH - 1, szFileName, szResource);
        SetItemText(hwnd, IDC_PROPFORMAT, "%s (%s program)", FileFormatName(), ProgramFormatName());
    } else {
        SetItemText(hwnd, IDC_PROPFILE, "%.*s", CCHMAXPATH - 1, szFileName);
        SetItemText(hwnd, IDC_PROPFORMAT, "%s", FileFormatName());
    }
    // The file's own index comes first, as stored; iSelImage counts from 0 and is shown from 1, so
    // the first of four images reads "(image 1 of 4 shown)".
    SetItemText(hwnd, IDC_PROPINDEX, "%ld (image %ld of %ld shown)", (long)info.iElement, (long)iSelImage + 1,
                (long)cImages);
    SetItemText(hwnd, IDC_PROPTYPE, "%s", ImageTypeName(info));
    SetItemText(hwnd, IDC_PROPSIZE, "%ld x %ld", (long)image.cx, (long)image.cy);
    if (info.cColors > 0)
        SetItemText(hwnd, IDC_PROPDEPTH, "%u (%lu colours in its table)", (unsigned)info.cBitCount,
                    (unsigned long)info.cColors);
    else
        SetItemText(hwnd, IDC_PROPDEPTH, "%u (no colour table)", (unsigned)info.cBitCount);
    SetHotspotText(hwnd, info);
    // Only when both sizes are 0 is the image taken as meant for any display; a single 0 is shown
    // as a number.
    if (info.cxDisplay == 0 && info.cyDisplay == 0)
        SetItemText(hwnd, IDC_PROPDISPLAY, "any");
    else
        SetItemText(hwnd, IDC_PROPDISPLAY, "%ld x %ld", (long)info.cxDisplay, (long)info.cyDisplay);
    // Opaque is what remains: of 1024 pels with 300 transparent and 24 inverting, 700 are opaque.
    // No pel may be counted as both, or the unsigned subtraction comes out too small or wraps.
    SetItemText(hwnd, IDC_PROPPELS, "%lu transparent, %lu inverting, %lu opaque", (unsigned long)cTransparent,
                (unsigned long)image.cInverted, (unsigned long)(image.pels.size() - cTransparent - image.cInverted));
}

MRESULT PropertiesDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        // The fields are filled once, here, and are not refreshed while the dialog is open.
        case WM_INITDLG: FillProperties(hwnd); return 0;

        case WM_COMMAND:
            // OK, and Escape's cancel: the dialog only shows.
            if (SHORT1FROMMP(mp1) == DID_OK || SHORT1FROMMP(mp1) == DID_CANCEL) WinDismissDlg(hwnd, TRUE);
            return 0;

        case WM_CLOSE: WinDismissDlg(hwnd, FALSE); return 0;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

void ShowProperties(void) {
    // FillProperties uses iSelImage without a range check of its own, so this test must come
    // before the dialog. With no images loaded it always returns here.
    if (iSelImage < 0 || iSelImage >= cImages) return;
    WinDlgBox(HWND_DESKTOP, hwndFrame, PropertiesDlgProc, NULLHANDLE, IDD_PROPERTIES, NULL);
}
