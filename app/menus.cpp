// The menu items greyed while they cannot act, so that a command that would do nothing is not
// offered: with no image, at the ends of the zoom, at the ends of a walk.
#include "app/app.h"
#include "program/images.h"
#include "resources/ids.h"

void UpdateMenuItems(HWND hwnd) {
    HWND hwndMenu = WinWindowFromID(WinQueryWindow(hwnd, QW_PARENT), FID_MENU);
    const BOOL fImage = iSelImage >= 0 && iSelImage < cImages;
    const BOOL fFile = cImages > 0;
    static const USHORT aidmImage[] = {IDM_EXPORT, IDM_COPY, IDM_FIT, IDM_PROPERTIES};
    const USHORT* pidm;

    if (!hwndMenu) return;
    for (pidm = aidmImage; pidm < aidmImage + sizeof(aidmImage) / sizeof(aidmImage[0]); pidm++)
        WinEnableMenuItem(hwndMenu, *pidm, fImage);
    WinEnableMenuItem(hwndMenu, IDM_HOTSPOTS, fFile);
    WinEnableMenuItem(hwndMenu, IDM_SAVEAS, fFile);
    WinEnableMenuItem(hwndMenu, IDM_ZOOMIN, fFile && NextZoomStep(1) != 0);
    WinEnableMenuItem(hwndMenu, IDM_ZOOMOUT, fFile && NextZoomStep(-1) != 0);
    WinEnableMenuItem(hwndMenu, IDM_ACTUALSIZE, fFile && lZoom != NaturalZoom());
    WinEnableMenuItem(hwndMenu, IDM_ACTUALPIXELS, fFile && lZoom != 1);
    WinEnableMenuItem(hwndMenu, IDM_NEXTFILE, CanStepFile(1));
    WinEnableMenuItem(hwndMenu, IDM_PREVFILE, CanStepFile(-1));
}
