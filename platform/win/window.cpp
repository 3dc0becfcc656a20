// Window objects, the class registry, creation, destruction, the window tree and window words.
#include "win/window.h"

#include <QApplication>

#include <algorithm>
#include <cstring>

#include "common/handle_table.h"
#include "win/system.h"
#include "win/window_widget.h"

namespace platform::win {
namespace {

// The one table of window objects, built on first use, so nothing here depends on the order in
// which static objects are initialised. It owns the objects from WinCreateWindow until FreeWindow;
// other code keeps the HWND and looks the window up again.
HandleTable<Window, HandleKind::Window>& Windows() {
    static HandleTable<Window, HandleKind::Window> table;
    return table;
}

Window& PseudoWindow(HWND hwnd) {
    static Window desktop = [] {
        Window w;
        w.hwnd = HWND_DESKTOP;
        return w;
    }();
    static Window object = [] {
        Window w;
        w.hwnd = HWND_OBJECT;
        return w;
    }();
    if (hwnd == HWND_DESKTOP) {
        // Read anew at each lookup, so that a changed screen size is picked up.
        desktop.cx = ScreenWidth();
        desktop.cy = ScreenHeight();
        return desktop;
    }
    return object;
}

// Windows hold plain pointers to these entries, so an entry must stay at its address: registering
// a class again overwrites it in place.
std::map<std::string, std::unique_ptr<WindowClass>>& Classes() {
    static std::map<std::string, std::unique_ptr<WindowClass>> classes;
    return classes;
}

constexpr const char* kHwndProperty = "tarvelo_hwnd";

// Applies a PRESPARAMS block: entries must lie inside its byte count, a short tail is ignored.
void ApplyPresParamBlock(Window& window, const PRESPARAMS* block) {
    if (!block) return;
    const BYTE* p = reinterpret_cast<const BYTE*>(block);
    ULONG cb = 0;
    // Copied bytewise because the block may lie at any alignment. The count leaves out its own
    // four bytes, hence the p + 4 below.
    std::memcpy(&cb, p, sizeof cb);
    cb = std::min<ULONG>(cb, 0xFFFF);  // blocks come from 16-bit templates
    ULONG offset = 0;
    // Each entry is a 4-byte id, a 4-byte length and the value, without padding. With cb = 15 and
    // one value "8.Helv" plus its zero (7 bytes), the first pass takes 8 + 7 bytes, offset becomes
    // 15 and the loop ends.
    while (cb - offset >= 8) {
        ULONG id = 0;
        ULONG cbValue = 0;
        std::memcpy(&id, p + 4 + offset, 4);
        std::memcpy(&cbValue, p + 4 + offset + 4, 4);
        // Compared with what is left instead of adding to offset, because a huge cbValue could
        // wrap the sum. The loop condition keeps this subtraction from going below zero.
        if (cbValue > cb - offset - 8) break;
        const BYTE* value = p + 4 + offset + 8;
        // An id that occurs twice keeps its last value.
        window.presParams[id] = std::vector<BYTE>(value, value + cbValue);
        offset += 8 + cbValue;
    }
}

// Tells a window and then its descendants, parent first, that they are going; nothing is freed
// yet, so the procedures can still query the tree. The flag is set before the send, so a nested
// WinDestroyWindow on the same window returns FALSE and WM_DESTROY comes only once.
void SendDestroyMessages(HWND hwnd) {
    Window* window = FindWindow(hwnd);
    if (!window || window->destroying) return;
    window->destroying = true;
    WinSendMsg(hwnd, WM_DESTROY, nullptr, nullptr);
    window = FindWindow(hwnd);
    if (!window) return;
    // A copy, since a child's procedure may change the list while it is being walked.
    std::vector<HWND> children = window->children;
    for (HWND child : children) SendDestroyMessages(child);
}

// Frees the subtree from the leaves up. SendDestroyMessages must have run for this window; for the
// children the loop calls it again, which does nothing for those already told.
void FreeWindow(HWND hwnd) {
    Window* window = FindWindow(hwnd);
    if (!window) return;
    // Children made during WM_DESTROY have not had theirs yet.
    while (!window->children.empty()) {
        HWND child = window->children.front();
        SendDestroyMessages(child);
        FreeWindow(child);
        // The child's messages ran window procedures, so the old pointer may no longer hold.
        window = FindWindow(hwnd);
        if (!window) return;
        auto& list = window->children;
        // FreeWindow normally takes the child out of the list itself. A handle that was already
        // dead makes it return early, and without this line the loop would meet that handle
        // forever.
        list.erase(std::remove(list.begin(), list.end(), child), list.end());
    }
    ForgetWindowPaint(*window);
    ForgetFocus(hwnd);
    // Pseudo windows are allowed here so that top-level windows leave the desktop's list too.
    if (Window* parent = FindWindow(window->parent, true)) {
        auto& list = parent->children;
        list.erase(std::remove(list.begin(), list.end(), hwnd), list.end());
    }
    if (window->widget) {
        // The widget may be inside one of its own event handlers: let Qt delete it later.
        window->widget->setProperty(kHwndProperty, QVariant());
        window->widget->hide();
        window->widget->deleteLater();
    }
    // Last, because everything above still uses the object; afterwards the handle finds nothing.
    Windows().Remove(hwnd);
}

// A value in the window words must lie wholly inside them: otherwise a read gives 0 and a write
// FALSE.
template <typename T>
bool WindowWordFits(const Window& window, LONG index) {
    size_t cb = window.windowWords.size();
    // The size is checked by subtraction so that no sum can overflow, and the middle test keeps
    // the subtraction from wrapping. With 8 bytes of words a ULONG fits at index 4 (4 <= 4) but
    // not at 5 (4 > 3).
    return index >= 0 && static_cast<size_t>(index) <= cb && sizeof(T) <= cb - static_cast<size_t>(index);
}

// Copies bytes instead of casting the pointer, since a program may choose an index that is not
// aligned for T.
template <typename T>
T ReadWindowWord(const Window* window, LONG index) {
    T value = 0;
    if (window && WindowWordFits<T>(*window, index))
        std::memcpy(&value, window->windowWords.data() + index, sizeof value);
    return value;
}

template <typename T>
BOOL WriteWindowWord(Window* window, LONG index, T value) {
    if (!window || !WindowWordFits<T>(*window, index)) return FALSE;
    std::memcpy(window->windowWords.data() + index, &value, sizeof value);
    return TRUE;
}

// The plain widget of a window of a program class. On the desktop it is a window of its own
// without decoration: only frames have borders and title bars.
QWidget* NewWindowWidget(const Window& window, QWidget* parentWidget) {
    if (parentWidget) return new WindowWidget(window.hwnd, parentWidget);
    return new WindowWidget(window.hwnd, nullptr, Qt::Window | Qt::FramelessWindowHint);
}

}  // namespace

// Puts the child at its place in the parent's list, topmost first, and then stacks the widget to
// match. Taking it out first makes a repeated call a move, without duplicates. In [A, B, C],
// placing D behind B gives [A, B, D, C]; a sibling that is not in the list counts as HWND_TOP.
void PlaceInZOrder(Window& parent, Window& child, HWND hwndInsertBehind) {
    auto& list = parent.children;
    list.erase(std::remove(list.begin(), list.end(), child.hwnd), list.end());
    auto at = list.begin();
    if (hwndInsertBehind == HWND_BOTTOM) {
        at = list.end();
    } else if (hwndInsertBehind != HWND_TOP) {
        auto sibling = std::find(list.begin(), list.end(), hwndInsertBehind);
        at = sibling == list.end() ? list.begin() : sibling + 1;
    }
    at = list.insert(at, child.hwnd);
    if (!child.widget) return;
    if (at + 1 == list.end()) {
        // Lowering a top-level widget would push it beneath other programs' windows as well, so
        // only the list records its place at the bottom.
        if (!IsTopLevel(child)) child.widget->lower();
    } else if (at == list.begin()) {
        child.widget->raise();
    } else if (Window* above = FindWindow(*(at - 1)); above && above->widget) {
        child.widget->stackUnder(above->widget);
    }
}

// The pointer is good only while the window lives. Sending a message or showing a widget can run
// code that destroys it, so callers look the handle up again afterwards.
Window* FindWindow(HWND hwnd, bool allowDesktop) {
    if (hwnd == HWND_DESKTOP || hwnd == HWND_OBJECT) return allowDesktop ? &PseudoWindow(hwnd) : nullptr;
    return Windows().Find(hwnd);
}

// The nearest widget that carries the property decides, even when its handle is dead: the search
// then gives NULLHANDLE instead of going on to an outer window. FreeWindow clears the property, so
// a widget waiting for deletion is passed over.
HWND WindowFromWidget(const QWidget* widget) {
    for (; widget; widget = widget->parentWidget()) {
        QVariant value = widget->property(kHwndProperty);
        if (value.isValid()) {
            HWND hwnd = value.toUInt();
            return FindWindow(hwnd) ? hwnd : NULLHANDLE;
        }
    }
    return NULLHANDLE;
}

size_t LiveWindowCount() { return Windows().Live(); }

bool IsTopLevel(const Window& window) { return window.parent == HWND_DESKTOP; }

PFNWP ClassProc(const Window& window) { return window.wndClass ? window.wndClass->proc : nullptr; }

// The number 0xFFFF0003 becomes "#3". The predefined test must come first, because such a value is
// no address and reading it as a string would fault.
std::string ClassKey(PCSZ pszClass) {
    if (IsPredefinedClass(pszClass))
        return std::string(1, '#').append(std::to_string(reinterpret_cast<uintptr_t>(pszClass) & 0xFFFF));
    return pszClass ? std::string(pszClass) : std::string();
}

bool IsPredefinedClass(PCSZ pszClass) { return (reinterpret_cast<uintptr_t>(pszClass) >> 16) == 0xFFFF; }

// Registering a key again changes the shared entry: existing windows keep the procedure copied at
// their creation, while ClassProc gives the new one for them.
bool RegisterWindowClass(PCSZ pszClass, PFNWP proc, ULONG classStyle, ULONG cbWindowData, WidgetFactory createWidget) {
    std::string key = ClassKey(pszClass);
    if (key.empty() || !proc || cbWindowData > 0x10000) return false;
    auto& slot = Classes()[key];
    if (!slot) slot = std::make_unique<WindowClass>();
    slot->key = key;
    slot->proc = proc;
    slot->style = classStyle;
    slot->cbWindowData = cbWindowData;
    slot->createWidget = createWidget;
    return true;
}

const WindowClass* FindWindowClass(PCSZ pszClass) {
    auto it = Classes().find(ClassKey(pszClass));
    return it == Classes().end() ? nullptr : it->second.get();
}

MRESULT NotifyOwner(HWND hwndControl, USHORT code, MPARAM mp2) {
    Window* control = FindWindow(hwndControl);
    if (!control || !FindWindow(control->owner)) return nullptr;
    return WinSendMsg(control->owner, WM_CONTROL, MPFROM2SHORT(control->id, code), mp2);
}

BOOL PostCommand(HWND hwndTarget, USHORT id, USHORT source, BOOL fPointer) {
    return WinPostMsg(hwndTarget, WM_COMMAND, MPFROMSHORT(id), MPFROM2SHORT(source, fPointer));
}

// Brings the widget in line with WS_VISIBLE; callers change the style bit first. Showing can run
// event handlers that destroy the window, so a caller must not rely on its reference afterwards.
void SyncWidgetVisibility(Window& window) {
    if (!window.widget) return;
    bool show = (window.style & WS_VISIBLE) != 0;
    if (IsTopLevel(window) && (window.cx <= 0 || window.cy <= 0)) show = false;
    if (show && !window.widget->isVisible()) {
        // A window that comes into view is painted whole, the frame erasing its client first.
        Invalidate(window, nullptr);
        MarkEraseBackground(window);
    }
    // isHidden is the widget's own flag, whereas isVisible above also depends on its ancestors. A
    // child marked as shown under a hidden parent is therefore invalidated above but needs no
    // setVisible here.
    if (window.widget->isHidden() == show) {
        // A window system that knows the decoration as the window maps tells it now.
        bool mapping = show && IsTopLevel(window);
        HWND hwnd = window.hwnd;
        window.comingIntoView = mapping;
        window.widget->setVisible(show);
        Window* shown = FindWindow(hwnd);
        if (!shown || !mapping) return;
        TakeGeometryAndLayOut(*shown);
        if ((shown = FindWindow(hwnd))) shown->comingIntoView = false;
    }
}

}  // namespace platform::win

