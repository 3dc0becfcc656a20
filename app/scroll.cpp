// The client's scroll bars: the frame's two bars, shown only while the row of images is larger
// than the client that way, and moved in image pels, so that scrolling never splits a pel.
#include <algorithm>

#include "app/app.h"

// A line of the scroll bars and of a wheel's notch, in screen pels before rounding to the zoom.
#define CX_SCROLLLINE 32

static BOOL fUpdatingScrollBars = FALSE;

static HWND ScrollBar(HWND hwnd, ULONG id) { return WinWindowFromID(WinQueryWindow(hwnd, QW_PARENT), id); }

static BOOL IsShown(HWND hwnd) { return hwnd && (WinQueryWindowULong(hwnd, QWL_STYLE) & WS_VISIBLE); }

// The bar's range and slider for a scroll position and limit in screen pels.
static void SetScrollBar(HWND hwndBar, LONG lPos, LONG lMax, LONG cxVisible) {
    LONG lLast = (lMax + lZoom - 1) / lZoom;

    WinSendMsg(hwndBar, SBM_SETSCROLLBAR, MPFROMSHORT(lPos / lZoom), MPFROM2SHORT(0, lLast));
    WinSendMsg(hwndBar, SBM_SETTHUMBSIZE, MPFROM2SHORT(std::max<LONG>(1, cxVisible / lZoom), lLast), MPVOID);
}

void UpdateScrollBars(HWND hwnd) {
    HWND hwndHorz = ScrollBar(hwnd, FID_HORZSCROLL), hwndVert = ScrollBar(hwnd, FID_VERTSCROLL);
    RECTL rcl;
    LONG cxContent, cyContent, cxRoom, cyRoom, xMax, yMax, x, y;
    BOOL fHorz, fVert;

    if (!hwndHorz || !hwndVert || fUpdatingScrollBars) return;
    // The room the client would have without either bar.
    QueryImageArea(hwnd, &rcl);
    cxRoom = rcl.xRight - rcl.xLeft + (IsShown(hwndVert) ? WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL) : 0);
    cyRoom = rcl.yTop - rcl.yBottom + (IsShown(hwndHorz) ? WinQuerySysValue(HWND_DESKTOP, SV_CYHSCROLL) : 0);
    QueryContentSize(&cxContent, &cyContent);
    fHorz = cxContent > cxRoom;
    fVert = cyContent > cyRoom;
    // One bar takes room from the other direction.
    if (fHorz && !fVert) fVert = cyContent > cyRoom - WinQuerySysValue(HWND_DESKTOP, SV_CYHSCROLL);
    if (fVert && !fHorz) fHorz = cxContent > cxRoom - WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL);

    if (fHorz != IsShown(hwndHorz) || fVert != IsShown(hwndVert)) {
        // The frame lays the client out again, which lays the images out for its new size.
        fUpdatingScrollBars = TRUE;
        WinShowWindow(hwndHorz, fHorz);
        WinShowWindow(hwndVert, fVert);
        WinSendMsg(WinQueryWindow(hwnd, QW_PARENT), WM_UPDATEFRAME, MPVOID, MPVOID);
        fUpdatingScrollBars = FALSE;
        LayoutImages(hwnd);
        return;
    }
    QueryImageArea(hwnd, &rcl);
    QueryScrollLimits(hwnd, &xMax, &yMax);
    QueryScrollPos(&x, &y);
    if (fHorz) SetScrollBar(hwndHorz, x, xMax, rcl.xRight - rcl.xLeft);
    if (fVert) SetScrollBar(hwndVert, y, yMax, rcl.yTop - rcl.yBottom);
}

void ScrollCommand(HWND hwnd, ULONG msg, MPARAM mp2) {
    RECTL rcl;
    LONG x, y, lLine, lPage, lPos;

    QueryImageArea(hwnd, &rcl);
    QueryScrollPos(&x, &y);
    lLine = (CX_SCROLLLINE + lZoom - 1) / lZoom * lZoom;
    lPage = std::max<LONG>(lLine, (msg == WM_HSCROLL ? rcl.xRight - rcl.xLeft : rcl.yTop - rcl.yBottom) - lLine);
    lPos = msg == WM_HSCROLL ? x : y;
    switch (SHORT2FROMMP(mp2)) {
        case SB_LINEUP: lPos -= lLine; break;
        case SB_LINEDOWN: lPos += lLine; break;
        case SB_PAGEUP: lPos -= lPage; break;
        case SB_PAGEDOWN: lPos += lPage; break;
        case SB_SLIDERTRACK:
        case SB_SLIDERPOSITION: lPos = (SHORT)SHORT1FROMMP(mp2) * lZoom; break;
        default: return;
    }
    if (msg == WM_HSCROLL)
        ScrollImagesTo(hwnd, lPos, y);
    else
        ScrollImagesTo(hwnd, x, lPos);
}
