// The construction dialog: each source of an image in the top row, and under each the result of
// applying the sources so far, in the order the composition uses (AND, OR, XOR). The dialog is laid
// out from the image: the cells at an integer zoom, the explanation and OK below them.
#include <algorithm>

#include "construct/construct.h"
#include "program/handles.h"
#include "program/images.h"
#include "resources/ids.h"

POINTL ptlColumn1 = {0, 0};
POINTL ptlColumn2 = {0, 0};
POINTL ptlColumn3 = {0, 0};
LONG lCellZoom = 1;
LONG lCellShrink = 1;
SIZEL sizlCell = {0, 0};

// Between the cells, and between the dialog's edges and what it holds, in pels.
#define CX_CELLGAP 10
#define CX_MARGIN 8
// A small image is enlarged until its cells are at least this large.
#define CX_CELLMIN 64
// Pels at which a grid between the image pels is drawn.
#define CX_GRIDPEL 6
#define CLR_GRID 0x808080L
// What the window manager's title bar and borders may take around the dialog.
#define CX_DECORATION 16
#define CY_DECORATION 48

// CLR_PALEGRAY, the dialog's background, in RGB.
#define RGB_DIALOG 0xCCCCCCL

// The upper half of the mask holds the AND rows, the lower half the XOR rows. SRC_BLENDED is an
// image with the file's alpha composed by it over the dialog's background.
enum SOURCE { SRC_ANDMASK, SRC_XORMASK, SRC_COLOR, SRC_BLENDED };

// While the dialog shows an image with alpha pels: the image blended over the dialog's background,
// which its last cell shows in place of the 1-bit steps.
static HBITMAP hbmBlended = NULLHANDLE;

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
    static const BACKDROP bdDialog = {RGB_DIALOG, RGB_DIALOG, 0};
    const IMAGEENTRY* pImage = &aImages[iSelImage];

    if (pImage->pbAlphaPels)
        hbmBlended =
            ComposeImage(pImage->hbmMask, pImage->hbmColor, pImage->cx, pImage->cy, &bdDialog, pImage->pbAlphaPels);
    WinDlgBox(HWND_DESKTOP, hwndFrame, ConstructionDlgProc, NULLHANDLE, IDD_CONSTRUCTION, NULL);
    if (hbmBlended) GpiDeleteBitmap(hbmBlended);
    hbmBlended = NULLHANDLE;
}

static LONG ColumnCount(const IMAGEENTRY* pImage) { return pImage->hbmColor ? 3 : 2; }

static SIZEL WindowSize(HWND hwnd) {
    SWP swp;

    WinQueryWindowPos(hwnd, &swp);
    return {swp.cx, swp.cy};
}

// The size of the six (or four) cells with the gaps between them at a zoom.
static SIZEL CellsSize(const IMAGEENTRY* pImage, LONG lZoomCell, LONG lShrink) {
    LONG cxCell = std::max<LONG>(1, pImage->cx * lZoomCell / lShrink);
    LONG cyCell = std::max<LONG>(1, pImage->cy * lZoomCell / lShrink);

    return {ColumnCount(pImage) * cxCell + (ColumnCount(pImage) - 1) * CX_CELLGAP, 2 * cyCell + CX_CELLGAP};
}

// The dialog's size for cells of that size: the cells above the explanation, OK at the bottom.
static SIZEL DialogSize(SIZEL sizlCells, SIZEL sizlText, SIZEL sizlOK) {
    return {std::max(sizlCells.cx, std::max(sizlText.cx, sizlOK.cx)) + 2 * CX_MARGIN,
            sizlCells.cy + sizlText.cy + sizlOK.cy + 4 * CX_MARGIN};
}

// The cells' zoom: at least the main window's, large enough for CX_CELLMIN, but no larger than the
// work area takes; an image too large even at 1 is shrunk by an integer factor.
static void ChooseCellZoom(const IMAGEENTRY* pImage, SIZEL sizlText, SIZEL sizlOK) {
    const LONG cxRoom = WinQuerySysValue(HWND_DESKTOP, SV_CXFULLSCREEN) - CX_DECORATION;
    const LONG cyRoom = WinQuerySysValue(HWND_DESKTOP, SV_CYFULLSCREEN) - CY_DECORATION;
    const LONG cxLarger = std::max<LONG>(1, std::max(pImage->cx, pImage->cy));
    auto fits = [&](LONG lZoomCell, LONG lShrink) {
        SIZEL sizl = DialogSize(CellsSize(pImage, lZoomCell, lShrink), sizlText, sizlOK);
        return sizl.cx <= cxRoom && sizl.cy <= cyRoom;
    };

    lCellZoom = std::max(lZoom, (CX_CELLMIN + cxLarger - 1) / cxLarger);
    lCellShrink = 1;
    while (lCellZoom > 1 && !fits(lCellZoom, 1)) lCellZoom--;
    while (lCellShrink < cxLarger && !fits(1, lCellShrink)) lCellShrink++;
}