using namespace platform::win;

BOOL WinRegisterClass(HAB, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle, ULONG cbWindowData) {
    // The program may not replace the platform's own classes.
    if (!pszClassName || IsPredefinedClass(pszClassName)) return FALSE;
    return RegisterWindowClass(pszClassName, pfnWndProc, flStyle, cbWindowData, nullptr) ? TRUE : FALSE;
}

// Builds the model, then the widget, then the place in the z-order, and only then sends WM_CREATE
// and WM_SIZE, so the procedure meets a complete but still hidden window. Gives NULLHANDLE when
// the parent or class is unknown, when no QApplication exists, or when the window does not survive
// its first messages.
HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle, LONG x, LONG y, LONG cx, LONG cy,
                     HWND hwndOwner, HWND hwndInsertBehind, ULONG id, PVOID pCtlData, PVOID pPresParams) {
    Window* parent = FindWindow(hwndParent, true);
    const WindowClass* wndClass = FindWindowClass(pszClass);
    if (!parent || !wndClass || !qApp) return NULLHANDLE;

    auto object = std::make_unique<Window>();
    Window* window = object.get();
    HWND hwnd = Windows().Add(std::move(object));
    if (!hwnd) return NULLHANDLE;
    window->hwnd = hwnd;
    window->wndClass = wndClass;
    window->proc = wndClass->proc;
    window->parent = hwndParent;
    // An owner that is not a live window, HWND_DESKTOP included, is stored as none.
    window->owner = FindWindow(hwndOwner) ? hwndOwner : NULLHANDLE;
    window->id = static_cast<USHORT>(id);
    // WS_VISIBLE is held back until the end, so that nothing appears before WM_CREATE and WM_SIZE
    // are handled.
    window->style = flStyle & ~WS_VISIBLE;
    if (pszName) window->text = pszName;
    window->x = x;
    window->y = y;
    window->cx = std::max<LONG>(cx, 0);
    window->cy = std::max<LONG>(cy, 0);
    window->windowWords.assign(wndClass->cbWindowData, 0);
    ApplyPresParamBlock(*window, static_cast<const PRESPARAMS*>(pPresParams));
    if (!wndClass->createWidget) ResizeBackingImage(*window);

    // Children of HWND_OBJECT exist for messages only and get no widget. Those of the desktop have
    // a null parentWidget, which makes their widget top-level.
    if (hwndParent != HWND_OBJECT) {
        QWidget* parentWidget = parent->widget;
        QWidget* widget = wndClass->createWidget ? wndClass->createWidget(*window, parentWidget, pCtlData)
                                                 : NewWindowWidget(*window, parentWidget);
        window->widget = widget;
        if (widget) {
            widget->setProperty(kHwndProperty, QVariant::fromValue<uint>(hwnd));
            // Qt shows a child together with its parent unless it was hidden explicitly, so
            // without this call a child lacking WS_VISIBLE would appear.
            widget->hide();
            if (flStyle & WS_DISABLED) widget->setEnabled(false);
            ApplyPresParamsToWidgets(*window);
            widget->setGeometry(QtGeometryOf(*window));
        }
    }
    // After the widget is made, because this also stacks it among its siblings.
    PlaceInZOrder(*parent, *window, hwndInsertBehind);

    // The fields run in the reverse order of the function's parameters. They hold the caller's
    // values: cx and cy before negatives are cut to 0, and the style with WS_VISIBLE still in it.
    CREATESTRUCT create{pPresParams, pCtlData, id,      hwndInsertBehind, hwndOwner, cy,        cx,
                        y,           x,        flStyle, pszName,          pszClass,  hwndParent};
    // A window procedure that answers WM_CREATE with TRUE refuses the window.
    if (WinSendMsg(hwnd, WM_CREATE, pCtlData, &create)) {
        // A refused window is destroyed the usual way, so its procedure still gets WM_DESTROY
        // after answering TRUE.
        WinDestroyWindow(hwnd);
        return NULLHANDLE;
    }
    window = FindWindow(hwnd);
    if (!window) return NULLHANDLE;
    // The first WM_SIZE reports growth from 0 by 0, using the size in the model now, which
    // WM_CREATE may have changed.
    if (window->cx > 0 || window->cy > 0)
        WinSendMsg(hwnd, WM_SIZE, MPFROM2SHORT(0, 0), MPFROM2SHORT(window->cx, window->cy));
    window = FindWindow(hwnd);
    if (!window) return NULLHANDLE;
    if (flStyle & WS_VISIBLE) {
        window->style |= WS_VISIBLE;
        SyncWidgetVisibility(*window);
    }
    return hwnd;
}

