/*
 * Plays the user for tests: it turns points in PM window coordinates into Qt mouse, wheel, key and
 * drop events, and reads back what the windows then show. Mouse and key input goes through QTest
 * to the top-level Qt window, while wheel turns and drops are sent straight to the window's
 * widget. What a handler posts in answer waits in the message queue until RunUntilIdle delivers
 * it, so call that before checking results. Pictures converted from Qt images come with the bottom
 * row first.
 */
#include "win/win_testing.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>

#include "win/system.h"

namespace platform::win::testing {
namespace {

// Bounds the rounds of RunUntilIdle, which returns without a sign when Qt still has work after the
// last one.
constexpr int kMaxIdleRounds = 10000;

Qt::MouseButton QtButton(int button) {
    switch (button) {
        case 2: return Qt::RightButton;
        case 3: return Qt::MiddleButton;
        default: return Qt::LeftButton;
    }
}

// The top-level Qt window of a PM window and the point in its coordinates.
QWindow* TopWindowAt(HWND hwnd, POINTL point, QPoint* at) {
    // Null when the window or its widget is gone, or when the top-level widget has no native
    // window yet. In the first two cases `at` keeps its old value.
    Window* window = FindWindow(hwnd);
    if (!window || !window->widget) return nullptr;
    QWidget* top = window->widget->window();
    *at = window->widget->mapTo(top, PointToQt(*window, point));
    return top->windowHandle();
}

Pels FromImage(const QImage& source) {
    QImage image = source.convertToFormat(QImage::Format_RGB32);
    Pels result;
    result.cx = image.width();
    result.cy = image.height();
    result.pels.resize(static_cast<size_t>(result.cx) * result.cy);
    for (LONG y = 0; y < result.cy; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(result.cy - 1 - y));
        for (LONG x = 0; x < result.cx; ++x) result.pels[static_cast<size_t>(y) * result.cx + x] = row[x] & 0xFFFFFF;
    }
    return result;
}

// Falls back on Qt's active window when no PM window with a widget has the focus. Activation takes
// effect through events, so they are run before any key is sent; this also delivers messages
// already queued.
QWindow* FocusQtWindow() {
    Window* focus = FindWindow(WinQueryFocus(HWND_DESKTOP));
    QWidget* top = focus && focus->widget ? focus->widget->window() : QApplication::activeWindow();
    if (!top) return nullptr;
    if (!top->isActiveWindow()) {
        top->activateWindow();
        RunUntilIdle();
    }
    return top->windowHandle();
}

}  // namespace

void Click(HWND hwnd, POINTL point, int button, Qt::KeyboardModifiers modifiers) {
    QPoint at;
    if (QWindow* window = TopWindowAt(hwnd, point, &at)) QTest::mouseClick(window, QtButton(button), modifiers, at);
}

void DoubleClick(HWND hwnd, POINTL point, int button) {
    QPoint at;
    if (QWindow* window = TopWindowAt(hwnd, point, &at)) QTest::mouseDClick(window, QtButton(button), {}, at);
}

void MoveMouse(HWND hwnd, POINTL point) {
    QPoint at;
    if (QWindow* window = TopWindowAt(hwnd, point, &at)) QTest::mouseMove(window, at);
}

// Presses at `from`, moves in equal steps and releases at the last point. Multiplying before
// dividing makes the last step land exactly on `to`: from 10 to 20 in 4 steps goes through 12, 15,
// 17 and 20. The messages posted after the release are left for the caller to run.
void Drag(HWND hwnd, POINTL from, POINTL to, int steps) {
    QPoint at;
    QWindow* window = TopWindowAt(hwnd, from, &at);
    if (!window || steps < 1) return;
    QTest::mousePress(window, Qt::LeftButton, {}, at);
    RunUntilIdle();
    for (int i = 1; i <= steps; ++i) {
        POINTL point = {from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps};
        // Mapped afresh at each step, because a handler may have moved or resized the window
        // meanwhile.
        TopWindowAt(hwnd, point, &at);
        QTest::mouseMove(window, at);
        RunUntilIdle();
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, at);
}

