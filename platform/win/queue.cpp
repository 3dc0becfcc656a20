// The message queue and the window host: the one QApplication, WinGetMsg over the program's own
// queue with Qt's event processing underneath, WinPostMsg, WinSendMsg and WinDispatchMsg.
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <deque>
#include <utility>

#include "common/handle_table.h"
#include "gpi/desktop.h"
#include "host/window_host.h"
#include "win/preload.h"
#include "win/system.h"

namespace platform::win {
namespace {

struct MessageQueue {
    std::deque<QMSG> messages;
};

HandleTable<MessageQueue, HandleKind::Queue>& Queues() {
    static HandleTable<MessageQueue, HandleKind::Queue> table;
    return table;
}

// One thread, one queue.
HMQ& CurrentQueue() {
    static HMQ hmq = NULLHANDLE;
    return hmq;
}

std::deque<std::function<void()>>& IdleSteps() {
    static std::deque<std::function<void()>> steps;
    return steps;
}

// True while the innermost window procedure call delivers a posted message (WinDispatchMsg),
// false while it handles a sent one (WinSendMsg).
bool& DeliveringPosted() {
    static bool posted = false;
    return posted;
}

// Procedures nest, so the flag is saved and put back: when a posted message's procedure sends
// another, the flag is true, false during the send, then true again.
MRESULT CallWindowProcedure(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, bool posted) {
    Window* window = FindWindow(hwnd);
    // A queued message may outlive its window; it then reaches no procedure and the result is
    // null.
    if (!window || !window->proc) return nullptr;
    PFNWP proc = window->proc;
    bool outer = std::exchange(DeliveringPosted(), posted);
    MRESULT result = proc(hwnd, msg, mp1, mp2);
    DeliveringPosted() = outer;
    return result;
}

QElapsedTimer& Clock() {
    static QElapsedTimer clock;
    return clock;
}

// A window counts as inside itself. A handle whose window is gone is inside nothing, so a window
// filter passes over its messages.
bool IsInside(HWND hwnd, HWND ancestor) {
    for (Window* w = FindWindow(hwnd); w; w = FindWindow(w->parent))
        if (w->hwnd == ancestor) return true;
    return false;
}

bool Matches(const QMSG& qmsg, HWND hwndFilter, ULONG first, ULONG last) {
    if (hwndFilter && !IsInside(qmsg.hwnd, hwndFilter)) return false;
    // Two zeros mean no limit. Limits 5 and 9 take 5 to 9, while 9 and 5 take everything except 6
    // to 8.
    if (first == 0 && last == 0) return true;
    if (first <= last) return qmsg.msg >= first && qmsg.msg <= last;
    return qmsg.msg >= first || qmsg.msg <= last;  // a reversed range excludes the messages between
}

// Takes the oldest match and leaves the messages before it queued. WM_QUIT is met in queue order,
// so matching messages posted before it still come out first.
bool TakeMessage(PQMSG pqmsg, HWND hwndFilter, ULONG first, ULONG last) {
    MessageQueue* queue = Queues().Find(CurrentQueue());
    if (!queue) return false;
    auto& messages = queue->messages;
    for (auto it = messages.begin(); it != messages.end(); ++it) {
        // WM_QUIT ends the loop whatever the filter says.
        if (it->msg == WM_QUIT || Matches(*it, hwndFilter, first, last)) {
            *pqmsg = *it;
            messages.erase(it);
            return true;
        }
    }
    return false;
}

class QtWindowHost : public WindowHost {
public:
    void Initialize() override {
        Clock().start();
        // Menu bars stay inside their frames (FID_MENU): none goes to a desktop's global menu,
        // whose lookup on the session bus would also hold up every start.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
        if (!qApp) {
            app_ = new QApplication(argc_, argv_);
            StartPreload();
        }
        RegisterPredefinedClasses();
        InstallFocusTracking();
        InstallAccessibility();
        gpi::SetDisplayResolution(static_cast<LONG>(std::lround(96 * DeviceScale())));
    }

    void Terminate() override {
        // Collected first, because destroying a window can change the child lists being read.
        std::vector<HWND> topLevels;
        for (HWND parent : {HWND_DESKTOP, HWND_OBJECT}) {
            Window* pseudo = FindWindow(parent, true);
            topLevels.insert(topLevels.end(), pseudo->children.begin(), pseudo->children.end());
        }
        for (HWND hwnd : topLevels) WinDestroyWindow(hwnd);
        while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
        // Objects left to deleteLater go while the application still exists, and the preload
        // threads, which call into Qt, are joined before it is deleted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FinishPreload();
        delete app_;
        app_ = nullptr;
    }

