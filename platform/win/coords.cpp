// PM coordinates (origin at the lower-left, y upwards, rectangles exclusive at the right and top)
// against Qt's (origin at the top-left, y downwards). Every flip of the window system is here.
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QStyle>

#include "win/window.h"
#include "win/system.h"

namespace platform::win {
namespace {

// PM y of the top edge of the window's widget, in the window's own coordinates.
LONG WidgetTop(const Window& window) { return window.cy - window.decoration.top(); }

}  // namespace

LONG ScreenWidth() {
    QScreen* screen = qApp ? QGuiApplication::primaryScreen() : nullptr;
    return screen ? screen->geometry().width() : 0;
}

LONG ScreenHeight() {
    QScreen* screen = qApp ? QGuiApplication::primaryScreen() : nullptr;
    return screen ? screen->geometry().height() : 0;
}

RECTL WorkArea() {
    QScreen* screen = qApp ? QGuiApplication::primaryScreen() : nullptr;
    if (!screen) return RECTL{0, 0, 0, 0};
    QRect area = screen->availableGeometry();
    LONG bottom = ScreenHeight() - (area.y() + area.height());
    return RECTL{area.x(), bottom, area.x() + area.width(), bottom + area.height()};
}

void FitIntoWorkArea(POINTL* position, SIZEL* size) {
    RECTL area = WorkArea();
    size->cx = std::min<LONG>(size->cx, area.xRight - area.xLeft);
    size->cy = std::min<LONG>(size->cy, area.yTop - area.yBottom);
    position->x = std::max<LONG>(area.xLeft, std::min<LONG>(position->x, area.xRight - size->cx));
    position->y = std::max<LONG>(area.yBottom, std::min<LONG>(position->y, area.yTop - size->cy));
}

QRect QtGeometryOf(const Window& window) {
    const QMargins& d = window.decoration;
    int width = std::max(0, window.cx - d.left() - d.right());
    int height = std::max(0, window.cy - d.top() - d.bottom());
    if (IsTopLevel(window)) {
        int top = ScreenHeight() - (window.y + window.cy);
        return QRect(window.x + d.left(), top + d.top(), width, height);
    }
    Window* parent = FindWindow(window.parent, true);
    LONG parentLeft = parent ? parent->decoration.left() : 0;
    LONG parentTop = parent ? WidgetTop(*parent) : 0;
    return QRect(window.x - parentLeft, parentTop - (window.y + window.cy), width, height);
}

POINTL PointFromQt(const Window& window, QPoint point) {
    return POINTL{point.x() + window.decoration.left(), WidgetTop(window) - 1 - point.y()};
}

QPoint PointToQt(const Window& window, POINTL point) {
    return QPoint(point.x - window.decoration.left(), WidgetTop(window) - 1 - point.y);
}

QRect RectToQt(const Window& window, const RECTL& rect) {
    return QRect(rect.xLeft - window.decoration.left(), WidgetTop(window) - rect.yTop, rect.xRight - rect.xLeft,
                 rect.yTop - rect.yBottom);
}

QtGeometryChange TakeGeometryFromQt(Window& window, QRect frame, QRect inner, SIZEL* oldSize) {
    *oldSize = SIZEL{window.cx, window.cy};
    if (!window.widget || !IsTopLevel(window)) return QtGeometryChange::None;
    QMargins decoration(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                        frame.bottom() - inner.bottom());
    // Until the window manager frames a window that maps, Qt knows no decoration (X11): one the
    // window was laid out for stays.
    if (window.comingIntoView && decoration.isNull() && !window.decoration.isNull()) return QtGeometryChange::None;
    if (decoration != window.decoration && window.comingIntoView) {
        window.decoration = decoration;
        return QtGeometryChange::DecorationInside;
    }
    if (decoration != window.decoration) {
        // The children keep their places in the inside, whose lower-left corner moves within the
        // rectangle by what the decoration grew at the left and at the bottom.
        LONG dx = decoration.left() - window.decoration.left();
        LONG dy = decoration.bottom() - window.decoration.bottom();
        window.decoration = decoration;
        window.x = inner.x() - decoration.left();
        window.y = ScreenHeight() - (inner.bottom() + 1 + decoration.bottom());
        window.cx = inner.width() + decoration.left() + decoration.right();
        window.cy = inner.height() + decoration.top() + decoration.bottom();
        for (HWND hwnd : window.children) {
            if (Window* child = FindWindow(hwnd)) {
                child->x += dx;
                child->y += dy;
            }
        }
        return QtGeometryChange::DecorationAround;
    }
    LONG y = ScreenHeight() - (frame.y() + frame.height());
    if (frame.width() == window.cx && frame.height() == window.cy) {
        if (frame.x() == window.x && y == window.y) return QtGeometryChange::None;
        window.x = frame.x();
        window.y = y;
        return QtGeometryChange::Moved;
    }
    window.x = frame.x();
    window.y = y;
    window.cx = frame.width();
    window.cy = frame.height();
    return QtGeometryChange::Sized;
}

QImage ImageFromSurface(const Window& window, QRect& area) {
    area = area.intersected(RectToQt(window, RECTL{0, 0, window.surface.cx, window.surface.cy}));
    const QRect& rect = area;
    QImage image(rect.size(), QImage::Format_RGB32);
    for (int row = 0; row < rect.height(); ++row) {
        LONG y = WidgetTop(window) - 1 - (rect.top() + row);
        LONG x0 = rect.left() + window.decoration.left();
        const uint32_t* source = window.surface.pels.data() + static_cast<size_t>(y) * window.surface.cx + x0;
        QRgb* target = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int col = 0; col < rect.width(); ++col) target[col] = 0xFF000000u | source[col];
    }
    return image;
}

}  // namespace platform::win

using namespace platform::win;

LONG WinQuerySysValue(HWND hwndDesktop, LONG iSysValue) {
    if (hwndDesktop != HWND_DESKTOP) return 0;
    QScreen* screen = qApp ? QGuiApplication::primaryScreen() : nullptr;
    if (!screen) return 0;
    switch (iSysValue) {
        case SV_CXSCREEN: return screen->geometry().width();
        case SV_CYSCREEN: return screen->geometry().height();
        case SV_CXFULLSCREEN: return screen->availableGeometry().width();
        case SV_CYFULLSCREEN: return screen->availableGeometry().height();
        case SV_CXVSCROLL: return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        case SV_CYHSCROLL: return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    }
    return 0;
}
