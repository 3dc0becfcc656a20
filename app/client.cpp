// The client window "ROPs": layout and painting of the images at the zoom, the selected image and
// the keys that move it, scrolling, the frame fitted to the images, the menu commands, and release
// at destruction.
#include <algorithm>

#include "app/app.h"
#include "construct/construct.h"
#include "program/images.h"
#include "resources/ids.h"

#define CLR_CLIENT 0xC9C9C9L
#define CLR_BEVELDARK 0x808080L
#define CLR_BEVELLIGHT 0xFFFFFFL
#define CLR_BEVELSHADOW 0x000000L
#define CLR_FOCUSFRAME 0x000000L
// Each arm of the hotspot cross, in screen pels at 1x; it grows with the zoom.
#define CX_HOTSPOTARM 4
// Gap between images and bevel width, in image pels: both grow with the zoom.
#define CX_IMAGEGAP 10
#define CX_BEVEL 2

// A template the program does not hold: the client gets no controls, only the keyboard handling.
#define ID_CLIENTCONTROLS 1

// How far the row of images is scrolled, in screen pels: xScroll from its left end, yScroll from
// its top. Both are 0 while the row fits the client that way.
static LONG xScroll = 0;
static LONG yScroll = 0;

// Where the row with its margins begins in the client as last laid out: its left end and its top.
static LONG xContentLeft = 0;
static LONG yContentTop = 0;

// A drag with button 1 that pans the images: where it began and the scroll position then.
static BOOL fPanning = FALSE;
static POINTL ptlPanStart = {0, 0};
static LONG xPanStart = 0;
static LONG yPanStart = 0;

static void QueryImageSize(HBITMAP hbm, LONG* pcx, LONG* pcy) {
    BITMAPINFOHEADER bmp = {};

    bmp.cbFix = sizeof(bmp);
    GpiQueryBitmapParameters(hbm, &bmp);
    *pcx = (USHORT)bmp.cx;
    *pcy = (USHORT)bmp.cy;
}

// The corners of the two bevel rings, each the lower-left corner of a lZoom x lZoom square: the
// outer ring's top-left, top-right, bottom-right and bottom-left, then the inner ring's.
static void SetBevel(PIMAGEENTRY pImage) {
    const RECTL& rcl = pImage->rclImage;
    POINTL* aptl = pImage->aptlBevel;
    const LONG z = lZoom;

    aptl[0] = {rcl.xLeft - 2 * z, rcl.yTop + 2 * z};
    aptl[1] = {rcl.xRight + 2 * z, rcl.yTop + 2 * z};
    aptl[2] = {rcl.xRight + 2 * z, rcl.yBottom - 2 * z};
    aptl[3] = {rcl.xLeft - 2 * z, rcl.yBottom - 2 * z};
    aptl[4] = {rcl.xLeft - z, rcl.yTop + z};
    aptl[5] = {rcl.xRight + z, rcl.yTop + z};
    aptl[6] = {rcl.xRight + z, rcl.yBottom - z};
    aptl[7] = {rcl.xLeft - z, rcl.yBottom - z};
}

// The width of the row of zoomed images with the gaps between them, and the tallest image's
// height, in screen pels.
static void QueryRowSize(LONG* pcxRow, LONG* pcyRow) {
    LONG cx, cy, i;

    *pcxRow = CX_IMAGEGAP * lZoom * (cImages - 1);
    *pcyRow = 0;
    for (i = 0; i < cImages; i++) {
        QueryImageSize(aImages[i].hbmImage, &cx, &cy);
        *pcxRow += cx * lZoom;
        if (cy * lZoom > *pcyRow) *pcyRow = cy * lZoom;
    }
}

// What lies around the row on every side: the bevel and a gap.
static LONG RowMargin(void) { return (CX_BEVEL + CX_IMAGEGAP) * lZoom; }

// The bevel and gap around one image, on each side, in image pels.
#define CX_IMAGEMARGIN (CX_BEVEL + CX_IMAGEGAP)

