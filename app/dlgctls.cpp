// Controls of a dialog template on an ordinary window, and dialog-like keyboard navigation.
#include "app/app.h"

// The template is read no further than its resource: the window system takes the bytes and their
// count, and reads the items, leaving out the ones it cannot make sense of.
APIRET CreateDlgControls(HWND hwnd, ULONG idDlg) {
    PVOID pv;
    APIRET rc;
    ULONG cbResource;

    rc = DosGetResource(NULLHANDLE, RT_DIALOG, idDlg, &pv);
    if (rc != NO_ERROR) return rc;

    if (DosQueryResourceSize(NULLHANDLE, RT_DIALOG, idDlg, &cbResource) == NO_ERROR)
        WinCreateDlgItems(hwnd, pv, cbResource);

    return DosFreeResource(pv);
}

MRESULT NavigateControls(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    USHORT fsFlags, usVKey;
    ULONG ulCode;

    if (msg != WM_CHAR) return WinDefWindowProc(hwnd, msg, mp1, mp2);

    fsFlags = SHORT1FROMMP(mp1);
    if ((fsFlags & KC_KEYUP) || !(fsFlags & KC_VIRTUALKEY)) return 0;

    usVKey = SHORT2FROMMP(mp2);
    switch (usVKey) {
        case VK_TAB: ulCode = EDI_NEXTTABITEM; break;
        case VK_BACKTAB: ulCode = EDI_PREVTABITEM; break;
        case VK_LEFT:
        case VK_UP: ulCode = EDI_PREVGROUPITEM; break;
        case VK_RIGHT:
        case VK_DOWN: ulCode = EDI_NEXTGROUPITEM; break;
        default: return 0;
    }

    WinSetFocus(HWND_DESKTOP, WinEnumDlgItem(hwnd, WinQueryFocus(HWND_DESKTOP), ulCode));
    return 0;
}
