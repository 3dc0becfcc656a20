// The painting bridge: update areas, WM_PAINT from Qt's paint events, WM_ERASEBACKGROUND from the
// frame, window PSs on backing images, and the copy of a backing image onto its widget.
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "win/system.h"

namespace platform::win {
namespace {

// Presentation spaces handed out on backing images, and the window each draws into.
std::map<HPS, HWND>& WindowPSs() {
    // Entries are added by OpenPS and removed by ClosePS or ForgetWindowPaint. Handles are stored
    // instead of pointers so that a window's disappearance can be noticed by a lookup.
    static std::map<HPS, HWND> map;
    return map;
}

// Windows inside PaintWindow: their image goes to the screen when WM_PAINT returns.
std::set<HWND>& Painting() {
    // While a window is in here, ScheduleCopyToScreen does nothing for it. Otherwise WinEndPaint
    // would request another paint event from within the current one, and painting would keep
    // triggering itself.
    static std::set<HWND> set;
    return set;
}

constexpr uint32_t kWindowBackground = 0xFFFFFF;

RECTL Intersect(const RECTL& a, const RECTL& b) {
    RECTL r{std::max(a.xLeft, b.xLeft), std::max(a.yBottom, b.yBottom), std::min(a.xRight, b.xRight),
            std::min(a.yTop, b.yTop)};
    // Rectangles that merely touch share no pixels: 0..10 and 10..20 meet at 10 and give an empty
    // result, normalised to zeros.
    if (r.xRight <= r.xLeft || r.yTop <= r.yBottom) return RECTL{0, 0, 0, 0};
    return r;
}

bool IsEmpty(const RECTL& r) { return r.xRight <= r.xLeft || r.yTop <= r.yBottom; }

HPS OpenPS(Window& window, const RECTL& clip) {
    HPS hps = gpi::CreateSurfacePS(&window.surface, clip);
    if (hps) WindowPSs()[hps] = window.hwnd;
    return hps;
}

// Closes a PS of ours; the window it drew into, or nullptr.
Window* ClosePS(HPS hps) {
    auto it = WindowPSs().find(hps);
    if (it == WindowPSs().end()) return nullptr;
    // The handle is copied out before the erase invalidates the iterator.
    HWND hwnd = it->second;
    WindowPSs().erase(it);
    GpiDestroyPS(hps);
    return FindWindow(hwnd);
}

bool IsFrameClient(const Window& window) {
    Window* parent = FindWindow(window.parent);
    return window.id == FID_CLIENT && parent && parent->wndClass == FindWindowClass(WC_FRAME);
}

// The frame asks its client to erase; a client that answers TRUE gets the window colour.
void SendEraseBackground(Window& client) {
    HWND hwnd = client.hwnd;
    // Cleared before the message goes out, so a request made while the client handles it survives
    // for the next paint. The update area is left in place because WM_PAINT still needs it.
    client.eraseBackground = false;
    RECTL rect = client.updateRect.value_or(RECTL{0, 0, client.cx, client.cy});
    HPS hps = OpenPS(client, rect);
    if (!hps) return;
    MRESULT erase = WinSendMsg(hwnd, WM_ERASEBACKGROUND, MPFROMLONG(hps), &rect);
    if (erase) WinFillRect(hps, &rect, CLR_BACKGROUND);
    ClosePS(hps);
}

}  // namespace

void ResizeBackingImage(Window& window) {
    gpi::Surface& surface = window.surface;
    if (surface.cx == window.cx && surface.cy == window.cy) return;
    // The old pixels are moved aside because row lengths change with the width: going from 100 to
    // 120 columns, row 2 starts at 240 instead of 200. The overlapping part is copied row by row,
    // and the rest keeps the background colour.
    gpi::Surface old = std::move(surface);
    surface = gpi::Surface{};
    surface.Resize(window.cx, window.cy, kWindowBackground);
    LONG cx = std::min(old.cx, surface.cx);
    LONG cy = std::min(old.cy, surface.cy);
    for (LONG y = 0; y < cy; ++y)
        std::copy_n(old.pels.begin() + static_cast<size_t>(y) * old.cx, cx,
                    surface.pels.begin() + static_cast<size_t>(y) * surface.cx);
}

void Invalidate(Window& window, const RECTL* rect) {
    RECTL whole{0, 0, window.cx, window.cy};
    RECTL area = rect ? Intersect(*rect, whole) : whole;
    // Leaving here keeps an empty area, which is all zeros, from stretching the union below to the
    // origin.
    if (IsEmpty(area)) return;
    if (window.updateRect) {
        RECTL& u = *window.updateRect;
        // The update area is one bounding rectangle, not a region: 0..10 and 20..30 on both axes
        // merge into 0..30, including the gap.
        area = RECTL{std::min(u.xLeft, area.xLeft), std::min(u.yBottom, area.yBottom), std::max(u.xRight, area.xRight),
                     std::max(u.yTop, area.yTop)};
    }
    window.updateRect = area;
    if (window.widget) window.widget->update(RectToQt(window, area));
}

void ScheduleCopyToScreen(Window& window) {
    if (window.widget && !Painting().count(window.hwnd)) window.widget->update();
}

// Accepts either a frame's client or the frame itself, whose client is then marked. Other windows
// are left alone.
void MarkEraseBackground(Window& window) {
    if (IsFrameClient(window)) {
        window.eraseBackground = true;
        return;
    }
    if (window.wndClass != FindWindowClass(WC_FRAME)) return;
    if (Window* client = FindWindow(WinWindowFromID(window.hwnd, FID_CLIENT))) client->eraseBackground = true;
}

// Destroys the spaces still open on this window, since they draw into its surface.
void ForgetWindowPaint(Window& window) {
    auto& map = WindowPSs();
    for (auto it = map.begin(); it != map.end();) {
        if (it->second == window.hwnd) {
            GpiDestroyPS(it->first);
            it = map.erase(it);
        } else {
            ++it;
        }
    }
    Painting().erase(window.hwnd);
}

void PaintWindow(HWND hwnd, QWidget* widget, const QRect& exposed) {
    Window* window = FindWindow(hwnd);
    if (!window) return;
    if (window->updateRect && window->updateEnabled) {
        Painting().insert(hwnd);
        if (window->eraseBackground && IsFrameClient(*window)) SendEraseBackground(*window);
        if (FindWindow(hwnd)) WinSendMsg(hwnd, WM_PAINT, nullptr, nullptr);
        Painting().erase(hwnd);
        window = FindWindow(hwnd);
        if (!window) return;
        // A procedure that neither begins painting nor passes WM_PAINT on must not loop forever.
        window->updateRect.reset();
    }
    QPoint at;
    QImage image = ImageFromSurface(*window, exposed, &at);
    if (image.isNull()) return;
    QPainter painter(widget);
    painter.setClipRect(exposed);
    // The image goes to a whole device pixel of the paint device, so that Qt copies it pel for pel
    // without resampling: at a fractional scale the widget's origin may fall inside a device pixel
    // that it shares with the widget before it, and the image starts at the next one.
    QPointF origin = painter.deviceTransform().map(QPointF(0, 0));
    QPointF target(WholeDevicePixel(origin.x()) + at.x(), WholeDevicePixel(origin.y()) + at.y());
    painter.drawImage((target - origin) / image.devicePixelRatio(), image);
}

HPS GetWindowPS(HWND hwnd) {
    Window* window = FindWindow(hwnd);
    if (!window) return NULLHANDLE;
    // Comes before OpenPS so that the space is opened on an image of the window's current size.
    ResizeBackingImage(*window);
    return OpenPS(*window, RECTL{0, 0, window->cx, window->cy});
}

BOOL ReleaseWindowPS(HPS hps) {
    auto it = WindowPSs().find(hps);
    if (it == WindowPSs().end()) return FALSE;
    // ClosePS returns nullptr when the window is gone; the release still succeeds, there is just
    // nothing to copy to the screen.
    if (Window* window = ClosePS(hps)) ScheduleCopyToScreen(*window);
    return TRUE;
}

}  // namespace platform::win