void QueryContentSize(LONG* pcx, LONG* pcy) {
    LONG cxRow, cyRow;

    if (cImages == 0) {
        *pcx = *pcy = 0;
        return;
    }
    QueryRowSize(&cxRow, &cyRow);
    *pcx = cxRow + 2 * RowMargin();
    *pcy = cyRow + 2 * RowMargin();
}

void QueryScrollLimits(HWND hwnd, LONG* pxMax, LONG* pyMax) {
    RECTL rcl;
    LONG cxContent, cyContent;

    QueryImageArea(hwnd, &rcl);
    QueryContentSize(&cxContent, &cyContent);
    *pxMax = std::max<LONG>(0, cxContent - (rcl.xRight - rcl.xLeft));
    *pyMax = std::max<LONG>(0, cyContent - (rcl.yTop - rcl.yBottom));
}

void QueryScrollPos(LONG* px, LONG* py) {
    *px = xScroll;
    *py = yScroll;
}

void LayoutImages(HWND hwnd) {
    RECTL rcl;
    LONG cxClient, cyClient, cxRow, cyRow, xMax, yMax, x, yMiddle, cx, cy, i;

    QueryImageArea(hwnd, &rcl);
    cxClient = rcl.xRight - rcl.xLeft;
    cyClient = rcl.yTop - rcl.yBottom;

    QueryRowSize(&cxRow, &cyRow);
    QueryScrollLimits(hwnd, &xMax, &yMax);
    xScroll = std::clamp<LONG>(xScroll, 0, xMax);
    yScroll = std::clamp<LONG>(yScroll, 0, yMax);

    // A row that fits is centred; one that does not starts at its margin, less the scrolling.
    x = xMax == 0 ? cxClient / 2 - cxRow / 2 : RowMargin() - xScroll;
    yMiddle = rcl.yBottom + (yMax == 0 ? cyClient / 2 : cyClient + yScroll - RowMargin() - cyRow / 2);
    xContentLeft = x - RowMargin();
    yContentTop = yMiddle + cyRow / 2 + RowMargin();
    for (i = 0; i < cImages; i++) {
        QueryImageSize(aImages[i].hbmImage, &cx, &cy);
        cx *= lZoom;
        cy *= lZoom;
        aImages[i].rclImage.xLeft = x;
        aImages[i].rclImage.yBottom = yMiddle - cy / 2;
        aImages[i].rclImage.xRight = x + cx;
        aImages[i].rclImage.yTop = aImages[i].rclImage.yBottom + cy;
        SetBevel(&aImages[i]);
        x += cx + CX_IMAGEGAP * lZoom;
    }
    UpdateScrollBars(hwnd);
    UpdateStatusLine(hwnd);
}

void ScrollImagesTo(HWND hwnd, LONG x, LONG y) {
    xScroll = x;
    yScroll = y;
    LayoutImages(hwnd);
    WinInvalidateRect(hwnd, NULL, FALSE);
}

// Scrolls the client so that the selected image and its bevel are inside it, where they fit.
static void ScrollSelectionIntoView(HWND hwnd) {
    RECTL rcl;
    const RECTL* prclImage;
    LONG dx = 0, dy = 0;

    if (iSelImage < 0 || iSelImage >= cImages) return;
    QueryImageArea(hwnd, &rcl);
    prclImage = &aImages[iSelImage].rclImage;
    if (prclImage->xRight + RowMargin() > rcl.xRight) dx = prclImage->xRight + RowMargin() - rcl.xRight;
    if (prclImage->xLeft - RowMargin() - dx < rcl.xLeft) dx = prclImage->xLeft - RowMargin() - rcl.xLeft;
    if (prclImage->yBottom - RowMargin() < rcl.yBottom) dy = rcl.yBottom - (prclImage->yBottom - RowMargin());
    if (prclImage->yTop + RowMargin() + dy > rcl.yTop) dy = rcl.yTop - (prclImage->yTop + RowMargin());
    if (dx != 0 || dy != 0) ScrollImagesTo(hwnd, xScroll + dx, yScroll + dy);
}

