// The View menu: the backdrop the images are composed over, the zoom, the hotspot marks, the
// properties, and the settings that keep the choices for the next start.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <algorithm>

#include "app/app.h"
#include "program/images.h"
#include "resources/ids.h"

// The backdrops of IDM_WHITE to IDM_CHECKERBOARD, in that order, and their names in the
// settings. The checkerboard's squares are light and dark grey, small against the images.
static const struct {
    BACKDROP bd;
    PCSZ pszName;
} aBackdrops[] = {
    {{0xFFFFFF, 0xFFFFFF, 0}, "white"},
    {{0x808080, 0x808080, 0}, "grey"},
    {{0x000000, 0x000000, 0}, "black"},
    {{0xCCCCCC, 0x999999, 4}, "checkerboard"},
};

static const CHAR szBackdropKey[] = "backdrop";
static const CHAR szZoomKey[] = "zoom";
static const CHAR szHotspotsKey[] = "hotspots";

BOOL fHotspots = FALSE;

#define CCH_SETTINGMAX 32

static HWND MenuOf(HWND hwnd) { return WinWindowFromID(WinQueryWindow(hwnd, QW_PARENT), FID_MENU); }

void SetBackdrop(HWND hwnd, ULONG idm) {
    HWND hwndMenu = MenuOf(hwnd);
    ULONG idmItem;

    if (idm < IDM_WHITE || idm > IDM_CHECKERBOARD) return;
    SetImageBackdrop(&aBackdrops[idm - IDM_WHITE].bd);
    for (idmItem = IDM_WHITE; idmItem <= IDM_CHECKERBOARD; idmItem++)
        WinCheckMenuItem(hwndMenu, (USHORT)idmItem, idmItem == idm);
    WinInvalidateRect(hwnd, NULL, FALSE);
}

// The index of a zoom in alZoomSteps, or -1.
static LONG ZoomStep(LONG lZoomAsked) {
    LONG i;

    for (i = 0; i < C_ZOOMSTEPS; i++)
        if (alZoomSteps[i] == lZoomAsked) return i;
    return -1;
}

// The zoom that shows the images at their natural size on this display: the whole number of
// device pels nearest to the desktop's scale (2 at 150 %), as the nearest of the zoom steps. A
// zoom of 1 is one device pel per image pel, Actual Pixels.
static LONG NaturalZoom(void) {
    LONG lResolution = 96, lNatural, i, iBest = 0;
    HDC hdc = DevOpenDC(hab, OD_MEMORY, "*", 0, NULL, NULLHANDLE);

    if (hdc != DEV_ERROR) {
        DevQueryCaps(hdc, CAPS_HORIZONTAL_FONT_RES, 1, &lResolution);
        DevCloseDC(hdc);
    }
    lNatural = std::max<LONG>(1, (lResolution + 48) / 96);
    for (i = 1; i < C_ZOOMSTEPS; i++)
        if (std::labs(alZoomSteps[i] - lNatural) < std::labs(alZoomSteps[iBest] - lNatural)) iBest = i;
    return alZoomSteps[iBest];
}

void SetZoom(HWND hwnd, LONG lZoomNew) {
    if (ZoomStep(lZoomNew) < 0 || lZoomNew == lZoom) return;
    lZoom = lZoomNew;
    ShowZoomedImages(hwnd);
}

static void SetHotspots(HWND hwnd, BOOL fShow) {
    fHotspots = fShow;
    WinCheckMenuItem(MenuOf(hwnd), IDM_HOTSPOTS, fShow);
    WinInvalidateRect(hwnd, NULL, FALSE);
}

void LoadViewSettings(HWND hwnd) {
    CHAR szValue[CCH_SETTINGMAX];
    ULONG idm = IDM_WHITE, i;
    PSZ pszEnd;
    long lValue;

    if (QuerySetting(szBackdropKey, szValue, sizeof(szValue)))
        for (i = 0; i < sizeof(aBackdrops) / sizeof(aBackdrops[0]); i++)
            if (std::strcmp(szValue, aBackdrops[i].pszName) == 0) idm = IDM_WHITE + i;
    SetBackdrop(hwnd, idm);

    lZoom = NaturalZoom();
    if (QuerySetting(szZoomKey, szValue, sizeof(szValue))) {
        lValue = std::strtol(szValue, &pszEnd, 10);
        if (*pszEnd == '\0' && pszEnd != szValue && ZoomStep(lValue) >= 0) lZoom = lValue;
    }

    SetHotspots(hwnd, QuerySetting(szHotspotsKey, szValue, sizeof(szValue)) && std::strcmp(szValue, "on") == 0);
}

void ViewCommand(HWND hwnd, ULONG idm) {
    CHAR szValue[CCH_SETTINGMAX];
    LONG iStep = ZoomStep(lZoom);

    switch (idm) {
        case IDM_WHITE:
        case IDM_GREY:
        case IDM_BLACK:
        case IDM_CHECKERBOARD:
            SetBackdrop(hwnd, idm);
            WriteSetting(szBackdropKey, aBackdrops[idm - IDM_WHITE].pszName);
            return;
        case IDM_ZOOMIN:
            if (iStep + 1 < C_ZOOMSTEPS) SetZoom(hwnd, alZoomSteps[iStep + 1]);
            break;
        case IDM_ZOOMOUT:
            if (iStep > 0) SetZoom(hwnd, alZoomSteps[iStep - 1]);
            break;
        case IDM_ACTUALSIZE: SetZoom(hwnd, NaturalZoom()); break;
        case IDM_ACTUALPIXELS: SetZoom(hwnd, 1); break;
        case IDM_HOTSPOTS:
            SetHotspots(hwnd, !fHotspots);
            WriteSetting(szHotspotsKey, fHotspots ? "on" : "off");
            return;
        case IDM_PROPERTIES: ShowProperties(); return;
        default: return;
    }
    std::snprintf(szValue, sizeof(szValue), "%ld", (long)lZoom);
    WriteSetting(szZoomKey, szValue);
}
