// The status line along the bottom of the client: the selected image, the pel under the pointer
// and the zoom. It is a static text control of the client, shown or hidden from the View menu,
// and the images are laid out in the room above it.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/app.h"
#include "program/images.h"
#include "resources/ids.h"

#define CLR_STATUSBACK 0xE4E4E4L
#define CLR_STATUSEDGE 0x808080L
// The line's height in dialog units of the desktop's font, and the gap before its text.
#define CY_STATUSDLGUNITS 11
#define CX_STATUSINDENT 4
#define CCH_STATUS 256

static const CHAR szStatusLineKey[] = "statusline";

BOOL fStatusLine = TRUE;

// The pointer over the client, in its coordinates; fPointerInside while it is over it.
static POINTL ptlPointer = {0, 0};
static BOOL fPointerInside = FALSE;

static HWND StatusLine(HWND hwnd) { return WinWindowFromID(hwnd, IDC_STATUSLINE); }

static LONG StatusLineHeight(void) {
    POINTL ptl = {0, CY_STATUSDLGUNITS};

    WinMapDlgPoints(HWND_DESKTOP, &ptl, 1, TRUE);
    return ptl.y;
}

void QueryImageArea(HWND hwnd, PRECTL prcl) {
    WinQueryWindowRect(hwnd, prcl);
    if (fStatusLine && StatusLine(hwnd)) prcl->yBottom = std::min(prcl->yTop, prcl->yBottom + StatusLineHeight());
}

void CreateStatusLine(HWND hwnd) {
    CHAR szValue[8];
    LONG lBlack = CLR_BLACK;
    HWND hwndStatus = WinCreateWindow(hwnd, WC_STATIC, "", SS_TEXT | DT_LEFT | DT_VCENTER, 0, 0, 0, 0, hwnd, HWND_TOP,
                                      IDC_STATUSLINE, NULL, NULL);

    WinSetPresParam(hwndStatus, PP_FOREGROUNDCOLORINDEX, sizeof(lBlack), &lBlack);
    fStatusLine = !QuerySetting(szStatusLineKey, szValue, sizeof(szValue)) || std::strcmp(szValue, "off") != 0;
    WinCheckMenuItem(WinWindowFromID(WinQueryWindow(hwnd, QW_PARENT), FID_MENU), IDM_STATUSLINE, fStatusLine);
    PlaceStatusLine(hwnd);
}

void PlaceStatusLine(HWND hwnd) {
    RECTL rcl;
    HWND hwndStatus = StatusLine(hwnd);

    WinQueryWindowRect(hwnd, &rcl);
    // The text stands clear of the edge line above it and of the left edge.
    WinSetWindowPos(hwndStatus, HWND_TOP, CX_STATUSINDENT, 0, std::max<LONG>(0, rcl.xRight - CX_STATUSINDENT),
                    std::max<LONG>(0, StatusLineHeight() - 1), SWP_MOVE | SWP_SIZE);
    WinShowWindow(hwndStatus, fStatusLine);
}

void ToggleStatusLine(HWND hwnd) {
    fStatusLine = !fStatusLine;
    WinCheckMenuItem(WinWindowFromID(WinQueryWindow(hwnd, QW_PARENT), FID_MENU), IDM_STATUSLINE, fStatusLine);
    WriteSetting(szStatusLineKey, fStatusLine ? "on" : "off");
    PlaceStatusLine(hwnd);
    LayoutImages(hwnd);
    WinInvalidateRect(hwnd, NULL, FALSE);
}

void PaintStatusLine(HWND hwnd, HPS hps) {
    RECTL rcl;

    if (!fStatusLine) return;
    WinQueryWindowRect(hwnd, &rcl);
    rcl.yTop = std::min(rcl.yTop, rcl.yBottom + StatusLineHeight());
    WinFillRect(hps, &rcl, CLR_STATUSBACK);
    rcl.yBottom = rcl.yTop - 1;
    WinFillRect(hps, &rcl, CLR_STATUSEDGE);
}

