// Frame windows: WC_FRAME (standard frames and dialog frames) and WinCreateStdWindow with its
// menu bar, icon and client.

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QIcon>
#include <QImage>
#include <QMenuBar>
#include <QWindow>

#include "bsedos.h"
#include "dos/resource_table.h"
#include "win/accel.h"
#include "win/menu.h"
#include "win/preload.h"
#include "win/system.h"
#include "win/window_widget.h"

namespace platform::win {
namespace {

struct FrameData : ControlData {
    ULONG flags = 0;  // FCF_*
};

ULONG FrameFlags(const Window& window) {
    auto* data = dynamic_cast<const FrameData*>(window.control.get());
    return data ? data->flags : 0;
}

bool HasFixedSize(const Window& window) {
    ULONG flags = FrameFlags(window);
    return !(flags & FCF_SIZEBORDER) && !(window.style & FS_SIZEBORDER);
}

QWidget* CreateFrameWidget(Window& window, QWidget* parent, PVOID pCtlData) {
    auto data = std::make_unique<FrameData>();
    if (auto* cdata = static_cast<const FRAMECDATA*>(pCtlData); cdata && cdata->cb >= sizeof(FRAMECDATA))
        data->flags = cdata->flCreateFlags;
    ULONG flags = data->flags;
    window.control = std::move(data);
    if (parent) return new WindowWidget(window.hwnd, parent);

    bool dialog = (flags & FCF_DLGBORDER) || (window.style & FS_DLGBORDER);
    Qt::WindowFlags qtFlags = (dialog ? Qt::Dialog : Qt::Window) | Qt::CustomizeWindowHint;
    if (flags & FCF_TITLEBAR) qtFlags |= Qt::WindowTitleHint;
    if (flags & FCF_SYSMENU) qtFlags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (flags & FCF_MINBUTTON) qtFlags |= Qt::WindowMinimizeButtonHint;
    if (flags & FCF_MAXBUTTON) qtFlags |= Qt::WindowMaximizeButtonHint;
    auto* widget = new WindowWidget(window.hwnd, nullptr, qtFlags);
    // An owned frame stays above its owner's window, without being its Qt child: a modal dialog
    // disables its owner, and Qt would disable the children's windows with it.
    if (Window* owner = FindWindow(window.owner); owner && owner->widget) {
        QWidget* ownerWidget = owner->widget->window();
        ownerWidget->winId();
        widget->winId();
        if (widget->windowHandle()) widget->windowHandle()->setTransientParent(ownerWidget->windowHandle());
    }
    widget->setWindowTitle(DisplayText(window.text));
    return widget;
}

// Menu bar along the top of the inside, client below it.
void FormatFrame(Window& frame) {
    HWND hwnd = frame.hwnd;
    LONG left = frame.decoration.left();
    LONG bottom = frame.decoration.bottom();
    LONG width = std::max<LONG>(0, frame.cx - left - frame.decoration.right());
    LONG top = std::max<LONG>(bottom, frame.cy - frame.decoration.top());
    if (frame.widget && HasFixedSize(frame)) frame.widget->setFixedSize(QtGeometryOf(frame).size());
    if (Window* menu = FindWindow(WinWindowFromID(hwnd, FID_MENU))) {
        LONG height = 0;
        if (menu->widget) {
            int qtHeight = menu->widget->heightForWidth(QtFromPels(width));
            if (qtHeight < 0) qtHeight = menu->widget->sizeHint().height();
            height = std::min<LONG>(top - bottom, PelsFromQt(qtHeight));
        }
        MoveAndSize(*menu, POINTL{left, top - height}, SIZEL{width, height});
        top -= height;
    }
    // Scroll bars that are shown take the right and the bottom edge of what is left.
    LONG right = left + width;
    Window* vertical = FindWindow(WinWindowFromID(hwnd, FID_VERTSCROLL));
    Window* horizontal = FindWindow(WinWindowFromID(hwnd, FID_HORZSCROLL));
    if (vertical && !(vertical->style & WS_VISIBLE)) vertical = nullptr;
    if (horizontal && !(horizontal->style & WS_VISIBLE)) horizontal = nullptr;
    if (vertical) right = std::max<LONG>(left, right - WinQuerySysValue(HWND_DESKTOP, SV_CXVSCROLL));
    if (horizontal) {
        LONG height = std::min<LONG>(top - bottom, WinQuerySysValue(HWND_DESKTOP, SV_CYHSCROLL));
        MoveAndSize(*horizontal, POINTL{left, bottom}, SIZEL{right - left, height});
        bottom += height;
    }
    if (vertical) MoveAndSize(*vertical, POINTL{right, bottom}, SIZEL{left + width - right, top - bottom});
    if (Window* client = FindWindow(WinWindowFromID(hwnd, FID_CLIENT)))
        MoveAndSize(*client, POINTL{left, bottom}, SIZEL{right - left, top - bottom});
}

MRESULT SendToClient(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, bool* sent) {
    HWND client = WinWindowFromID(hwnd, FID_CLIENT);
    *sent = client != NULLHANDLE;
    return client ? WinSendMsg(client, msg, mp1, mp2) : nullptr;
}

MRESULT FrameWndProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_SIZE:
        case WM_UPDATEFRAME:
            if (Window* frame = FindWindow(hwnd)) FormatFrame(*frame);
            return nullptr;
        case WM_PAINT: {
            RECTL rect;
            HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rect);
            WinFillRect(hps, &rect, CLR_PALEGRAY);
            WinEndPaint(hps);
            return nullptr;
        }
        case WM_CLOSE:
        case WM_COMMAND:
        case WM_INITMENU:
        case WM_MENUSELECT:
        case WM_MENUEND:
        case WM_HSCROLL:
        case WM_VSCROLL: {
            // The client acts for the frame; without one, closing ends the program.
            bool sent = false;
            MRESULT result = SendToClient(hwnd, msg, mp1, mp2, &sent);
            return sent ? result : WinDefWindowProc(hwnd, msg, mp1, mp2);
        }
        default: return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

PFNICONDECODER& IconDecoder() {
    static PFNICONDECODER decoder = nullptr;
    return decoder;
}

// The window icon: every picture the registered decoder makes of the RT_POINTER resource.
void SetFrameIcon(Window& frame, HMODULE hmod, ULONG id) {
    size_t size = 0;
    PVOID pb = nullptr;
    if (!IconDecoder() || !dos::QueryResourceSize(RT_POINTER, id, &size) || size > 0xFFFFFFFFu) return;
    if (DosGetResource(hmod, RT_POINTER, id, &pb) != 0) return;
    std::vector<ICONPICTURE> pictures;
    IconDecoder()(static_cast<const BYTE*>(pb), static_cast<ULONG>(size), pictures);
    DosFreeResource(pb);
    QIcon icon;
    for (const ICONPICTURE& picture : pictures) {
        if (picture.cx <= 0 || picture.cy <= 0 ||
            picture.abRgba.size() != 4 * static_cast<size_t>(picture.cx) * static_cast<size_t>(picture.cy))
            continue;
        const QImage image(picture.abRgba.data(), picture.cx, picture.cy, 4 * picture.cx, QImage::Format_RGBA8888);
        icon.addPixmap(QPixmap::fromImage(image));
    }
    if (!icon.isNull() && frame.widget) frame.widget->setWindowIcon(icon);
}

bool AddMenu(HWND hwndFrame, HMODULE hmod, ULONG id) {
    size_t size = 0;
    PVOID pb = nullptr;
    if (!dos::QueryResourceSize(RT_MENU, id, &size)) return false;
    if (DosGetResource(hmod, RT_MENU, id, &pb) != 0) return false;
    std::vector<MenuItem> items;
    bool parsed = ParseMenuTemplate(static_cast<const BYTE*>(pb), size, &items);
    DosFreeResource(pb);
    return parsed && CreateMenuBar(hwndFrame, items) != NULLHANDLE;
}

}  // namespace

