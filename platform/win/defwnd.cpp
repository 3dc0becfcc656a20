// The default window procedure.
#include "win/window.h"

MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    using namespace platform::win;
    Window* window = FindWindow(hwnd);
    if (!window) return nullptr;
    switch (msg) {
        case WM_CLOSE: WinPostMsg(NULLHANDLE, WM_QUIT, nullptr, nullptr); return nullptr;
        case WM_PAINT: {
            // Nothing to draw; taking the update area validates it.
            HPS hps = WinBeginPaint(hwnd, NULLHANDLE, nullptr);
            WinEndPaint(hps);
            return nullptr;
        }
        case WM_CHAR:
            // Keys nobody handled travel up the owner chain.
            if (FindWindow(window->owner)) return WinSendMsg(window->owner, msg, mp1, mp2);
            return nullptr;
        case DM_DRAGOVER: return MRFROMLONG(DOR_NEVERDROP);
        default: return nullptr;
    }
}