// Sizes the dialog for the selected image, places the explanation and OK along its bottom and the
// three column points above them, and keeps the dialog centred over its owner (the window system
// keeps it inside the work area).
static void PlaceColumns(HWND hwnd) {
    const IMAGEENTRY* pImage = &aImages[iSelImage];
    HWND hwndText = WinWindowFromID(hwnd, IDC_CONSTRUCTIONTEXT);
    HWND hwndOK = WinWindowFromID(hwnd, DID_OK);
    SIZEL sizlText = WindowSize(hwndText), sizlOK = WindowSize(hwndOK), sizlCells, sizlDialog;
    SWP swpDialog;
    LONG x, y;

    ChooseCellZoom(pImage, sizlText, sizlOK);
    sizlCell = {std::max<LONG>(1, pImage->cx * lCellZoom / lCellShrink),
                std::max<LONG>(1, pImage->cy * lCellZoom / lCellShrink)};
    sizlCells = CellsSize(pImage, lCellZoom, lCellShrink);
    sizlDialog = DialogSize(sizlCells, sizlText, sizlOK);
    sizlText.cx = sizlDialog.cx - 2 * CX_MARGIN;

    WinQueryWindowPos(hwnd, &swpDialog);
    WinSetWindowPos(hwnd, NULLHANDLE, swpDialog.x + (swpDialog.cx - sizlDialog.cx) / 2,
                    swpDialog.y + (swpDialog.cy - sizlDialog.cy) / 2, sizlDialog.cx, sizlDialog.cy,
                    SWP_MOVE | SWP_SIZE);
    WinSetWindowPos(hwndOK, NULLHANDLE, sizlDialog.cx - CX_MARGIN - sizlOK.cx, CX_MARGIN, 0, 0, SWP_MOVE);
    WinSetWindowPos(hwndText, NULLHANDLE, CX_MARGIN, 2 * CX_MARGIN + sizlOK.cy, sizlText.cx, sizlText.cy,
                    SWP_MOVE | SWP_SIZE);

    x = (sizlDialog.cx - sizlCells.cx) / 2;
    y = 3 * CX_MARGIN + sizlOK.cy + sizlText.cy;
    ptlColumn1 = {x, y};
    if (pImage->hbmColor) {
        ptlColumn2 = {x + sizlCell.cx + CX_CELLGAP, y};
        ptlColumn3 = {x + 2 * (sizlCell.cx + CX_CELLGAP), y};
    } else {
        ptlColumn3 = {x + sizlCell.cx + CX_CELLGAP, y};
    }
}

// The lower-left corner of a cell: the column's, or above it for the top row.
static POINTL CellOrigin(const POINTL* pptlColumn, BOOL fTop) {
    return {pptlColumn->x, pptlColumn->y + (fTop ? sizlCell.cy + CX_CELLGAP : 0)};
}

// One step: the source blitted with lRop onto the column's bottom row, or its top row (fTop),
// every image pel a square of the cell's zoom.
static void DrawStep(HPS hps, const POINTL* pptlColumn, BOOL fTop, SOURCE src, LONG lRop) {
    const IMAGEENTRY* pImage = &aImages[iSelImage];
    LONG cx = pImage->cx, cy = pImage->cy;
    POINTL ptl = CellOrigin(pptlColumn, fTop);
    LONG ySource = src == SRC_ANDMASK ? cy : 0;
    HBITMAP hbmSource = src == SRC_COLOR ? pImage->hbmColor : src == SRC_BLENDED ? hbmBlended : pImage->hbmMask;
    POINTL aptl[4] = {
        ptl,
        {ptl.x + sizlCell.cx - 1, ptl.y + sizlCell.cy - 1},
        {0, ySource},
        {cx, ySource + cy},
    };

    GpiWCBitBlt(hps, hbmSource, 4, aptl, lRop, BBO_OR);
}

// A line between every two neighbouring image pels of the cell.
static void DrawPelGrid(HPS hps, const POINTL* pptlColumn, BOOL fTop) {
    const IMAGEENTRY* pImage = &aImages[iSelImage];
    POINTL ptl = CellOrigin(pptlColumn, fTop);
    RECTL rcl;
    LONG i;

    for (i = 1; i < pImage->cx; i++) {
        rcl = {ptl.x + i * lCellZoom, ptl.y, ptl.x + i * lCellZoom + 1, ptl.y + sizlCell.cy};
        WinFillRect(hps, &rcl, CLR_GRID);
    }
    for (i = 1; i < pImage->cy; i++) {
        rcl = {ptl.x, ptl.y + i * lCellZoom, ptl.x + sizlCell.cx, ptl.y + i * lCellZoom + 1};
        WinFillRect(hps, &rcl, CLR_GRID);
    }
}

static void DrawConstruction(HWND hwnd) {
    BOOL fColor = aImages[iSelImage].hbmColor != NULLHANDLE;
    const POINTL* apptlColumns[3] = {&ptlColumn1, fColor ? &ptlColumn2 : NULL, &ptlColumn3};
    HPS hps = WinGetPS(hwnd);
    LONG i;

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
    if (hbmBlended) {
        DrawStep(hps, &ptlColumn3, FALSE, SRC_BLENDED, ROP_SRCCOPY);
    } else {
        DrawStep(hps, &ptlColumn3, FALSE, SRC_ANDMASK, ROP_SRCAND);
        if (fColor) DrawStep(hps, &ptlColumn3, FALSE, SRC_COLOR, ROP_SRCPAINT);
        DrawStep(hps, &ptlColumn3, FALSE, SRC_XORMASK, ROP_SRCINVERT);
    }
    DrawStep(hps, &ptlColumn3, TRUE, SRC_XORMASK, ROP_SRCCOPY);

    if (lCellShrink == 1 && lCellZoom >= CX_GRIDPEL) {
        GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, NULL);
        for (i = 0; i < 3; i++) {
            if (!apptlColumns[i]) continue;
            DrawPelGrid(hps, apptlColumns[i], FALSE);
            DrawPelGrid(hps, apptlColumns[i], TRUE);
        }
    }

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