void DescribeImageDepth(const ICONIMAGEINFO& info, PSZ psz, size_t cch) {
    if (info.cBitCount <= 8)
        std::snprintf(psz, cch, "%lu colours", 1ul << info.cBitCount);
    else
        std::snprintf(psz, cch, "%u-bit colour", (unsigned)info.cBitCount);
}

// The pel the pointer is over: its image and its place in it, counted from the top-left pel.
static BOOL PelUnderPointer(LONG* piImage, LONG* px, LONG* py) {
    LONG i;

    if (!fPointerInside) return FALSE;
    for (i = 0; i < cImages; i++) {
        RECTL rcl = aImages[i].rclImage;
        if (!WinPtInRect(hab, &rcl, &ptlPointer)) continue;
        *piImage = i;
        *px = (ptlPointer.x - rcl.xLeft) / lZoom;
        *py = (rcl.yTop - 1 - ptlPointer.y) / lZoom;
        return TRUE;
    }
    return FALSE;
}

void FormatPelText(const PELINFO& pel, LONG x, LONG y, PSZ psz, size_t cch) {
    if (pel.fInverts)
        std::snprintf(psz, cch, "x %ld, y %ld: inverts", (long)x, (long)y);
    else if (pel.bAlpha == 0)
        std::snprintf(psz, cch, "x %ld, y %ld: transparent", (long)x, (long)y);
    else if (pel.bAlpha < 255)
        std::snprintf(psz, cch, "x %ld, y %ld: #%06lX, alpha %u", (long)x, (long)y, (unsigned long)pel.rgb,
                      (unsigned)pel.bAlpha);
    else
        std::snprintf(psz, cch, "x %ld, y %ld: #%06lX", (long)x, (long)y, (unsigned long)pel.rgb);
}

void FormatStatusText(PSZ psz, size_t cch) {
    CHAR szDepth[32], szPel[64] = "", szShown[48] = "";
    PELINFO pel;
    LONG iImage, x, y;

    if (cImages == 0 || iSelImage < 0 || iSelImage >= cImages) {
        std::snprintf(psz, cch, "No file open   |   zoom %ldx", (long)lZoom);
        return;
    }
    const IMAGEENTRY& image = aImages[iSelImage];
    DescribeImageDepth(image.info, szDepth, sizeof(szDepth));
    if (PelUnderPointer(&iImage, &x, &y) && QueryImagePel(iImage, x, y, &pel)) {
        std::strcpy(szPel, "   |   ");
        FormatPelText(pel, x, y, szPel + std::strlen(szPel), sizeof(szPel) - std::strlen(szPel));
    }
    if (cImagesInFile > cImages)
        std::snprintf(szShown, sizeof(szShown), "   |   %ld of %ld images shown", (long)cImages, (long)cImagesInFile);
    std::snprintf(psz, cch, "%ld of %ld: %ld x %ld, %s%s   |   zoom %ldx%s", (long)iSelImage + 1, (long)cImages,
                  (long)image.cx, (long)image.cy, szDepth, szPel, (long)lZoom, szShown);
}

void UpdateStatusLine(HWND hwnd) {
    CHAR szText[CCH_STATUS], szShown[CCH_STATUS];
    HWND hwndStatus = StatusLine(hwnd);

    if (!hwndStatus) return;
    FormatStatusText(szText, sizeof(szText));
    // Only a change repaints it, however often the pointer moves.
    WinQueryWindowText(hwndStatus, sizeof(szShown), szShown);
    if (std::strcmp(szText, szShown) != 0) WinSetWindowText(hwndStatus, szText);
}

void NotePointer(HWND hwnd, MPARAM mp1) {
    RECTL rcl;

    ptlPointer = {(SHORT)SHORT1FROMMP(mp1), (SHORT)SHORT2FROMMP(mp1)};
    WinQueryWindowRect(hwnd, &rcl);
    fPointerInside = WinPtInRect(hab, &rcl, &ptlPointer);
    UpdateStatusLine(hwnd);
}

BOOL QueryPointer(PPOINTL pptl) {
    *pptl = ptlPointer;
    return fPointerInside;
}
