// PM coordinates (origin at the lower-left, y upwards, rectangles exclusive at the right and top)
// against Qt's (origin at the top-left, y downwards). Every flip of the window system is here.
#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QStyle>

#include <cmath>

#include "win/window.h"
#include "win/system.h"

namespace platform::win {
namespace {

// PM y of the top edge of the window's widget, in the window's own coordinates.
LONG WidgetTop(const Window& window) { return window.cy - window.decoration.top(); }

// A Qt rectangle in pels, edge by edge.
QRect RectPelsFromQt(QRect rect) {
    // Width and height come from the rounded edges, so rectangles that touch in Qt still touch in
    // pels. At scale 1.5, x 0 with width 1 gives pels 0 to 2, and x 1 with width 1 gives 2 to 3.
    LONG left = PelsFromQt(rect.x()), top = PelsFromQt(rect.y());
    return QRect(left, top, PelsFromQt(rect.x() + rect.width()) - left, PelsFromQt(rect.y() + rect.height()) - top);
}

// Rounds towards minus infinity, where a cast alone would go towards zero: -1 pel at scale 2 is Qt
// pixel -1, not 0.
int FloorDiv(double pels, double scale) { return static_cast<int>(std::floor(pels / scale)); }
int CeilDiv(double pels, double scale) { return static_cast<int>(std::ceil(pels / scale)); }

}  // namespace

// The tolerance absorbs floating-point noise: 3.0000001 stays 3, while 3.2 becomes 4.
double WholeDevicePixel(double position) { return std::ceil(position - 1e-6); }

// The primary screen's ratio serves for all windows. Without an application or a screen it is 1.0,
// so the divisions by it still work.
double DeviceScale() {
    QScreen* screen = qApp ? QGuiApplication::primaryScreen() : nullptr;
    return screen ? screen->devicePixelRatio() : 1.0;
}

LONG PelsFromQt(qreal logical) { return static_cast<LONG>(std::lround(logical * DeviceScale())); }

// Undoes PelsFromQt for scales of 1 and up, but not the other way round: at scale 2, pel 3 becomes
// Qt pixel 2, which is pel 4. Geometry is therefore compared in Qt's pixels.
int QtFromPels(LONG pels) { return static_cast<int>(std::lround(pels / DeviceScale())); }

LONG ScreenWidth() {
    QScreen* screen = qApp ? QGuiApplication::primaryScreen() : nullptr;
    return screen ? PelsFromQt(screen->geometry().width()) : 0;
}

LONG ScreenHeight() {
    QScreen* screen = qApp ? QGuiApplication::primaryScreen() : nullptr;
    return screen ? PelsFromQt(screen->geometry().height()) : 0;
}

// Qt's lower edge becomes yBottom: on a screen 1080 high with 40 pels reserved at the bottom,
// yBottom is 40 and yTop 1080. Without a screen the area is empty.
RECTL WorkArea() {
    QScreen* screen = qApp ? QGuiApplication::primaryScreen() : nullptr;
    if (!screen) return RECTL{0, 0, 0, 0};
    QRect area = screen->availableGeometry();
    LONG height = ScreenHeight();
    return RECTL{PelsFromQt(area.x()), height - PelsFromQt(area.y() + area.height()),
                 PelsFromQt(area.x() + area.width()), height - PelsFromQt(area.y())};
}

// The size is cut first, since the position's upper limit depends on it. In an area from 0 to
// 1000, a width of 300 wanted at x 900 ends up at 700.
void FitIntoWorkArea(POINTL* position, SIZEL* size) {
    RECTL area = WorkArea();
    size->cx = std::min<LONG>(size->cx, area.xRight - area.xLeft);
    size->cy = std::min<LONG>(size->cy, area.yTop - area.yBottom);
    position->x = std::max<LONG>(area.xLeft, std::min<LONG>(position->x, area.xRight - size->cx));
    position->y = std::max<LONG>(area.yBottom, std::min<LONG>(position->y, area.yTop - size->cy));
}

// The rectangle inside the decoration: on the screen for a top-level window, otherwise relative to
// the parent's widget, which itself starts inside the parent's decoration. A decoration larger
// than the window gives an empty rectangle, not a negative one.
QRect QtGeometryOf(const Window& window) {
    // Edge by edge, so that windows that touch in pels touch in Qt's pixels too.
    const QMargins& d = window.decoration;
    LONG left = window.x + d.left(), right = window.x + std::max(d.left(), window.cx - d.right());
    LONG top = 0;
    if (IsTopLevel(window)) {
        top = ScreenHeight() - (window.y + window.cy) + d.top();
    } else {
        Window* parent = FindWindow(window.parent, true);
        left -= parent ? parent->decoration.left() : 0;
        right -= parent ? parent->decoration.left() : 0;
        top = (parent ? WidgetTop(*parent) : 0) - (window.y + window.cy);
    }
    LONG bottom = top + std::max<LONG>(0, window.cy - d.top() - d.bottom());
    int qtLeft = QtFromPels(left), qtTop = QtFromPels(top);
    return QRect(qtLeft, qtTop, std::max(0, QtFromPels(right) - qtLeft), std::max(0, QtFromPels(bottom) - qtTop));
}

POINTL PointFromQt(const Window& window, QPointF point) {
    double scale = DeviceScale();
    LONG x = static_cast<LONG>(std::floor(point.x() * scale));
    LONG y = static_cast<LONG>(std::floor(point.y() * scale));
    // A pel's y is one less than its upper edge, hence the 1: with a widget top of 100, Qt row 0
    // is y 99.
    return POINTL{x + window.decoration.left(), WidgetTop(window) - 1 - y};
}

QPoint PointToQt(const Window& window, POINTL point) {
    // The middle of the pel, in Qt's pixel that holds it.
    double scale = DeviceScale();
    // At scale 1.5, pel 1 gives 1.5 / 1.5, so Qt pixel 1; without the half it would fall into
    // pixel 0.
    return QPoint(FloorDiv(point.x - window.decoration.left() + 0.5, scale),
                  FloorDiv(WidgetTop(window) - 1 - point.y + 0.5, scale));
}

// Rounds outwards, so the result covers the whole of `rect` and perhaps parts of neighbouring
// pels: at scale 1.5, pels 1 to 2 become Qt pixels 0 to 2. Edges are flipped here, not pels, so
// nothing is subtracted for the top row.
QRect RectToQt(const Window& window, const RECTL& rect) {
    double scale = DeviceScale();
    int left = FloorDiv(rect.xLeft - window.decoration.left(), scale);
    int top = FloorDiv(WidgetTop(window) - rect.yTop, scale);
    int right = CeilDiv(rect.xRight - window.decoration.left(), scale);
    int bottom = CeilDiv(WidgetTop(window) - rect.yBottom, scale);
    return QRect(left, top, right - left, bottom - top);
}

QMargins DecorationFromQt(QRect frame, QRect inner) {
    // QRect's right() and bottom() lie one short of the true edge, but in both rectangles alike,
    // so the differences come out exact.
    return QMargins(PelsFromQt(inner.left() - frame.left()), PelsFromQt(inner.top() - frame.top()),
                    PelsFromQt(frame.right() - inner.right()), PelsFromQt(frame.bottom() - inner.bottom()));
}

// Brings the window's record in line with what Qt reports and says what changed. A new decoration
// is dealt with before any move or resize, because QtGeometryOf below relies on the current one.
QtGeometryChange TakeGeometryFromQt(Window& window, QRect frame, QRect inner, SIZEL* oldSize) {
    *oldSize = SIZEL{window.cx, window.cy};
    if (!window.widget || !IsTopLevel(window)) return QtGeometryChange::None;
    QMargins decoration = DecorationFromQt(frame, inner);
    QRect framePels = RectPelsFromQt(frame);
    // Until the window manager frames a window that maps, Qt knows no decoration (X11): one the
    // window was laid out for stays.
    if (window.comingIntoView && decoration.isNull() && !window.decoration.isNull()) return QtGeometryChange::None;
    if (decoration != window.decoration && window.comingIntoView) {
        // The outer rectangle stays as it was; the decoration takes its room from the inside.
        window.decoration = decoration;
        return QtGeometryChange::DecorationInside;
    }
    if (decoration != window.decoration) {
        // The children keep their places in the inside, whose lower-left corner moves within the
        // rectangle by what the decoration grew at the left and at the bottom.
        LONG dx = decoration.left() - window.decoration.left();
        LONG dy = decoration.bottom() - window.decoration.bottom();
        // The inside keeps its place on the screen and the outer rectangle is rebuilt around it.
        QRect innerAsBefore = RectPelsFromQt(inner);
        window.decoration = decoration;
        window.x = innerAsBefore.x() - decoration.left();
        window.y = ScreenHeight() - (innerAsBefore.y() + innerAsBefore.height() + decoration.bottom());
        window.cx = innerAsBefore.width() + decoration.left() + decoration.right();
        window.cy = innerAsBefore.height() + decoration.top() + decoration.bottom();
        for (HWND hwnd : window.children) {
            if (Window* child = FindWindow(hwnd)) {
                child->x += dx;
                child->y += dy;
            }
        }
        return QtGeometryChange::DecorationAround;
    }
    // Qt holds the rectangle in its own pixels: one that the window's rectangle rounds to is no
    // change.
    QRect expected = QtGeometryOf(window);
    if (expected == inner) return QtGeometryChange::None;
    window.x = framePels.x();
    window.y = ScreenHeight() - (framePels.y() + framePels.height());
    // Same size in Qt's pixels: cx and cy stay, as converting back could alter them by rounding. y
    // is then counted from the frame's top edge with the kept cy.
    if (expected.size() == inner.size()) {
        window.y = ScreenHeight() - (framePels.y() + window.cy);
        return QtGeometryChange::Moved;
    }
    window.cx = framePels.width();
    window.cy = framePels.height();
    return QtGeometryChange::Sized;
}

// Copies the exposed part, given in Qt's pixels of the widget, out of the surface, whose rows run
// from the bottom up. `at` receives the top-left corner in pels, not Qt pixels, and is left alone
// when the image is null.
QImage ImageFromSurface(const Window& window, const QRect& exposed, QPoint* at) {
    double scale = DeviceScale();
    LONG left = std::max<LONG>(0, static_cast<LONG>(std::floor(exposed.left() * scale)));
    LONG top = std::max<LONG>(0, static_cast<LONG>(std::floor(exposed.top() * scale)));
    LONG right = std::min<LONG>(window.surface.cx - window.decoration.left(),
                                static_cast<LONG>(std::ceil((exposed.left() + exposed.width()) * scale)));
    // Stopping at the widget's top height keeps the surface row computed below from going under 0.
    LONG bottom = std::min<LONG>(std::min<LONG>(WidgetTop(window), window.surface.cy),
                                 static_cast<LONG>(std::ceil((exposed.top() + exposed.height()) * scale)));
    if (right <= left || bottom <= top) return QImage();
    QImage image(right - left, bottom - top, QImage::Format_RGB32);
    for (int row = 0; row < image.height(); ++row) {
        LONG y = WidgetTop(window) - 1 - (top + row);
        LONG x0 = left + window.decoration.left();
        const uint32_t* source = window.surface.pels.data() + static_cast<size_t>(y) * window.surface.cx + x0;
        QRgb* target = reinterpret_cast<QRgb*>(image.scanLine(row));
        // Format_RGB32 expects the top byte to be 0xFF.
        for (int col = 0; col < image.width(); ++col) target[col] = 0xFF000000u | source[col];
    }
    image.setDevicePixelRatio(scale);
    *at = QPoint(left, top);
    return image;
}

}  // namespace platform::win

using namespace platform::win;

// Answers 0 for any window but the desktop, for values not listed and while there is no screen.
LONG WinQuerySysValue(HWND hwndDesktop, LONG iSysValue) {
    if (hwndDesktop != HWND_DESKTOP) return 0;
    QScreen* screen = qApp ? QGuiApplication::primaryScreen() : nullptr;
    if (!screen) return 0;
    switch (iSysValue) {
        case SV_CXSCREEN: return ScreenWidth();
        case SV_CYSCREEN: return ScreenHeight();
        // The full-screen values are the work area's size, without what the desktop reserves.
        case SV_CXFULLSCREEN: return PelsFromQt(screen->availableGeometry().width());
        case SV_CYFULLSCREEN: return PelsFromQt(screen->availableGeometry().height());
        case SV_CXVSCROLL:
        case SV_CYHSCROLL: return PelsFromQt(QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    }
    return 0;
}