void SelectImage(HWND hwnd, LONG iImage) {
    if (cImages == 0) return;
    iSelImage = std::clamp<LONG>(iImage, 0, cImages - 1);
    ScrollSelectionIntoView(hwnd);
    UpdateStatusLine(hwnd);
    UpdateMenuItems(hwnd);
    WinAccItemsChanged(hwnd);
    WinInvalidateRect(hwnd, NULL, FALSE);
}

void ShowNewImages(HWND hwnd) {
    iSelImage = cImages > 0 ? 0 : -1;
    xScroll = yScroll = 0;
    LayoutImages(hwnd);
    FitFrameToImages(hwnd);
    UpdateMenuItems(hwnd);
    WinAccItemsChanged(hwnd);
    WinInvalidateRect(hwnd, NULL, FALSE);
}

void ShowZoomedImages(HWND hwnd) {
    LayoutImages(hwnd);
    FitFrameToImages(hwnd);
    ScrollSelectionIntoView(hwnd);
    WinInvalidateRect(hwnd, NULL, FALSE);
}

// The largest whole zoom, up to ZOOM_MAX, at which the selected image with its bevel and a gap
// around it fits the room for images, with the scroll bars that the row at that zoom needs.
static LONG FittingZoom(HWND hwnd) {
    RECTL rcl;
    LONG cxRoom, cyRoom, z, cxContent, cyContent, lZoomWas = lZoom;
    const LONG cxBar = WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL),
               cyBar = WinQuerySysValue(HWND_DESKTOP, SV_CYHSCROLL);
    const IMAGEENTRY& image = aImages[iSelImage];
    HWND hwndFrameOf = WinQueryWindow(hwnd, QW_PARENT);
    auto shown = [&](ULONG id) { return WinIsWindowVisible(WinWindowFromID(hwndFrameOf, id)); };

    // The room without either scroll bar.
    QueryImageArea(hwnd, &rcl);
    cxRoom = rcl.xRight - rcl.xLeft + (shown(FID_VERTSCROLL) ? cxBar : 0);
    cyRoom = rcl.yTop - rcl.yBottom + (shown(FID_HORZSCROLL) ? cyBar : 0);
    for (z = ZOOM_MAX; z > 1; z--) {
        LONG cxFree = cxRoom, cyFree = cyRoom;
        lZoom = z;
        QueryContentSize(&cxContent, &cyContent);
        if (cxContent > cxFree) cyFree -= cyBar;
        if (cyContent > cyFree) cxFree -= cxBar;
        if (cxContent > cxFree) cyFree = std::min(cyFree, cyRoom - cyBar);
        if ((image.cx + 2 * CX_IMAGEMARGIN) * z <= cxFree && (image.cy + 2 * CX_IMAGEMARGIN) * z <= cyFree) break;
    }
    lZoom = lZoomWas;
    return z;
}

void FitZoomToWindow(HWND hwnd) {
    if (iSelImage < 0 || iSelImage >= cImages) return;
    lZoom = FittingZoom(hwnd);
    // The window stays as it is: the selected image fills it, the others lie beside it.
    LayoutImages(hwnd);
    ScrollSelectionIntoView(hwnd);
    UpdateMenuItems(hwnd);
    WinInvalidateRect(hwnd, NULL, FALSE);
}

