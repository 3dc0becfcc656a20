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
    // Stored as text in the settings, so renaming an entry makes a saved choice unknown and the
    // next start falls back to white.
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

// The menu is a child of the frame, which is the client's parent, so the lookup goes up one level
// first.
static HWND MenuOf(HWND hwnd) { return WinWindowFromID(WinQueryWindow(hwnd, QW_PARENT), FID_MENU); }

void SetBackdrop(HWND hwnd, ULONG idm) {
    HWND hwndMenu = MenuOf(hwnd);
    ULONG idmItem;

    if (idm < IDM_WHITE || idm > IDM_CHECKERBOARD) return;
    // The range check above keeps this index inside the table, which holds only if the menu ids
    // stay consecutive and in the table's order.
    SetImageBackdrop(&aBackdrops[idm - IDM_WHITE].bd);
    for (idmItem = IDM_WHITE; idmItem <= IDM_CHECKERBOARD; idmItem++)
        WinCheckMenuItem(hwndMenu, (USHORT)idmItem, idmItem == idm);
    UpdateStatusLine(hwnd);
    WinInvalidateRect(hwnd, NULL, FALSE);
}

static BOOL IsZoom(LONG lZoomAsked) { return lZoomAsked >= 1 && lZoomAsked <= ZOOM_MAX; }

// Takes the nearest step beyond the current zoom, which need not be a step itself; this relies on
// alZoomSteps rising. Past the last step either way it returns 0, which SetZoom refuses, so the
// zoom stays.
LONG NextZoomStep(LONG iDirection) {
    LONG i;

    if (iDirection > 0) {
        for (i = 0; i < C_ZOOMSTEPS; i++)
            if (alZoomSteps[i] > lZoom) return alZoomSteps[i];
    } else {
        for (i = C_ZOOMSTEPS - 1; i >= 0; i--)
            if (alZoomSteps[i] < lZoom) return alZoomSteps[i];
    }
    return 0;
}

LONG NaturalZoom(void) {
    // Kept when no device context opens, which gives a zoom of 1.
    LONG lResolution = 96;
    HDC hdc = DevOpenDC(hab, OD_MEMORY, "*", 0, NULL, NULLHANDLE);

    if (hdc != DEV_ERROR) {
        DevQueryCaps(hdc, CAPS_HORIZONTAL_FONT_RES, 1, &lResolution);
        DevCloseDC(hdc);
    }
    // Adding 48 rounds to the nearest multiple of 96: 120 gives 168 / 96 = 1, 144 gives 192 / 96 =
    // 2. Below 48 the quotient is 0, which the clamp raises to 1.
    return std::clamp<LONG>((lResolution + 48) / 96, 1, ZOOM_MAX);
}

void SetZoom(HWND hwnd, LONG lZoomNew) {
    if (!IsZoom(lZoomNew) || lZoomNew == lZoom) return;
    lZoom = lZoomNew;
    ShowZoomedImages(hwnd);
    UpdateMenuItems(hwnd);
}

void SaveZoomSetting(void) {
    CHAR szValue[CCH_SETTINGMAX];

    std::snprintf(szValue, sizeof(szValue), "%ld", (long)lZoom);
    WriteSetting(szZoomKey, szValue);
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
    // SetBackdrop writes no setting; ViewCommand does that, so loading never overwrites the saved
    // choice.
    SetBackdrop(hwnd, idm);

    lZoom = NaturalZoom();
    if (QuerySetting(szZoomKey, szValue, sizeof(szValue))) {
        lValue = std::strtol(szValue, &pszEnd, 10);
        // The whole value must be a number: "4x" stops at the x, and an empty value leaves pszEnd
        // at the start. Either keeps the natural zoom.
        if (*pszEnd == '\0' && pszEnd != szValue && IsZoom(lValue)) lZoom = lValue;
    }

    // Without a saved value the comparison is skipped, as szValue may still hold an earlier
    // setting's text.
    SetHotspots(hwnd, QuerySetting(szHotspotsKey, szValue, sizeof(szValue)) && std::strcmp(szValue, "on") == 0);
}

void ViewCommand(HWND hwnd, ULONG idm) {
    switch (idm) {
        case IDM_WHITE:
        case IDM_GREY:
        case IDM_BLACK:
        case IDM_CHECKERBOARD:
            SetBackdrop(hwnd, idm);
            WriteSetting(szBackdropKey, aBackdrops[idm - IDM_WHITE].pszName);
            return;
        case IDM_ZOOMIN: SetZoom(hwnd, NextZoomStep(1)); break;
        case IDM_ZOOMOUT: SetZoom(hwnd, NextZoomStep(-1)); break;
        case IDM_ACTUALSIZE: SetZoom(hwnd, NaturalZoom()); break;
        case IDM_ACTUALPIXELS: SetZoom(hwnd, 1); break;
        case IDM_FIT: FitZoomToWindow(hwnd); break;
        case IDM_STATUSLINE: ToggleStatusLine(hwnd); return;
        case IDM_HOTSPOTS:
            SetHotspots(hwnd, !fHotspots);
            WriteSetting(szHotspotsKey, fHotspots ? "on" : "off");
            return;
        case IDM_PROPERTIES: ShowProperties(); return;
        default: return;
    }
    // Only the zoom commands break out to here; the others return, having no zoom to save.
    SaveZoomSetting();
}