BOOL WinDestroyWindow(HWND hwnd) {
    Window* window = FindWindow(hwnd);
    if (!window || window->destroying) return FALSE;
    SendDestroyMessages(hwnd);
    FreeWindow(hwnd);
    return TRUE;
}

BOOL WinIsWindow(HAB, HWND hwnd) { return FindWindow(hwnd) ? TRUE : FALSE; }

HWND WinQueryWindow(HWND hwnd, LONG lCode) {
    // The pseudo windows have children but no parent, owner or siblings of their own, so only the
    // two child queries accept them.
    Window* window = FindWindow(hwnd, lCode == QW_TOP || lCode == QW_BOTTOM);
    if (!window) return NULLHANDLE;
    switch (lCode) {
        case QW_PARENT: return window->parent;
        case QW_OWNER: return window->owner;
        case QW_TOP: return window->children.empty() ? NULLHANDLE : window->children.front();
        case QW_BOTTOM: return window->children.empty() ? NULLHANDLE : window->children.back();
        case QW_NEXT:
        case QW_PREV: {
            Window* parent = FindWindow(window->parent, true);
            if (!parent) return NULLHANDLE;
            auto& list = parent->children;
            auto it = std::find(list.begin(), list.end(), hwnd);
            if (it == list.end()) return NULLHANDLE;
            // The list is topmost first, so "next" is the window below: in [A, B, C], QW_NEXT of B
            // is C and QW_PREV is A. Either end gives NULLHANDLE.
            if (lCode == QW_NEXT) return it + 1 == list.end() ? NULLHANDLE : *(it + 1);
            return it == list.begin() ? NULLHANDLE : *(it - 1);
        }
        default: return NULLHANDLE;
    }
}