static LONG FloorDiv(LONG a, LONG b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

void ZoomAroundPoint(HWND hwnd, LONG lZoomNew, POINTL ptl) {
    RECTL rcl;
    LONG xPel, yPel;

    if (lZoomNew < 1 || lZoomNew > ZOOM_MAX || lZoomNew == lZoom) return;
    // The pel of the row under ptl (counted from the row's top-left corner, margins included)
    // stays under it. Every length of the row is whole pels at the zoom, and scroll positions are
    // too, so that the pel grid lines up with the client's edges.
    xPel = FloorDiv(ptl.x - xContentLeft, lZoom);
    yPel = FloorDiv(yContentTop - 1 - ptl.y, lZoom);
    lZoom = lZoomNew;
    QueryImageArea(hwnd, &rcl);
    xScroll = (xPel - FloorDiv(ptl.x - rcl.xLeft, lZoom)) * lZoom;
    yScroll = (yPel - FloorDiv(rcl.yTop - 1 - ptl.y, lZoom)) * lZoom;
    LayoutImages(hwnd);
    UpdateMenuItems(hwnd);
    WinInvalidateRect(hwnd, NULL, FALSE);
}

void FitFrameToImages(HWND hwnd) {
    RECTL rcl;
    SWP swp;
    LONG cxContent, cyContent, cxMore, cyMore, cx, cy, x, y;

    if (cImages == 0) return;
    QueryContentSize(&cxContent, &cyContent);
    QueryImageArea(hwnd, &rcl);
    cxMore = cxContent - (rcl.xRight - rcl.xLeft);
    cyMore = cyContent - (rcl.yTop - rcl.yBottom);
    if (cxMore <= 0 && cyMore <= 0) return;

    WinQueryWindowPos(hwndFrame, &swp);
    cx = swp.cx + (cxMore > 0 ? cxMore : 0);
    cy = swp.cy + (cyMore > 0 ? cyMore : 0);
    cx = std::max<LONG>(swp.cx, std::min<LONG>(cx, WinQuerySysValue(HWND_DESKTOP, SV_CXFULLSCREEN)));
    cy = std::max<LONG>(swp.cy, std::min<LONG>(cy, WinQuerySysValue(HWND_DESKTOP, SV_CYFULLSCREEN)));
    // The frame grows about its middle, and one that would reach past an edge of the screen moves
    // back onto it.
    x = swp.x - (cx - swp.cx) / 2;
    y = swp.y - (cy - swp.cy) / 2;
    x = std::max<LONG>(0, std::min<LONG>(x, WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN) - cx));
    y = std::max<LONG>(0, std::min<LONG>(y, WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - cy));
    WinSetWindowPos(hwndFrame, NULLHANDLE, x, y, cx, cy, SWP_MOVE | SWP_SIZE);
}

// One edge of a bevel ring: the lZoom-thick line from the square at ptlFrom to the one at ptlTo.
static void DrawBevelEdge(HPS hps, const POINTL& ptlFrom, const POINTL& ptlTo, LONG lColor) {
    RECTL rcl = {std::min(ptlFrom.x, ptlTo.x), std::min(ptlFrom.y, ptlTo.y), std::max(ptlFrom.x, ptlTo.x) + lZoom,
                 std::max(ptlFrom.y, ptlTo.y) + lZoom};

    WinFillRect(hps, &rcl, lColor);
}

// A dotted frame, one pel on and one off, along the inside of rcl.
static void DrawFocusFrame(HPS hps, const RECTL& rcl) {
    RECTL rclDot;
    LONG x, y;

    for (x = rcl.xLeft; x < rcl.xRight; x += 2) {
        rclDot = {x, rcl.yBottom, x + 1, rcl.yBottom + 1};
        WinFillRect(hps, &rclDot, CLR_FOCUSFRAME);
        rclDot = {x, rcl.yTop - 1, x + 1, rcl.yTop};
        WinFillRect(hps, &rclDot, CLR_FOCUSFRAME);
    }
    for (y = rcl.yBottom; y < rcl.yTop; y += 2) {
        rclDot = {rcl.xLeft, y, rcl.xLeft + 1, y + 1};
        WinFillRect(hps, &rclDot, CLR_FOCUSFRAME);
        rclDot = {rcl.xRight - 1, y, rcl.xRight, y + 1};
        WinFillRect(hps, &rclDot, CLR_FOCUSFRAME);
    }
}

// The image at the zoom: every image pel an lZoom x lZoom square.
static void DrawZoomedImage(HPS hps, const IMAGEENTRY* pImage) {
    const RECTL& rcl = pImage->rclImage;
    LONG cx, cy;

    QueryImageSize(pImage->hbmImage, &cx, &cy);
    POINTL aptl[4] = {{rcl.xLeft, rcl.yBottom}, {rcl.xRight - 1, rcl.yTop - 1}, {0, 0}, {cx, cy}};
    GpiWCBitBlt(hps, pImage->hbmImage, 4, aptl, ROP_SRCCOPY, BBO_IGNORE);
}