using namespace platform::win;

HPS WinBeginPaint(HWND hwnd, HPS, PRECTL prclPaint) {
    Window* window = FindWindow(hwnd);
    if (!window) return NULLHANDLE;
    ResizeBackingImage(*window);
    // Taking the area also validates the window. If nothing was invalid, the space gets an empty
    // clip rectangle.
    RECTL area = window->updateRect.value_or(RECTL{0, 0, 0, 0});
    window->updateRect.reset();
    HPS hps = OpenPS(*window, area);
    if (hps && prclPaint) *prclPaint = area;
    return hps;
}

BOOL WinEndPaint(HPS hps) {
    Window* window = ClosePS(hps);
    if (!window) return FALSE;
    ScheduleCopyToScreen(*window);
    return TRUE;
}

BOOL WinInvalidateRect(HWND hwnd, PRECTL prcl, BOOL fIncludeChildren) {
    Window* window = FindWindow(hwnd);
    if (!window) return FALSE;
    Invalidate(*window, prcl);
    if (fIncludeChildren) {
        // Works on a copy of the handles and looks each one up, so a change to the child list
        // cannot upset the loop.
        std::vector<HWND> children = window->children;
        for (HWND child : children) {
            Window* c = FindWindow(child);
            if (!c) continue;
            if (!prcl) {
                WinInvalidateRect(child, nullptr, TRUE);
                continue;
            }
            // Shifts the rectangle into the child's coordinates: 50..80 in a parent is 10..40 in a
            // child placed at 40. Invalidate clips it there, so a child outside it gets no update
            // area.
            RECTL inChild{prcl->xLeft - c->x, prcl->yBottom - c->y, prcl->xRight - c->x, prcl->yTop - c->y};
            WinInvalidateRect(child, &inChild, TRUE);
        }
    }
    return TRUE;
}
