// The client window "ROPs": layout and painting of the images, the frame fitted to them, the
// menu commands, and release at destruction.
#include <algorithm>

#include "app/app.h"
#include "construct/construct.h"
#include "iconfile/iconfile.h"
#include "resources/ids.h"

#define CLR_CLIENT 0xC9C9C9L
#define CLR_BEVELDARK 0x808080L
#define CLR_BEVELLIGHT 0xFFFFFFL
#define CLR_BEVELSHADOW 0x000000L
#define CX_IMAGEGAP 10
#define CX_BEVEL 2

// A template the program does not hold: the client gets no controls, only the keyboard handling.
#define ID_CLIENTCONTROLS 1

static void QueryImageSize(HBITMAP hbm, LONG* pcx, LONG* pcy) {
    BITMAPINFOHEADER bmp = {};

    bmp.cbFix = sizeof(bmp);
    GpiQueryBitmapParameters(hbm, &bmp);
    *pcx = (USHORT)bmp.cx;
    *pcy = (USHORT)bmp.cy;
}

static void SetBevel(PIMAGEENTRY pImage) {
    const RECTL& rcl = pImage->rclImage;
    POINTL* aptl = pImage->aptlBevel;

    aptl[0] = {rcl.xLeft - 2, rcl.yTop + 2};
    aptl[1] = {rcl.xRight + 2, rcl.yTop + 2};
    aptl[2] = {rcl.xRight + 2, rcl.yBottom - 2};
    aptl[3] = {rcl.xLeft - 2, rcl.yBottom - 2};
    aptl[4] = {rcl.xLeft - 1, rcl.yTop + 1};
    aptl[5] = {rcl.xRight + 1, rcl.yTop + 1};
    aptl[6] = {rcl.xRight + 1, rcl.yBottom - 1};
    aptl[7] = {rcl.xLeft - 1, rcl.yBottom - 1};
}

// The width of the row of images with the gaps between them, and the tallest image's height.
static void QueryRowSize(LONG* pcxRow, LONG* pcyRow) {
    LONG cx, cy, i;

    *pcxRow = CX_IMAGEGAP * (cImages - 1);
    *pcyRow = 0;
    for (i = 0; i < cImages; i++) {
        QueryImageSize(aImages[i].hbmImage, &cx, &cy);
        *pcxRow += cx;
        if (cy > *pcyRow) *pcyRow = cy;
    }
}

void LayoutImages(HWND hwnd) {
    RECTL rcl;
    LONG cxClient, cyClient, cxTotal, cyTallest, x, cx, cy, i;

    WinQueryWindowRect(hwnd, &rcl);
    cxClient = rcl.xRight - rcl.xLeft;
    cyClient = rcl.yTop - rcl.yBottom;

    QueryRowSize(&cxTotal, &cyTallest);

    x = cxClient / 2 - cxTotal / 2;
    for (i = 0; i < cImages; i++) {
        QueryImageSize(aImages[i].hbmImage, &cx, &cy);
        aImages[i].rclImage.xLeft = x;
        aImages[i].rclImage.yBottom = cyClient / 2 - cy / 2;
        aImages[i].rclImage.xRight = x + cx;
        aImages[i].rclImage.yTop = aImages[i].rclImage.yBottom + cy;
        SetBevel(&aImages[i]);
        x += cx + CX_IMAGEGAP;
    }
}

void FitFrameToImages(HWND hwnd) {
    RECTL rcl;
    SWP swp;
    LONG cxRow, cyRow, cxMore, cyMore, cx, cy;

    if (cImages == 0) return;
    QueryRowSize(&cxRow, &cyRow);
    WinQueryWindowRect(hwnd, &rcl);
    // The bevel and a gap on every side of the row.
    cxMore = cxRow + 2 * (CX_BEVEL + CX_IMAGEGAP) - (rcl.xRight - rcl.xLeft);
    cyMore = cyRow + 2 * (CX_BEVEL + CX_IMAGEGAP) - (rcl.yTop - rcl.yBottom);
    if (cxMore <= 0 && cyMore <= 0) return;

    WinQueryWindowPos(hwndFrame, &swp);
    cx = swp.cx + (cxMore > 0 ? cxMore : 0);
    cy = swp.cy + (cyMore > 0 ? cyMore : 0);
    cx = std::max<LONG>(swp.cx, std::min<LONG>(cx, WinQuerySysValue(HWND_DESKTOP, SV_CXFULLSCREEN)));
    cy = std::max<LONG>(swp.cy, std::min<LONG>(cy, WinQuerySysValue(HWND_DESKTOP, SV_CYFULLSCREEN)));
    // A frame that grows past the screen's right or top edge moves back onto it.
    swp.x = std::max<LONG>(0, std::min<LONG>(swp.x, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN) - cx));
    swp.y = std::max<LONG>(0, std::min<LONG>(swp.y, WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - cy));
    WinSetWindowPos(hwndFrame, NULLHANDLE, swp.x, swp.y, cx, cy, SWP_MOVE | SWP_SIZE);
}