// Inverts the pels of [x1, x2] x [y1, y2] that lie inside the image.
static void InvertInImage(HPS hps, const RECTL& rclImage, LONG x1, LONG y1, LONG x2, LONG y2) {
    POINTL aptl[2] = {{std::max(x1, rclImage.xLeft), std::max(y1, rclImage.yBottom)},
                      {std::min(x2, rclImage.xRight - 1), std::min(y2, rclImage.yTop - 1)}};

    if (aptl[0].x <= aptl[1].x && aptl[0].y <= aptl[1].y) GpiBitBlt(hps, NULLHANDLE, 2, aptl, ROP_DSTINVERT, 0);
}

// A cross of inverted pels centred on a pointer image's hotspot pel, kept inside the image;
// icons get none. The hotspot counts its rows from the top, the client's from the bottom.
static void DrawHotspotMark(HPS hps, LONG iImage) {
    const IMAGEENTRY& image = aImages[iImage];
    const ICONIMAGEINFO& info = image.info;
    LONG x, y, xc, yc, cxArm;

    if (image.cx <= 0 || image.cy <= 0 || !IsPointerImage(info)) return;
    x = info.xHotspot;
    y = image.cy - 1 - info.yHotspot;
    xc = image.rclImage.xLeft + x * lZoom + lZoom / 2;
    yc = image.rclImage.yBottom + y * lZoom + lZoom / 2;
    cxArm = CX_HOTSPOTARM * std::max<LONG>(1, lZoom / 2);
    InvertInImage(hps, image.rclImage, xc - cxArm, yc, xc + cxArm, yc);
    InvertInImage(hps, image.rclImage, xc, yc - cxArm, xc, yc - 1);
    InvertInImage(hps, image.rclImage, xc, yc + 1, xc, yc + cxArm);
}

static void PaintClient(HWND hwnd) {
    HPS hps;
    RECTL rclUpdate;
    LONG i;

    hps = WinBeginPaint(hwnd, NULLHANDLE, &rclUpdate);
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, NULL);
    WinFillRect(hps, &rclUpdate, CLR_CLIENT);

    for (i = 0; i < cImages; i++) {
        const IMAGEENTRY* pImage = &aImages[i];
        const POINTL* aptl = pImage->aptlBevel;

        DrawZoomedImage(hps, pImage);
        if (fHotspots) DrawHotspotMark(hps, i);

        // Sunken frame: dark along the top and left, light along the bottom and right.
        DrawBevelEdge(hps, aptl[7], aptl[4], CLR_BEVELDARK);
        DrawBevelEdge(hps, aptl[4], aptl[5], CLR_BEVELDARK);
        DrawBevelEdge(hps, aptl[5], aptl[6], CLR_BEVELLIGHT);
        DrawBevelEdge(hps, aptl[6], aptl[7], CLR_BEVELLIGHT);
        DrawBevelEdge(hps, aptl[3], aptl[0], CLR_BEVELSHADOW);
        DrawBevelEdge(hps, aptl[0], aptl[1], CLR_BEVELSHADOW);
        DrawBevelEdge(hps, aptl[1], aptl[2], CLR_CLIENT);
        DrawBevelEdge(hps, aptl[2], aptl[3], CLR_CLIENT);

        // The selected image: a dotted frame with one free pel around the bevel.
        if (i == iSelImage) {
            RECTL rclFocus = {aptl[0].x - 2, aptl[2].y - 2, aptl[2].x + lZoom + 2, aptl[0].y + lZoom + 2};
            DrawFocusFrame(hps, rclFocus);
        }
    }
    PaintStatusLine(hwnd, hps);

    WinEndPaint(hps);
}

