// The View menu: the backdrop the images are composed over, its check mark and its setting.
#include "app/app.h"
#include "iconfile/iconfile.h"
#include "resources/ids.h"

void SetBackdrop(HWND hwnd, ULONG idm)
{
    HWND hwndMenu = WinWindowFromID(WinQueryWindow(hwnd, QW_PARENT), FID_MENU);
    ULONG idmItem;

    for (idmItem = IDM_WHITE; idmItem <= IDM_CHECKERBOARD; idmItem++)
        WinCheckMenuItem(hwndMenu, (USHORT)idmItem, idmItem == idm);
    WinInvalidateRect(hwnd, NULL, FALSE);
}