// Searches direct children only, from the top of the z-order, so of several with the same id the
// topmost is found. The id is cut to 16 bits as at creation: 0x10005 finds 5.
HWND WinWindowFromID(HWND hwndParent, ULONG id) {
    Window* parent = FindWindow(hwndParent, true);
    if (!parent) return NULLHANDLE;
    for (HWND child : parent->children)
        if (Window* w = FindWindow(child); w && w->id == static_cast<USHORT>(id)) return child;
    return NULLHANDLE;
}

BOOL WinQueryWindowRect(HWND hwnd, PRECTL prclDest) {
    Window* window = FindWindow(hwnd, true);
    if (!window || !prclDest) return FALSE;
    *prclDest = RECTL{0, 0, window->cx, window->cy};
    return TRUE;
}

BOOL WinSetWindowText(HWND hwnd, PCSZ pszText) {
    Window* window = FindWindow(hwnd);
    if (!window) return FALSE;
    // A null text empties the window's text.
    window->text = pszText ? pszText : "";
    if (IsTopLevel(*window)) ShowFrameTitle(*window);
    if (!(window = FindWindow(hwnd))) return TRUE;
    AccessibleNameChanged(*window);
    // Controls show their text from Window::text when told.
    WNDPARAMS params{
        WPM_TEXT, static_cast<ULONG>(window->text.size()), const_cast<PSZ>(window->text.c_str()), 0, nullptr, 0,
        nullptr};
    // The parameters point into Window::text, so they hold only during this send and only until
    // the text is set again.
    WinSendMsg(hwnd, WM_SETWINDOWPARAMS, &params, nullptr);
    return TRUE;
}

LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer) {
    Window* window = FindWindow(hwnd);
    if (!window || !pchBuffer || cchBufferMax <= 0) return 0;
    // One byte is kept for the terminator: "Hello" into a buffer of 4 gives "Hel" and returns 3.
    // The cut is by bytes and may split a UTF-8 character.
    size_t n = std::min<size_t>(window->text.size(), static_cast<size_t>(cchBufferMax) - 1);
    std::memcpy(pchBuffer, window->text.data(), n);
    pchBuffer[n] = '\0';
    return static_cast<LONG>(n);
}

BOOL WinShowWindow(HWND hwnd, BOOL fShow) {
    Window* window = FindWindow(hwnd);
    if (!window) return FALSE;
    bool wasVisible = (window->style & WS_VISIBLE) != 0;
    if (fShow) {
        window->style |= WS_VISIBLE;
        // Showing a window also turns its drawing back on.
        if (!window->updateEnabled) WinEnableWindowUpdate(hwnd, TRUE);
    } else {
        window->style &= ~WS_VISIBLE;
    }
    // The style bit must already be set, since it is what this call reads.
    SyncWidgetVisibility(*window);
    // The window hears of a change of its own visibility state.
    if (wasVisible != (fShow != FALSE)) WinSendMsg(hwnd, WM_SHOW, MPFROMSHORT(fShow ? TRUE : FALSE), nullptr);
    return TRUE;
}

