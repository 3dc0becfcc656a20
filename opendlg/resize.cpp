// The Open dialog at any size: its controls follow the edges they belong to, and its size comes
// from and goes back to the caller.
#include <algorithm>

#include "opendlg/opendlg.h"

// How each control of the template moves and grows with the room the dialog gains, in template
// order: x and cx in halves of the width gained (the two lists share it), y and cy in whole
// heights. The lines at the top keep to the top and widen, the lists take the new room, the
// buttons keep to the lower-right corner.
static const struct {
    SHORT x, y, cx, cy;
} aAnchors[] = {
    {0, 1, 2, 0},                // the instruction
    {0, 1, 2, 0},                // the group box
    {0, 1, 0, 0}, {0, 1, 2, 0},  // "Current path:" and the path
    {0, 1, 0, 0}, {0, 1, 2, 0},  // "Volume:" and the label
    {0, 1, 0, 0}, {0, 1, 2, 0},  // "Disk remaining:" and the free space
    {0, 1, 0, 0}, {0, 1, 2, 0},  // "Number of files:" and the count
    {0, 1, 0, 0}, {0, 1, 2, 0},  // "Drives:" and the drive list
    {0, 1, 1, 0}, {0, 0, 1, 1},  // "Directories" and the directory list
    {1, 1, 1, 0}, {1, 0, 1, 1},  // "Files" and the file list
    {2, 0, 0, 0}, {2, 0, 0, 0},  // "Open" and "Cancel"
};
#define C_ANCHORED (sizeof(aAnchors) / sizeof(aAnchors[0]))

// The controls as the template placed them, from the lower-left corner of the room inside the
// frame, and that room's size.
static HWND ahwndControls[C_ANCHORED];
static SWP aswpTemplate[C_ANCHORED];
static SIZEL sizlTemplate;
static ULONG cControls;
static POPENDLGSIZE pSizeKept;

// The room inside the frame: the dialog's rectangle less the window manager's decoration.
static RECTL InsideRect(HWND hwndDlg) {
    RECTL rcl;

    WinQueryWindowRect(hwndDlg, &rcl);
    WinCalcFrameRect(hwndDlg, &rcl, TRUE);
    return rcl;
}

void StartOpenDlgSizing(HWND hwndDlg, POPENDLGSIZE pSize) {
    RECTL rcl = InsideRect(hwndDlg);
    SWP swp;
    HWND hwnd;

    cControls = 0;
    for (hwnd = WinQueryWindow(hwndDlg, QW_TOP); hwnd && cControls < C_ANCHORED; hwnd = WinQueryWindow(hwnd, QW_NEXT)) {
        if (WinQueryWindowUShort(hwnd, QWS_ID) >= FID_SYSMENU && WinQueryWindowUShort(hwnd, QWS_ID) <= FID_CLIENT)
            continue;
        WinQueryWindowPos(hwnd, &aswpTemplate[cControls]);
        aswpTemplate[cControls].x -= rcl.xLeft;
        aswpTemplate[cControls].y -= rcl.yBottom;
        ahwndControls[cControls++] = hwnd;
    }
    sizlTemplate.cx = rcl.xRight - rcl.xLeft;
    sizlTemplate.cy = rcl.yTop - rcl.yBottom;
    pSizeKept = pSize;
    // The size kept from the last opening, about the same middle; never smaller than the template.
    if (pSize && pSize->cx > 0 && pSize->cy > 0) {
        WinQueryWindowPos(hwndDlg, &swp);
        LONG cx = std::max<LONG>(pSize->cx, swp.cx), cy = std::max<LONG>(pSize->cy, swp.cy);
        WinSetWindowPos(hwndDlg, NULLHANDLE, swp.x - (cx - swp.cx) / 2, swp.y - (cy - swp.cy) / 2, cx, cy,
                        SWP_MOVE | SWP_SIZE);
    }
    LayOutOpenDlg(hwndDlg);
}

void LayOutOpenDlg(HWND hwndDlg) {
    RECTL rcl = InsideRect(hwndDlg);
    // A decoration that the window manager puts inside the rectangle takes its room from the
    // lists as a size does.
    LONG dx = rcl.xRight - rcl.xLeft - sizlTemplate.cx;
    LONG dy = rcl.yTop - rcl.yBottom - sizlTemplate.cy;
    ULONG i;

    for (i = 0; i < cControls; i++) {
        const SWP& swp = aswpTemplate[i];
        WinSetWindowPos(ahwndControls[i], NULLHANDLE, rcl.xLeft + swp.x + dx * aAnchors[i].x / 2,
                        rcl.yBottom + swp.y + dy * aAnchors[i].y, swp.cx + dx * aAnchors[i].cx / 2,
                        swp.cy + dy * aAnchors[i].cy, SWP_MOVE | SWP_SIZE);
    }
}

void EndOpenDlgSizing(HWND hwndDlg) {
    SWP swp;

    if (pSizeKept && WinQueryWindowPos(hwndDlg, &swp)) {
        pSizeKept->cx = swp.cx;
        pSizeKept->cy = swp.cy;
    }
    pSizeKept = NULL;
    cControls = 0;
}
