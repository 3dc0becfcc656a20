// The construction dialog: each source of an image in the top row, and under each the result of
// applying the sources so far, in the order the composition uses (AND, OR, XOR).
#include "construct/construct.h"
#include "iconfile/iconfile.h"
#include "program/handles.h"
#include "resources/ids.h"

POINTL ptlColumn1 = {0, 0};
POINTL ptlColumn2 = {0, 0};
POINTL ptlColumn3 = {0, 0};

#define CY_ROWGAP 10
#define CX_COLUMNGAP 5

// The upper half of the mask holds the AND rows, the lower half the XOR rows.
enum SOURCE { SRC_ANDMASK, SRC_XORMASK, SRC_COLOR };

LONG ImageFromPoint(MPARAM mp1) {
    POINTL ptl;
    LONG i;

    ptl.x = (SHORT)SHORT1FROMMP(mp1);
    ptl.y = (SHORT)SHORT2FROMMP(mp1);
    for (i = 0; i < cImages; i++)
        if (WinPtInRect(hab, &aImages[i].rclImage, &ptl)) return i;
    return -1;
}

void ShowConstruction(void) {
    WinDlgBox(HWND_DESKTOP, hwndFrame, ConstructionDlgProc, NULLHANDLE, IDD_CONSTRUCTION, NULL);
}

static void PlaceColumns(HWND hwnd) {
    const IMAGEENTRY* pImage = &aImages[iSelImage];
    RECTL rcl;
    LONG xc, yc, y, h;

    WinQueryWindowRect(hwnd, &rcl);
    xc = (rcl.xRight - rcl.xLeft) / 2;
    yc = (rcl.yTop - rcl.yBottom) / 2;
    y = yc - (2 * pImage->cy + CY_ROWGAP) / 2;

    if (pImage->hbmColor) {
        h = pImage->cx / 2;
        ptlColumn1 = {xc - h - CX_COLUMNGAP - pImage->cx, y};
        ptlColumn2 = {xc - h, y};
        ptlColumn3 = {xc + h + CX_COLUMNGAP, y};
    } else {
        ptlColumn1 = {xc - CX_COLUMNGAP - pImage->cx, y};
        ptlColumn3 = {xc + CX_COLUMNGAP, y};
    }
}

// One step: the source blitted with lRop onto the column's bottom row, or its top row (fTop).
static void DrawStep(HPS hps, const POINTL* pptlColumn, BOOL fTop, SOURCE src, LONG lRop) {
    const IMAGEENTRY* pImage = &aImages[iSelImage];
    LONG cx = pImage->cx, cy = pImage->cy;
    LONG y = pptlColumn->y + (fTop ? cy + CY_ROWGAP : 0);
    LONG ySource = src == SRC_ANDMASK ? cy : 0;
    POINTL aptl[4] = {
        {pptlColumn->x, y},
        {pptlColumn->x + cx, y + cy},
        {0, ySource},
        {cx, ySource + cy},
    };

    GpiWCBitBlt(hps, src == SRC_COLOR ? pImage->hbmColor : pImage->hbmMask, 4, aptl, lRop, BBO_OR);
}

static void DrawConstruction(HWND hwnd) {
    BOOL fColor = aImages[iSelImage].hbmColor != NULLHANDLE;
    HPS hps = WinGetPS(hwnd);

    // Mask bits map as in the composition, 1 bits to all ones and 0 bits to all zeros, so that
    // AND clears, OR keeps and XOR inverts exactly where the composed image does.
    GpiSetColor(hps, CLR_WHITE);
    GpiSetBackColor(hps, CLR_BLACK);

    DrawStep(hps, &ptlColumn1, FALSE, SRC_ANDMASK, ROP_SRCAND);
    DrawStep(hps, &ptlColumn1, TRUE, SRC_ANDMASK, ROP_SRCCOPY);
    if (fColor) {
        DrawStep(hps, &ptlColumn2, FALSE, SRC_ANDMASK, ROP_SRCAND);
        DrawStep(hps, &ptlColumn2, FALSE, SRC_COLOR, ROP_SRCPAINT);
        DrawStep(hps, &ptlColumn2, TRUE, SRC_COLOR, ROP_SRCCOPY);
    }
    DrawStep(hps, &ptlColumn3, FALSE, SRC_ANDMASK, ROP_SRCAND);
    if (fColor) DrawStep(hps, &ptlColumn3, FALSE, SRC_COLOR, ROP_SRCPAINT);
    DrawStep(hps, &ptlColumn3, FALSE, SRC_XORMASK, ROP_SRCINVERT);
    DrawStep(hps, &ptlColumn3, TRUE, SRC_XORMASK, ROP_SRCCOPY);

    WinReleasePS(hps);
}

MRESULT ConstructionDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    MRESULT mr;

    switch (msg) {
        case WM_INITDLG: PlaceColumns(hwnd); return 0;

        case WM_PAINT:
            mr = WinDefDlgProc(hwnd, msg, mp1, mp2);
            DrawConstruction(hwnd);
            return mr;

        case WM_COMMAND:
            if (SHORT1FROMMP(mp1) == DID_OK) WinDismissDlg(hwnd, TRUE);
            return 0;

        case WM_CLOSE: WinDismissDlg(hwnd, FALSE); return 0;
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}
