#include "win/window_widget.h"

#include <QCloseEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QUrl>
#include <QWheelEvent>

#include <string>
#include <vector>

#include "win/system.h"

namespace platform::win {

WindowWidget::WindowWidget(HWND hwnd, QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags), hwnd_(hwnd) {
    // Without tracking, Qt reports moves only while a button is held, and WM_MOUSEMOVE would stop
    // between clicks.
    setMouseTracking(true);
    // Key events reach only the focused widget; this policy lets both a click and Tab give it the
    // focus.
    setFocusPolicy(Qt::StrongFocus);
    // The backing image covers every pel; Qt need not clear the widget first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAcceptDrops(true);
}

void WindowWidget::paintEvent(QPaintEvent* event) {
    // A window manager may make its decoration known after the map with no move or resize (X11's
    // frame extents): the paint that follows is the first sign of it, and the frame is laid out
    // around it afterwards, out of the paint.
    Window* window = FindWindow(hwnd_);
    if (window && isWindow()) {
        QMargins decoration = DecorationFromQt(frameGeometry(), geometry());
        if (!decoration.isNull() && decoration != window->decoration)
            QMetaObject::invokeMethod(this, &WindowWidget::TakeGeometry, Qt::QueuedConnection);
    }
    PaintWindow(hwnd_, this, event->rect());
}

void WindowWidget::PostMouse(QMouseEvent* event, ULONG msgButton1, ULONG msgButton2, ULONG msgButton3) {
    Window* window = FindWindow(hwnd_);
    if (!window) return;
    ULONG msg = 0;
    switch (event->button()) {
        case Qt::LeftButton: msg = msgButton1; break;
        case Qt::RightButton: msg = msgButton2; break;
        case Qt::MiddleButton: msg = msgButton3; break;
        default: return;
    }
    POINTL point = PointFromQt(*window, event->position());
    WinPostMsg(hwnd_, msg, MPFROM2SHORT(point.x, point.y), MPFROM2SHORT(0, KeyboardFlagsFromQt(event->modifiers())));
    event->accept();
}

void WindowWidget::mousePressEvent(QMouseEvent* event) {
    PostMouse(event, WM_BUTTON1DOWN, WM_BUTTON2DOWN, WM_BUTTON3DOWN);
}

void WindowWidget::mouseReleaseEvent(QMouseEvent* event) { PostMouse(event, WM_BUTTON1UP, WM_BUTTON2UP, WM_BUTTON3UP); }

void WindowWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    PostMouse(event, WM_BUTTON1DBLCLK, WM_BUTTON2DBLCLK, WM_BUTTON3DBLCLK);
}

void WindowWidget::mouseMoveEvent(QMouseEvent* event) {
    Window* window = FindWindow(hwnd_);
    if (!window) return;
    POINTL point = PointFromQt(*window, event->position());
    WinPostMsg(hwnd_, WM_MOUSEMOVE, MPFROM2SHORT(point.x, point.y),
               MPFROM2SHORT(0, KeyboardFlagsFromQt(event->modifiers())));
}

// Each notch of the wheel is one line: up or left for a turn away from the user.
void WindowWidget::wheelEvent(QWheelEvent* event) {
    QPoint delta = event->angleDelta();
    bool sideways = delta.x() != 0 || (event->modifiers() & Qt::ShiftModifier);
    int amount = delta.x() != 0 ? delta.x() : delta.y();
    if (amount == 0 || !FindWindow(hwnd_)) return;
    int notches = std::max(1, std::abs(amount) / 120);
    // The keys held with it, for WinGetKeyState (Ctrl and the wheel zoom in the viewer).
    KeyboardFlagsFromQt(event->modifiers());
    USHORT command = amount > 0 ? SB_LINEUP : SB_LINEDOWN;
    for (int i = 0; i < notches; ++i)
        WinPostMsg(hwnd_, sideways ? WM_HSCROLL : WM_VSCROLL, MPFROMSHORT(sideways ? FID_HORZSCROLL : FID_VERTSCROLL),
                   MPFROM2SHORT(0, command));
    event->accept();
}