// Ctrl with the arrows scrolls a line, with Home and End to either end: TRUE when the key was
// one of them.
static BOOL ScrollByKey(HWND hwnd, USHORT fsFlags, USHORT usVirtualKey) {
    LONG xMax, yMax;

    if ((fsFlags & KC_KEYUP) || !(fsFlags & KC_VIRTUALKEY) || (fsFlags & (KC_ALT | KC_CTRL)) != KC_CTRL) return FALSE;
    switch (usVirtualKey) {
        case VK_LEFT: ScrollCommand(hwnd, WM_HSCROLL, MPFROM2SHORT(0, SB_LINELEFT)); return TRUE;
        case VK_RIGHT: ScrollCommand(hwnd, WM_HSCROLL, MPFROM2SHORT(0, SB_LINERIGHT)); return TRUE;
        case VK_UP: ScrollCommand(hwnd, WM_VSCROLL, MPFROM2SHORT(0, SB_LINEUP)); return TRUE;
        case VK_DOWN: ScrollCommand(hwnd, WM_VSCROLL, MPFROM2SHORT(0, SB_LINEDOWN)); return TRUE;
        case VK_HOME: ScrollImagesTo(hwnd, 0, 0); return TRUE;
        case VK_END:
            QueryScrollLimits(hwnd, &xMax, &yMax);
            ScrollImagesTo(hwnd, xMax, yMax);
            return TRUE;
    }
    return FALSE;
}

// Button 1 held on the client drags the row while it is larger than the room for it.
static void StartPanning(HWND hwnd, MPARAM mp1) {
    LONG xMax, yMax;

    QueryScrollLimits(hwnd, &xMax, &yMax);
    if (xMax == 0 && yMax == 0) return;
    fPanning = TRUE;
    ptlPanStart = {(SHORT)SHORT1FROMMP(mp1), (SHORT)SHORT2FROMMP(mp1)};
    xPanStart = xScroll;
    yPanStart = yScroll;
}

static void Pan(HWND hwnd, MPARAM mp1) {
    LONG dx = (SHORT)SHORT1FROMMP(mp1) - ptlPanStart.x, dy = (SHORT)SHORT2FROMMP(mp1) - ptlPanStart.y;

    // Whole image pels, as the scroll bars move.
    dx = dx / lZoom * lZoom;
    dy = dy / lZoom * lZoom;
    if (xPanStart - dx != xScroll || yPanStart + dy != yScroll) ScrollImagesTo(hwnd, xPanStart - dx, yPanStart + dy);
}

// Ctrl with the wheel zooms around the pointer, a step a notch.
static BOOL ZoomByWheel(HWND hwnd, MPARAM mp2) {
    POINTL ptl;
    RECTL rcl;
    LONG lZoomNew;

    if (!(WinGetKeyState(HWND_DESKTOP, VK_CTRL) & 0x8000)) return FALSE;
    if (SHORT2FROMMP(mp2) != SB_LINEUP && SHORT2FROMMP(mp2) != SB_LINEDOWN) return FALSE;
    if (cImages == 0) return TRUE;
    QueryImageArea(hwnd, &rcl);
    if (!QueryPointer(&ptl)) ptl = {(rcl.xLeft + rcl.xRight) / 2, (rcl.yBottom + rcl.yTop) / 2};
    lZoomNew = NextZoomStep(SHORT2FROMMP(mp2) == SB_LINEUP ? 1 : -1);
    if (lZoomNew == 0) return TRUE;
    ZoomAroundPoint(hwnd, lZoomNew, ptl);
    SaveZoomSetting();
    return TRUE;
}

// The selection keys: TRUE when the key was one of them.
static BOOL MoveSelectionByKey(HWND hwnd, USHORT fsFlags, USHORT usVirtualKey) {
    if ((fsFlags & KC_KEYUP) || !(fsFlags & KC_VIRTUALKEY) || (fsFlags & (KC_ALT | KC_CTRL))) return FALSE;
    switch (usVirtualKey) {
        case VK_LEFT:
        case VK_UP: SelectImage(hwnd, iSelImage - 1); return TRUE;
        case VK_RIGHT:
        case VK_DOWN: SelectImage(hwnd, iSelImage + 1); return TRUE;
        case VK_HOME: SelectImage(hwnd, 0); return TRUE;
        case VK_END: SelectImage(hwnd, cImages - 1); return TRUE;
        case VK_NEWLINE:
        case VK_ENTER:
            if (iSelImage >= 0 && iSelImage < cImages) ShowConstruction();
            return TRUE;
    }
    return FALSE;
}