void RegisterFrameClass() { RegisterWindowClass(WC_FRAME, FrameWndProc, CS_FRAME, 0, CreateFrameWidget); }

void ShowFrameTitle(Window& window) {
    if (!window.widget) return;
    QString title = DisplayText(window.text);
    HWND hwnd = window.hwnd;
    if (!IsTopLevel(window) || window.wndClass != FindWindowClass(WC_FRAME) || !(FrameFlags(window) & FCF_TITLEBAR)) {
        window.widget->setWindowTitle(title);
        return;
    }
    // The title bar holds the text in the title font, which window managers often draw bold, and
    // the window manager's icon and buttons (many draw minimise, maximise and close on dialogs too),
    // each about as wide as the bar is high, with about one more of them for the gaps and ends.
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    QFontMetrics metrics(font);
    int bar = std::max(QtFromPels(window.decoration.top()), metrics.height() + 8);
    const int iconAndButtons = 4;
    LONG cxAround = PelsFromQt((iconAndButtons + 1) * bar);
    LONG cxNeeded = PelsFromQt(metrics.horizontalAdvance(title)) + cxAround;
    RECTL area = WorkArea();
    LONG cxWidest = area.xRight - area.xLeft;
    // A frame too narrow for its title grows about its middle, as far as the work area allows.
    if (window.cx > 0 && window.cy > 0 && cxNeeded > window.cx) {
        LONG cx = std::min(cxNeeded, cxWidest);
        WinSetWindowPos(hwnd, NULLHANDLE, window.x - (cx - window.cx) / 2, window.y, cx, window.cy,
                        SWP_MOVE | SWP_SIZE);
    }
    Window* frame = FindWindow(hwnd);
    if (!frame || !frame->widget) return;
    // What not even the widest frame shows loses its middle, so that both ends stay.
    if (cxNeeded > cxWidest)
        title = metrics.elidedText(title, Qt::ElideMiddle, std::max(1, QtFromPels(cxWidest - cxAround)));
    frame->widget->setWindowTitle(title);
}

}  // namespace platform::win