// WM_CHAR reports presses and releases alike, so what tells them apart has to come from the event
// through CharParamsFromKeyEvent.
void WindowWidget::keyPressEvent(QKeyEvent* event) {
    MPARAM mp1, mp2;
    CharParamsFromKeyEvent(*event, &mp1, &mp2);
    WinPostMsg(hwnd_, WM_CHAR, mp1, mp2);
}

void WindowWidget::keyReleaseEvent(QKeyEvent* event) {
    MPARAM mp1, mp2;
    CharParamsFromKeyEvent(*event, &mp1, &mp2);
    WinPostMsg(hwnd_, WM_CHAR, mp1, mp2);
}

void WindowWidget::closeEvent(QCloseEvent* event) {
    // The window procedure decides; its default posts WM_QUIT.
    event->ignore();
    // Ignoring the event keeps the widget open, and posting lets this handler return before the
    // window procedure can destroy anything.
    if (FindWindow(hwnd_)) WinPostMsg(hwnd_, WM_CLOSE, nullptr, nullptr);
}

void WindowWidget::TakeGeometry() {
    if (Window* window = FindWindow(hwnd_)) TakeGeometryAndLayOut(*window);
}

void WindowWidget::resizeEvent(QResizeEvent*) { TakeGeometry(); }

void WindowWidget::moveEvent(QMoveEvent*) { TakeGeometry(); }

// False tells Qt that the focus did not move, so it goes on to deliver Tab to keyPressEvent.
bool WindowWidget::focusNextPrevChild(bool) { return false; }

namespace {

// The dragged URIs, one per line of the text/uri-list, escapes and all (a name's bytes that are not
// UTF-8 stay escaped, so they come back exactly); Qt's parsed URLs when it offers no such list.
std::vector<std::string> DraggedUris(const QMimeData& data) {
    std::vector<std::string> uris;
    if (data.hasFormat(QStringLiteral("text/uri-list"))) {
        for (const QByteArray& line : data.data(QStringLiteral("text/uri-list")).split('\n')) {
            // Lines of this format end in CR LF; trimming removes the CR that the split leaves
            // behind. Lines starting with # are comments.
            QByteArray uri = line.trimmed();
            if (!uri.isEmpty() && !uri.startsWith('#')) uris.emplace_back(uri.constData(), uri.size());
        }
    } else {
        for (const QUrl& url : data.urls()) uris.push_back(url.toEncoded().toStdString());
    }
    return uris;
}

}  // namespace

void WindowWidget::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

// Asked again at each move, so the window can change its answer during a drag.
void WindowWidget::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasUrls() && FindWindow(hwnd_) &&
        LONGFROMMR(WinSendMsg(hwnd_, DM_DRAGOVER, nullptr, nullptr)) == DOR_DROP)
        event->acceptProposedAction();
    else
        event->ignore();
}

void WindowWidget::dropEvent(QDropEvent* event) {
    std::vector<std::string> uris = DraggedUris(*event->mimeData());
    std::vector<PCSZ> pointers;
    // Taken only once uris is complete, since growing that vector could move the strings and leave
    // these pointers dangling.
    for (const std::string& uri : uris) pointers.push_back(uri.c_str());
    DRAGFILES files{static_cast<ULONG>(pointers.size()), pointers.data()};
    // The window is asked once more at the drop itself. A list of nothing but comments or blank
    // lines leaves no pointers and is refused here.
    if (pointers.empty() || !FindWindow(hwnd_) ||
        LONGFROMMR(WinSendMsg(hwnd_, DM_DRAGOVER, nullptr, nullptr)) != DOR_DROP) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // Must be sent, not posted: files points into the local vectors, which die when this handler
    // returns.
    WinSendMsg(hwnd_, DM_DROP, &files, nullptr);
}

}  // namespace platform::win