    HPS GetWindowPS(HWND hwnd) override { return win::GetWindowPS(hwnd); }
    BOOL ReleaseWindowPS(HPS hps) override { return win::ReleaseWindowPS(hps); }

private:
    // QApplication keeps referring to argc and argv for as long as it lives, so they are members
    // and not locals.
    int argc_ = 1;
    char arg0_[8] = "tarvelo";
    char* argv_[2] = {arg0_, nullptr};
    QApplication* app_ = nullptr;
};

// Every program that uses the window system links this file (it holds the queue), so the host is
// in place before main runs.
const bool kHostInstalled = [] {
    static QtWindowHost host;
    InstallWindowHost(&host);
    return true;
}();

}  // namespace

bool ProcessPendingQtEvents() {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher) return false;
    QCoreApplication::sendPostedEvents();
    // The widgets of destroyed windows go here: without a running QEventLoop Qt would keep every
    // deleteLater() made outside its own event handlers for ever. Qt still holds back the ones
    // whose handlers are on the stack.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return dispatcher->processEvents(QEventLoop::AllEvents);
}

void QueueIdleStep(std::function<void()> step) { IdleSteps().push_back(std::move(step)); }

size_t PendingIdleSteps() { return IdleSteps().size(); }

bool TakeDispatchableMessage(QMSG* qmsg) {
    MessageQueue* queue = Queues().Find(CurrentQueue());
    if (!queue) return false;
    auto& messages = queue->messages;
    auto it = std::find_if(messages.begin(), messages.end(), [](const QMSG& m) { return m.msg != WM_QUIT; });
    if (it == messages.end()) return false;
    *qmsg = *it;
    messages.erase(it);
    return true;
}

bool InPostedMessage() { return DeliveringPosted(); }

bool IsQuitQueued() {
    MessageQueue* queue = Queues().Find(CurrentQueue());
    return queue &&
           std::any_of(queue->messages.begin(), queue->messages.end(), [](const QMSG& m) { return m.msg == WM_QUIT; });
}

}  // namespace platform::win

using namespace platform::win;

HMQ WinCreateMsgQueue(HAB, LONG) {
    // One queue at a time: a second call while it lives, or a call before there is a QApplication,
    // answers NULLHANDLE.
    if (Queues().Find(CurrentQueue()) || !qApp) return NULLHANDLE;
    CurrentQueue() = Queues().Add(std::make_unique<MessageQueue>());
    return CurrentQueue();
}

BOOL WinDestroyMsgQueue(HMQ hmq) {
    if (!Queues().Remove(hmq)) return FALSE;
    CurrentQueue() = NULLHANDLE;
    return TRUE;
}

BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    MessageQueue* queue = Queues().Find(CurrentQueue());
    if (!queue || (hwnd != NULLHANDLE && !FindWindow(hwnd))) return FALSE;
    QPoint cursor = QCursor::pos();
    QMSG qmsg{hwnd,
              msg,
              mp1,
              mp2,
              static_cast<ULONG>(Clock().elapsed()),
              POINTL{PelsFromQt(cursor.x()), ScreenHeight() - 1 - PelsFromQt(cursor.y())},
              0};
    queue->messages.push_back(qmsg);
    // WinGetMsg may be waiting inside Qt for something to happen.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) dispatcher->wakeUp();
    return TRUE;
}

MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return CallWindowProcedure(hwnd, msg, mp1, mp2, false);
}

BOOL WinGetMsg(HAB, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast) {
    if (!pqmsg || !Queues().Find(CurrentQueue())) return FALSE;
    // Queued messages come first, then Qt's events, then one idle step, and the wait only when
    // there is none of these. FALSE means WM_QUIT, but also a null pqmsg or no queue or
    // dispatcher.
    for (;;) {
        if (TakeMessage(pqmsg, hwndFilter, msgFilterFirst, msgFilterLast)) return pqmsg->msg != WM_QUIT;
        if (ProcessPendingQtEvents()) continue;
        // Qt may have posted a message although ProcessPendingQtEvents answered false, so the
        // queue is looked at again before an idle step or the wait.
        if (TakeMessage(pqmsg, hwndFilter, msgFilterFirst, msgFilterLast)) return pqmsg->msg != WM_QUIT;
        if (!IdleSteps().empty()) {
            // Taken off the list before it runs, since the step may queue others or call WinGetMsg
            // itself, which would otherwise start the same step again.
            std::function<void()> step = std::move(IdleSteps().front());
            IdleSteps().pop_front();
            step();
            continue;
        }
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        if (!dispatcher) return FALSE;
        dispatcher->processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}

MRESULT WinDispatchMsg(HAB, PQMSG pqmsg) {
    if (!pqmsg) return nullptr;
    return CallWindowProcedure(pqmsg->hwnd, pqmsg->msg, pqmsg->mp1, pqmsg->mp2, true);
}