static void PaintClient(HWND hwnd) {
    HPS hps;
    RECTL rclUpdate;
    LONG i;

    hps = WinBeginPaint(hwnd, NULLHANDLE, &rclUpdate);
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, NULL);
    WinFillRect(hps, &rclUpdate, CLR_CLIENT);

    for (i = 0; i < cImages; i++) {
        PIMAGEENTRY pImage = &aImages[i];
        POINTL ptl = {pImage->rclImage.xLeft, pImage->rclImage.yBottom};

        WinDrawBitmap(hps, pImage->hbmImage, NULL, &ptl, 0xFFFFFFL, 0x000000L, DBM_NORMAL);

        // Sunken frame: dark along the top and left, light along the bottom and right.
        GpiSetColor(hps, CLR_BEVELDARK);
        GpiMove(hps, &pImage->aptlBevel[7]);
        GpiPolyLine(hps, 2, &pImage->aptlBevel[4]);
        GpiSetColor(hps, CLR_BEVELLIGHT);
        GpiPolyLine(hps, 2, &pImage->aptlBevel[6]);
        GpiSetColor(hps, CLR_BEVELSHADOW);
        GpiMove(hps, &pImage->aptlBevel[3]);
        GpiPolyLine(hps, 2, &pImage->aptlBevel[0]);
        GpiSetColor(hps, CLR_CLIENT);
        GpiPolyLine(hps, 2, &pImage->aptlBevel[2]);
    }

    WinEndPaint(hps);
}

MRESULT ClientWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_CREATE:
            hptrWait = WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE);
            hptrArrow = WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE);
            CreateDlgControls(hwnd, ID_CLIENTCONTROLS);
            SetBackdrop(hwnd, LoadBackdropSetting());
            return 0;

        case WM_DESTROY: ReleaseIconFile(); return 0;

        case WM_SIZE: LayoutImages(hwnd); return 0;

        case WM_COMMAND:
            switch (SHORT1FROMMP(mp1)) {
                case IDM_OPEN: OpenCommand(hwnd); break;
                case IDM_NEXTFILE: StepFile(hwnd, 1); break;
                case IDM_PREVFILE: StepFile(hwnd, -1); break;
                case IDM_CLEARRECENT: ClearRecentFiles(hwnd); break;
                case IDM_COPY: CopyImage(hwnd, 0); break;
                case IDM_EXIT:
                    // As the window manager's Close does: WM_CLOSE, whose default processing ends the loop.
                    WinPostMsg(hwndFrame, WM_CLOSE, MPVOID, MPVOID);
                    break;
                case IDM_WHITE:
                case IDM_GREY:
                case IDM_BLACK:
                case IDM_CHECKERBOARD:
                    SetBackdrop(hwnd, SHORT1FROMMP(mp1));
                    SaveBackdropSetting(SHORT1FROMMP(mp1));
                    break;
                default:
                    if (SHORT1FROMMP(mp1) >= IDM_RECENT1 && SHORT1FROMMP(mp1) < IDM_RECENT1 + CRECENTMAX)
                        OpenRecentFile(hwnd, SHORT1FROMMP(mp1) - IDM_RECENT1);
                    break;
            }
            return 0;

        case WM_INITMENU:
            if (SHORT1FROMMP(mp1) == IDM_FILE) FillRecentMenu(hwnd);
            return 0;

        // Files dropped from a file manager. They are opened once the drop is over, since a file
        // that shows nothing gets a message box.
        case DM_DRAGOVER: return MRFROMLONG(DOR_DROP);
        case DM_DROP:
            TakeDroppedFiles((PDRAGFILES)mp1);
            WinPostMsg(hwnd, WM_OPENDROPPED, MPVOID, MPVOID);
            return 0;
        case WM_OPENDROPPED: OpenDroppedFiles(hwnd); return 0;

        case WM_PAINT: PaintClient(hwnd); return 0;

        case WM_ERASEBACKGROUND: {
            RECTL rcl;

            WinQueryWindowRect(hwnd, &rcl);
            WinFillRect((HPS)LONGFROMMP(mp1), &rcl, CLR_PALEGRAY);
            return (MRESULT)FALSE;
        }

        case WM_BUTTON2DOWN: HitTestImages(mp1); return 0;

        case WM_CHAR: return NavigateControls(hwnd, msg, mp1, mp2);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
