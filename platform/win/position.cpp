// Window position, size, z-order, showing and activation.
#include "win/system.h"

namespace platform::win {
namespace {

void PlaceChildWidgets(const Window& window) {
    for (HWND hwnd : window.children)
        if (Window* child = FindWindow(hwnd); child && child->widget) child->widget->setGeometry(QtGeometryOf(*child));
}

// The new position and size into the model and the widget's geometry; the size before.
SIZEL PlaceWindow(Window& window, std::optional<POINTL> position, std::optional<SIZEL> size) {
    SIZEL oldSize{window.cx, window.cy};
    if (position) {
        window.x = position->x;
        window.y = position->y;
    }
    if (size) {
        window.cx = std::max<LONG>(size->cx, 0);
        window.cy = std::max<LONG>(size->cy, 0);
    }
    if (window.widget) window.widget->setGeometry(QtGeometryOf(window));
    return oldSize;
}

// Frames and dialogs on the desktop are kept inside the work area.
bool IsTopLevelFrame(const Window& window) {
    return IsTopLevel(window) && window.wndClass == FindWindowClass(WC_FRAME);
}

}  // namespace

void AfterSizeChange(Window& window, SIZEL oldSize) {
    HWND hwnd = window.hwnd;
    PlaceChildWidgets(window);
    ResizeBackingImage(window);
    if (window.wndClass && (window.wndClass->style & CS_SIZEREDRAW)) {
        Invalidate(window, nullptr);
    } else {
        // The contents stay anchored at the lower-left corner; what grew at the right and the top is new.
        RECTL right{oldSize.cx, 0, window.cx, window.cy};
        RECTL top{0, oldSize.cy, window.cx, window.cy};
        Invalidate(window, &right);
        Invalidate(window, &top);
    }
    MarkEraseBackground(window);
    SyncWidgetVisibility(window);
    WinSendMsg(hwnd, WM_SIZE, MPFROM2SHORT(oldSize.cx, oldSize.cy), MPFROM2SHORT(window.cx, window.cy));
}

void TakeGeometryAndLayOut(Window& window) {
    if (window.widget) TakeGeometryAndLayOut(window, window.widget->frameGeometry(), window.widget->geometry());
}

void TakeGeometryAndLayOut(Window& window, QRect frame, QRect inner) {
    SIZEL oldSize;
    QtGeometryChange change = TakeGeometryFromQt(window, frame, inner, &oldSize);
    if (change == QtGeometryChange::DecorationAround && IsTopLevelFrame(window)) {
        // A decoration that grew the frame past the work area (a title bar above the screen's
        // top) shrinks or moves it back inside; the client then gets less room and scrolls.
        POINTL position{window.x, window.y};
        SIZEL size{window.cx, window.cy};
        FitIntoWorkArea(&position, &size);
        if (position.x != window.x || position.y != window.y || size.cx != window.cx || size.cy != window.cy) {
            window.x = position.x;
            window.y = position.y;
            window.cx = size.cx;
            window.cy = size.cy;
            window.widget->setGeometry(QtGeometryOf(window));
            AfterSizeChange(window, oldSize);
            return;
        }
    }
    switch (change) {
        case QtGeometryChange::Sized: AfterSizeChange(window, oldSize); break;
        case QtGeometryChange::DecorationInside:
            // The inside got smaller; the frame lays its children out again in the same rectangle.
            window.widget->setGeometry(QtGeometryOf(window));
            AfterSizeChange(window, oldSize);
            break;
        case QtGeometryChange::DecorationAround:
            // The inside sits elsewhere in the grown backing image: it is drawn again whole.
            Invalidate(window, nullptr);
            AfterSizeChange(window, oldSize);
            break;
        default: break;
    }
}

void MoveAndSize(Window& window, std::optional<POINTL> position, std::optional<SIZEL> size) {
    SIZEL oldSize = PlaceWindow(window, position, size);
    if (window.cx != oldSize.cx || window.cy != oldSize.cy)
        AfterSizeChange(window, oldSize);
    else
        SyncWidgetVisibility(window);
}

}  // namespace platform::win

using namespace platform::win;

BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy, ULONG fl) {
    Window* window = FindWindow(hwnd);
    if (!window) return FALSE;
    std::optional<POINTL> position;
    std::optional<SIZEL> size;
    if (fl & SWP_MOVE) position = POINTL{x, y};
    if (fl & SWP_SIZE) size = SIZEL{cx, cy};
    if ((position || size) && IsTopLevelFrame(*window)) {
        POINTL placed = position.value_or(POINTL{window->x, window->y});
        SIZEL sized = size.value_or(SIZEL{window->cx, window->cy});
        if (sized.cx > 0 && sized.cy > 0) {
            FitIntoWorkArea(&placed, &sized);
            position = placed;
            size = sized;
        }
    }
    if ((fl & SWP_SHOW) && (position || size) && IsTopLevel(*window) && window->widget &&
        !window->widget->isVisible()) {
        // A top-level window that comes into view maps at its new place first and lays out its
        // children afterwards, before it is painted: the window system shows it sooner.
        SIZEL oldSize = PlaceWindow(*window, position, size);
        // Qt shows a window's children before it maps the window itself, and a menu bar measures
        // its text then: they come into view just after it instead.
        std::vector<QPointer<QWidget>> children;
        for (QWidget* child : window->widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->isWindow() || child->isHidden()) continue;
            children.emplace_back(child);
            child->hide();
        }
        WinShowWindow(hwnd, TRUE);
        for (const QPointer<QWidget>& child : children)
            if (child) child->show();
        if ((window = FindWindow(hwnd)) && (window->cx != oldSize.cx || window->cy != oldSize.cy))
            AfterSizeChange(*window, oldSize);
    } else if (position || size) {
        MoveAndSize(*window, position, size);
    }
    if (!(window = FindWindow(hwnd))) return TRUE;
    if (fl & SWP_ZORDER)
        if (Window* parent = FindWindow(window->parent, true)) PlaceInZOrder(*parent, *window, hwndInsertBehind);
    if (fl & SWP_SHOW) WinShowWindow(hwnd, TRUE);
    if (fl & SWP_HIDE) WinShowWindow(hwnd, FALSE);
    if (!(window = FindWindow(hwnd))) return TRUE;
    if ((fl & SWP_ACTIVATE) && window->widget) {
        window->widget->raise();
        window->widget->activateWindow();
    }
    return TRUE;
}

BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp) {
    Window* window = FindWindow(hwnd);
    if (!window || !pswp) return FALSE;
    *pswp = SWP{};
    pswp->fl = (window->style & WS_VISIBLE) ? SWP_SHOW : SWP_HIDE;
    pswp->x = window->x;
    pswp->y = window->y;
    pswp->cx = window->cx;
    pswp->cy = window->cy;
    pswp->hwnd = hwnd;
    return TRUE;
}
