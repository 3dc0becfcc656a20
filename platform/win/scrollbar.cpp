// WC_SCROLLBAR: a horizontal (SBS_HORZ) or vertical (SBS_VERT) scroll bar. The owner decides
// where it goes: each line, page or slider action is sent to the owner as WM_HSCROLL or
// WM_VSCROLL (mp1 = the bar's id, mp2 = MPFROM2SHORT(slider position, SB_*)), and the owner
// moves the slider with SBM_SETPOS or SBM_SETSCROLLBAR.
#include <QScrollBar>

#include "win/controls.h"
#include "win/window.h"

namespace platform::win {
namespace {

QScrollBar* BarOf(HWND hwnd) {
    Window* window = FindWindow(hwnd);
    return window ? qobject_cast<QScrollBar*>(window->widget.data()) : nullptr;
}

// The command of a Qt slider action, as the home system numbers it for both directions.
USHORT CommandOfAction(int action) {
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub: return SB_LINEUP;
        case QAbstractSlider::SliderSingleStepAdd: return SB_LINEDOWN;
        case QAbstractSlider::SliderPageStepSub: return SB_PAGEUP;
        case QAbstractSlider::SliderPageStepAdd: return SB_PAGEDOWN;
        case QAbstractSlider::SliderMove: return SB_SLIDERTRACK;
        case QAbstractSlider::SliderToMinimum: return SB_PAGEUP;
        case QAbstractSlider::SliderToMaximum: return SB_PAGEDOWN;
    }
    return 0;
}

void NotifyScroll(HWND hwnd, USHORT command, int position) {
    Window* window = FindWindow(hwnd);
    if (!window || !command || !FindWindow(window->owner)) return;
    ULONG msg = (window->style & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
    WinPostMsg(window->owner, msg, MPFROMSHORT(window->id), MPFROM2SHORT(static_cast<SHORT>(position), command));
}

QWidget* CreateScrollBarWidget(Window& window, QWidget* parent, PVOID) {
    auto* bar = new QScrollBar((window.style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
    bar->setFocusPolicy(Qt::NoFocus);
    // PM's vertical bars count from the top, as Qt's do.
    bar->setRange(0, 0);
    HWND hwnd = window.hwnd;
    QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [hwnd, bar](int action) {
        USHORT command = CommandOfAction(action);
        if (action == QAbstractSlider::SliderMove) {
            NotifyScroll(hwnd, command, bar->sliderPosition());
            return;
        }
        // Only the owner moves the slider, in steps of its own.
        bar->setSliderPosition(bar->value());
        NotifyScroll(hwnd, command, bar->value());
    });
    QObject::connect(bar, &QAbstractSlider::sliderReleased, bar,
                     [hwnd, bar] { NotifyScroll(hwnd, SB_SLIDERPOSITION, bar->sliderPosition()); });
    return bar;
}

MRESULT ScrollBarWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    QScrollBar* bar = BarOf(hwnd);
    switch (msg) {
        case SBM_SETSCROLLBAR:
            if (!bar) return MRFROMLONG(FALSE);
            bar->setRange(SHORT1FROMMP(mp2), std::max<SHORT>(SHORT1FROMMP(mp2), SHORT2FROMMP(mp2)));
            bar->setValue(SHORT1FROMMP(mp1));
            return MRFROMLONG(TRUE);
        case SBM_SETPOS:
            if (!bar) return MRFROMLONG(FALSE);
            bar->setValue(SHORT1FROMMP(mp1));
            return MRFROMLONG(TRUE);
        case SBM_QUERYPOS: return MRFROMSHORT(bar ? bar->value() : 0);
        case SBM_QUERYRANGE: return bar ? MRFROM2SHORT(bar->minimum(), bar->maximum()) : MRFROMLONG(0);
        case SBM_SETTHUMBSIZE:
            // mp1: the visible part and the whole, in the units of the range.
            if (!bar) return MRFROMLONG(FALSE);
            bar->setPageStep(std::max<SHORT>(1, SHORT1FROMMP(mp1)));
            return MRFROMLONG(TRUE);
        default: break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace

void RegisterScrollBarClass() { RegisterWindowClass(WC_SCROLLBAR, ScrollBarWndProc, 0, 0, CreateScrollBarWidget); }

}  // namespace platform::win
