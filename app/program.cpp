// Start-up, the message loop and shut-down of the program, and the frame window.
#include "app/app.h"
#include "iconfile/iconfile.h"
#include "resources/ids.h"

static const CHAR szClientClass[] = "ROPs";

int RunProgram(ULONG cFiles, const PCSZ* apszFiles) {
    QMSG qmsg;

    fToldSettingsNotSaved = FALSE;
    hab = WinInitialize(0);
    hmq = WinCreateMsgQueue(hab, 0);
    WinSetIconDecoder(DecodeWindowIcon);

    if (!WinRegisterClass(hab, szClientClass, ClientWndProc, CS_SIZEREDRAW | CS_SYNCPAINT, 8)) return 0;

    hwndFrame = CreateFrameWindow(HWND_DESKTOP, WS_VISIBLE,
                                  FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_TASKLIST |
                                      FCF_NOBYTEALIGN | FCF_ICON | FCF_ACCELTABLE | FCF_HORZSCROLL | FCF_VERTSCROLL |
                                      FCF_SHELLPOSITION,
                                  szClientClass, "Tarvelo", 0, NULLHANDLE, ID_WINDOW, &hwndClient, 10, 31, 226, 101);
    if (hwndFrame == NULLHANDLE) return 0;
    OpenFileList(hwndClient, cFiles, apszFiles, FALSE);

    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(hab, &qmsg);

    WinDestroyWindow(hwndFrame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}

HWND CreateFrameWindow(HWND hwndParent, ULONG flStyle, ULONG flCreateFlags, PCSZ pszClientClass, PCSZ pszTitle,
                       ULONG flClientStyle, HMODULE hmod, ULONG idResources, PHWND phwndClient, LONG x, LONG y, LONG cx,
                       LONG cy) {
    HWND hwnd;
    POINTL aptl[2];

    hwnd = WinCreateStdWindow(hwndParent, flStyle, &flCreateFlags, pszClientClass, pszTitle, flClientStyle, hmod,
                              idResources, phwndClient);
    if (hwnd == NULLHANDLE) return NULLHANDLE;

    // Position and size are given in dialog units of the desktop. A frame that the shell is to
    // place (FCF_SHELLPOSITION) opens in the middle of the screen instead, as desktop programs do.
    aptl[0].x = x;
    aptl[0].y = y;
    aptl[1].x = cx;
    aptl[1].y = cy;
    WinMapDlgPoints(HWND_DESKTOP, aptl, 2, TRUE);
    if (flCreateFlags & FCF_SHELLPOSITION) {
        aptl[0].x = (WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN) - aptl[1].x) / 2;
        aptl[0].y = (WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN) - aptl[1].y) / 2;
    }
    WinSetWindowPos(hwnd, HWND_TOP, aptl[0].x, aptl[0].y, aptl[1].x, aptl[1].y,
                    SWP_MOVE | SWP_SIZE | SWP_SHOW | SWP_ACTIVATE);
    return hwnd;
}
