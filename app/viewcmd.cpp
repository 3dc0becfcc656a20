// The View menu: the backdrop the images are composed over, its check mark and its setting.
#include "app/app.h"
#include "program/images.h"
#include "resources/ids.h"

// The backdrops of IDM_WHITE to IDM_CHECKERBOARD, in that order. The checkerboard's squares
// are light and dark grey, small against the images.
static const BACKDROP abdView[] = {
    {0xFFFFFF, 0xFFFFFF, 0},
    {0x808080, 0x808080, 0},
    {0x000000, 0x000000, 0},
    {0xCCCCCC, 0x999999, 4},
};

void SetBackdrop(HWND hwnd, ULONG idm) {
    HWND hwndMenu = WinWindowFromID(WinQueryWindow(hwnd, QW_PARENT), FID_MENU);
    ULONG idmItem;

    if (idm < IDM_WHITE || idm > IDM_CHECKERBOARD) return;
    SetImageBackdrop(&abdView[idm - IDM_WHITE]);
    for (idmItem = IDM_WHITE; idmItem <= IDM_CHECKERBOARD; idmItem++)
        WinCheckMenuItem(hwndMenu, (USHORT)idmItem, idmItem == idm);
    WinInvalidateRect(hwnd, NULL, FALSE);
}