void TurnWheel(HWND hwnd, POINTL point, int notches, Qt::KeyboardModifiers modifiers) {
    Window* window = FindWindow(hwnd);
    if (!window || !window->widget) return;
    QPointF at = PointToQt(*window, point);
    // Qt counts 120 units to a wheel notch; a positive count turns the wheel away from the user.
    QWheelEvent wheel(at, window->widget->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(window->widget, &wheel);
}

void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    if (QWindow* window = FocusQtWindow()) QTest::keyClick(window, key, modifiers);
}

// The window is found once, so all the text goes to it even if a key moves the focus to another.
// Each byte is one key click, which suits ASCII text.
void TypeText(std::string_view text) {
    QWindow* window = FocusQtWindow();
    if (!window) return;
    for (char c : text) QTest::keyClick(window, c);
}

// Alternates Qt's events with posted messages until a round finds neither, as each can cause the
// other. WM_QUIT stays in the queue, where IsQuitQueued finds it, and idle steps are not run, as
// that is left to WinGetMsg.
void RunUntilIdle() {
    for (int round = 0; round < kMaxIdleRounds; ++round) {
        bool busy = ProcessPendingQtEvents();
        QMSG qmsg;
        while (TakeDispatchableMessage(&qmsg)) {
            WinDispatchMsg(NULLHANDLE, &qmsg);
            busy = true;
        }
        if (!busy) return;
    }
}

// The qualifier is needed: without it the function would call itself.
bool IsQuitQueued() { return win::IsQuitQueued(); }

bool InPostedMessage() { return win::InPostedMessage(); }

// The steps run in order inside WinGetMsg, one each time it finds nothing else to do, so what one
// step sets off is handled before the next begins.
void RunWhenIdle(std::vector<std::function<void()>> steps) {
    for (auto& step : steps) QueueIdleStep(std::move(step));
}

size_t PendingSteps() { return PendingIdleSteps(); }

// Copies the surface as it is stored, without going through the widget; an unknown window gives an
// empty result.
Pels GrabBackingImage(HWND hwnd) {
    Pels result;
    Window* window = FindWindow(hwnd);
    if (!window) return result;
    result.cx = window->surface.cx;
    result.cy = window->surface.cy;
    result.pels = window->surface.pels;
    return result;
}

Pels GrabWidget(HWND hwnd) {
    Window* window = FindWindow(hwnd);
    if (!window || !window->widget) return Pels{};
    return FromImage(window->widget->grab().toImage());
}

size_t LiveWindows() { return LiveWindowCount(); }

bool DropUris(HWND hwnd, POINTL point, const std::vector<std::string>& uris) {
    Window* window = FindWindow(hwnd);
    if (!window || !window->widget) return false;
    QByteArray list;
    for (const std::string& uri : uris) list += QByteArray(uri.data(), static_cast<qsizetype>(uri.size())) + "\r\n";
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"), list);
    QPointF at = PointToQt(*window, point);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(window->widget, &enter);
    // As in a real drag, a target that refuses the drag on entry gets no drop.
    if (!enter.isAccepted()) return false;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(window->widget, &drop);
    return drop.isAccepted();
}

// Keeps the alpha values, unlike FromImage, and turns the rows over likewise. A clipboard without
// an image gives an empty picture.
Picture ClipboardPicture() {
    Picture picture;
    QImage image = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) return picture;
    picture.cx = image.width();
    picture.cy = image.height();
    picture.argb.resize(static_cast<size_t>(picture.cx) * picture.cy);
    for (LONG y = 0; y < picture.cy; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(picture.cy - 1 - y));
        for (LONG x = 0; x < picture.cx; ++x) picture.argb[static_cast<size_t>(y) * picture.cx + x] = row[x];
    }
    return picture;
}

size_t Alarms() { return AlarmCount(); }

}  // namespace platform::win::testing
