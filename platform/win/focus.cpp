// The input focus: PM's focus window follows Qt's focus widget, and WinSetFocus moves Qt's.
#include <QApplication>

#include "win/system.h"

namespace platform::win {
namespace {

HWND& FocusWindow() {
    static HWND hwnd = NULLHANDLE;
    return hwnd;
}

// Tells the window that loses the focus, then the one that gains it (mp1 = the other one).
void ChangeFocus(HWND hwndNew) {
    HWND hwndOld = FocusWindow();
    if (hwndNew == hwndOld) return;
    FocusWindow() = hwndNew;
    if (FindWindow(hwndOld)) WinSendMsg(hwndOld, WM_SETFOCUS, MPFROMHWND(hwndNew), MPFROMSHORT(FALSE));
    if (FindWindow(hwndNew)) WinSendMsg(hwndNew, WM_SETFOCUS, MPFROMHWND(hwndOld), MPFROMSHORT(TRUE));
}

}  // namespace

void InstallFocusTracking() {
    FocusWindow() = NULLHANDLE;
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) {
        if (HWND hwnd = WindowFromWidget(now)) ChangeFocus(hwnd);
    });
}

void ForgetFocus(HWND hwnd) {
    if (FocusWindow() == hwnd) FocusWindow() = NULLHANDLE;
}

}  // namespace platform::win

using namespace platform::win;

HWND WinQueryFocus(HWND) { return FindWindow(FocusWindow()) ? FocusWindow() : NULLHANDLE; }

BOOL WinSetFocus(HWND, HWND hwndSetFocus) {
    Window* window = FindWindow(hwndSetFocus);
    if (!window) return FALSE;
    ChangeFocus(hwndSetFocus);
    if ((window = FindWindow(hwndSetFocus)) && window->widget) {
        if (QWidget* top = window->widget->window(); top && !top->isActiveWindow()) top->activateWindow();
        window->widget->setFocus(Qt::OtherFocusReason);
    }
    return TRUE;
}