// Visible means that the window and its ancestors up to the desktop have WS_VISIBLE; whether other
// windows cover it plays no part.
BOOL WinIsWindowVisible(HWND hwnd) {
    for (Window* window = FindWindow(hwnd); window; window = FindWindow(window->parent))
        if (!(window->style & WS_VISIBLE)) return FALSE;
    // A dead handle skips the loop altogether, so it has to be told apart here.
    return FindWindow(hwnd) ? TRUE : FALSE;
}

BOOL WinEnableWindow(HWND hwnd, BOOL fEnable) {
    Window* window = FindWindow(hwnd);
    if (!window) return FALSE;
    bool wasEnabled = !(window->style & WS_DISABLED);
    if (fEnable)
        window->style &= ~WS_DISABLED;
    else
        window->style |= WS_DISABLED;
    if (window->widget) {
        window->widget->setEnabled(fEnable != FALSE);
        // Qt disables the windows a widget owns along with it; an owned frame (a modal dialog whose
        // owner WinDlgBox disables) keeps its own state.
        for (QWidget* child : window->widget->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const Window* owned = FindWindow(WindowFromWidget(child));
            if (child->isWindow() && owned) child->setEnabled(!(owned->style & WS_DISABLED));
        }
    }
    if (wasEnabled != (fEnable != FALSE)) WinSendMsg(hwnd, WM_ENABLE, MPFROMSHORT(fEnable ? TRUE : FALSE), nullptr);
    return TRUE;
}

// Looks at the window's own style bit alone; a disabled parent does not change the answer.
BOOL WinIsWindowEnabled(HWND hwnd) {
    Window* window = FindWindow(hwnd);
    return window && !(window->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL WinEnableWindowUpdate(HWND hwnd, BOOL fEnable) {
    Window* window = FindWindow(hwnd);
    if (!window) return FALSE;
    // Only the change from off to on counts, so enabling twice calls DrawingResumed once. The flag
    // is stored before that call, so the control already finds its drawing on.
    bool resumed = !window->updateEnabled && fEnable;
    window->updateEnabled = fEnable != FALSE;
    if (resumed && window->control) window->control->DrawingResumed();
    if (window->widget) {
        window->widget->setUpdatesEnabled(window->updateEnabled);
        if (window->updateEnabled) window->widget->update();
    }
    return TRUE;
}

ULONG WinQueryWindowULong(HWND hwnd, LONG index) {
    Window* window = FindWindow(hwnd);
    if (window && index == QWL_STYLE) return window->style;
    return ReadWindowWord<ULONG>(window, index);
}

BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG ul) {
    Window* window = FindWindow(hwnd);
    if (window && index == QWL_STYLE) {
        // The visible bit stays as it was whatever ul says, because changing it alone would leave
        // the widget out of step; WinShowWindow changes both.
        ULONG visible = window->style & WS_VISIBLE;
        window->style = (ul & ~WS_VISIBLE) | visible;
        return TRUE;
    }
    return WriteWindowWord(window, index, ul);
}

USHORT WinQueryWindowUShort(HWND hwnd, LONG index) {
    Window* window = FindWindow(hwnd);
    if (window && index == QWS_ID) return window->id;
    return ReadWindowWord<USHORT>(window, index);
}

BOOL WinSetWindowUShort(HWND hwnd, LONG index, USHORT us) {
    Window* window = FindWindow(hwnd);
    if (window && index == QWS_ID) {
        window->id = us;
        return TRUE;
    }
    return WriteWindowWord(window, index, us);
}

// Returns the replaced procedure so that the new one can pass messages on to it. The class is
// untouched, so ClassProc still gives the class's own procedure.
PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp) {
    Window* window = FindWindow(hwnd);
    if (!window || !pfnwp) return nullptr;
    PFNWP old = window->proc;
    window->proc = pfnwp;
    return old;
}