MRESULT ClientWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_CREATE:
            hptrWait = WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE);
            hptrArrow = WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE);
            CreateDlgControls(hwnd, ID_CLIENTCONTROLS);
            CreateStatusLine(hwnd);
            LoadViewSettings(hwnd);
            UpdateMenuItems(hwnd);
            return 0;

        case WM_DESTROY:
            ReleaseIconFile();
            // The program's file is closed while the file services still stand.
            ForgetProgram();
            ForgetShownFile();
            iSelImage = -1;
            return 0;

        case WM_SIZE:
            PlaceStatusLine(hwnd);
            LayoutImages(hwnd);
            return 0;

        case WM_COMMAND:
            switch (SHORT1FROMMP(mp1)) {
                case IDM_OPEN: OpenCommand(hwnd); break;
                case IDM_EXPORT: ExportCommand(hwnd); break;
                case IDM_SAVEAS: SaveAsCommand(hwnd); break;
                case IDM_KEYS: ShowKeys(); break;
                case IDM_ABOUT: ShowAbout(); break;
                case IDM_NEXTFILE: StepFile(hwnd, 1); break;
                case IDM_PREVFILE: StepFile(hwnd, -1); break;
                case IDM_CLEARRECENT: ClearRecentFiles(hwnd); break;
                case IDM_COPY: CopyImage(hwnd, iSelImage); break;
                case IDM_EXIT:
                    // As the window manager's Close does: WM_CLOSE, whose default processing ends the loop.
                    WinPostMsg(hwndFrame, WM_CLOSE, MPVOID, MPVOID);
                    break;
                default:
                    if (SHORT1FROMMP(mp1) >= IDM_RECENT1 && SHORT1FROMMP(mp1) < IDM_RECENT1 + CRECENTMAX)
                        OpenRecentFile(hwnd, SHORT1FROMMP(mp1) - IDM_RECENT1);
                    else
                        ViewCommand(hwnd, SHORT1FROMMP(mp1));
                    break;
            }
            return 0;

        case WM_INITMENU:
            UpdateMenuItems(hwnd);
            if (SHORT1FROMMP(mp1) == IDM_FILE) {
                FillRecentMenu(hwnd);
                WinEnableMenuItem(HWNDFROMMP(mp2), IDM_NEXTFILE, !IsAtWalkEnd(hwnd, 1));
                WinEnableMenuItem(HWNDFROMMP(mp2), IDM_PREVFILE, !IsAtWalkEnd(hwnd, -1));
            }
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

        case WM_QUERYACCITEM: return MRFROMLONG(DescribeImageForReader(LONGFROMMP(mp1), (PACCITEM)mp2));

        case WM_ERASEBACKGROUND: {
            RECTL rcl;

            WinQueryWindowRect(hwnd, &rcl);
            WinFillRect((HPS)LONGFROMMP(mp1), &rcl, CLR_PALEGRAY);
            return (MRESULT)FALSE;
        }

        case WM_BUTTON1DOWN: {
            LONG iImage = ImageFromPoint(mp1);

            WinSetFocus(HWND_DESKTOP, hwnd);
            if (iImage >= 0) SelectImage(hwnd, iImage);
            StartPanning(hwnd, mp1);
            return 0;
        }

        case WM_BUTTON1UP: fPanning = FALSE; return 0;

        case WM_MOUSEMOVE:
            if (fPanning) Pan(hwnd, mp1);
            NotePointer(hwnd, mp1);
            return WinDefWindowProc(hwnd, msg, mp1, mp2);

        case WM_BUTTON2DOWN: {
            LONG iImage = ImageFromPoint(mp1);

            if (iImage < 0) return 0;
            SelectImage(hwnd, iImage);
            ShowConstruction();
            return 0;
        }

        case WM_VSCROLL:
            if (ZoomByWheel(hwnd, mp2)) return 0;
            ScrollCommand(hwnd, msg, mp2);
            return 0;
        case WM_HSCROLL: ScrollCommand(hwnd, msg, mp2); return 0;

        case WM_CHAR:
            if (ScrollByKey(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp2))) return 0;
            if (MoveSelectionByKey(hwnd, SHORT1FROMMP(mp1), SHORT2FROMMP(mp2))) return 0;
            return NavigateControls(hwnd, msg, mp1, mp2);
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}