using namespace platform::win;

void WinSetIconDecoder(PFNICONDECODER pfnDecoder) { IconDecoder() = pfnDecoder; }

BOOL WinCalcFrameRect(HWND hwndFrame, PRECTL prcl, BOOL fClient) {
    Window* frame = FindWindow(hwndFrame);
    if (!frame || !prcl || frame->wndClass != FindWindowClass(WC_FRAME)) return FALSE;
    QMargins around = frame->decoration;
    if (Window* menu = FindWindow(WinWindowFromID(hwndFrame, FID_MENU))) around.setTop(around.top() + menu->cy);
    LONG sign = fClient ? 1 : -1;
    prcl->xLeft += sign * around.left();
    prcl->yBottom += sign * around.bottom();
    prcl->xRight -= sign * around.right();
    prcl->yTop -= sign * around.top();
    return TRUE;
}

HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, PULONG pflCreateFlags, PCSZ pszClientClass, PCSZ pszTitle,
                        ULONG styleClient, HMODULE hmod, ULONG idResources, PHWND phwndClient) {
    // The fonts and plugins loaded ahead are needed from here on: the caller sizes the frame in
    // dialog units next, and a program whose frame fails here ends with no thread left running.
    struct PreloadWait {
        ~PreloadWait() { FinishPreload(); }
    } preloadWait;
    ULONG flags = pflCreateFlags ? *pflCreateFlags : 0;
    FRAMECDATA data{sizeof(FRAMECDATA), flags, static_cast<USHORT>(hmod), static_cast<USHORT>(idResources)};
    HWND hwndFrame = WinCreateWindow(hwndParent, WC_FRAME, pszTitle, flStyle & ~WS_VISIBLE, 0, 0, 0, 0, NULLHANDLE,
                                     HWND_TOP, idResources, &data, nullptr);
    if (!hwndFrame) return NULLHANDLE;
    // A frame whose menu or accelerator resource is missing or unreadable is not made.
    if ((flags & FCF_MENU) && !AddMenu(hwndFrame, hmod, idResources)) {
        WinDestroyWindow(hwndFrame);
        return NULLHANDLE;
    }
    if ((flags & FCF_ACCELTABLE) && !AddAccelTable(hwndFrame, hmod, idResources)) {
        WinDestroyWindow(hwndFrame);
        return NULLHANDLE;
    }
    if (flags & FCF_ICON)
        if (Window* frame = FindWindow(hwndFrame)) SetFrameIcon(*frame, hmod, idResources);
    // Frame scroll bars start hidden: the client shows them when it has something to scroll.
    if (flags & FCF_HORZSCROLL)
        WinCreateWindow(hwndFrame, WC_SCROLLBAR, nullptr, SBS_HORZ, 0, 0, 0, 0, hwndFrame, HWND_TOP, FID_HORZSCROLL,
                        nullptr, nullptr);
    if (flags & FCF_VERTSCROLL)
        WinCreateWindow(hwndFrame, WC_SCROLLBAR, nullptr, SBS_VERT, 0, 0, 0, 0, hwndFrame, HWND_TOP, FID_VERTSCROLL,
                        nullptr, nullptr);
    HWND hwndClient = NULLHANDLE;
    if (pszClientClass && (IsPredefinedClass(pszClientClass) || *pszClientClass)) {
        // The frame shows its client whatever style the client was given.
        hwndClient = WinCreateWindow(hwndFrame, pszClientClass, nullptr, styleClient | WS_VISIBLE, 0, 0, 0, 0,
                                     hwndFrame, HWND_BOTTOM, FID_CLIENT, nullptr, nullptr);
        if (!hwndClient) {
            WinDestroyWindow(hwndFrame);
            return NULLHANDLE;
        }
    }
    if (phwndClient) *phwndClient = hwndClient;
    if (flStyle & WS_VISIBLE) WinShowWindow(hwndFrame, TRUE);
    return hwndFrame;
}
