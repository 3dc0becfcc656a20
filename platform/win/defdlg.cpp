// The default dialog procedure and the item enumeration behind the dialog keyboard.
#include "win/defdlg.h"

#include <algorithm>
#include <vector>

#include "pmwin.h"
#include "win/controls.h"
#include "win/window.h"

namespace platform::win {
namespace {

bool TabItem(const DlgItemState& item) { return item.tabStop && item.visible && item.enabled; }
bool GroupItem(const DlgItemState& item) { return item.focusable && item.visible && item.enabled; }

// The first index from `start` on, stepping by `step` and wrapping within [first, last], whose item
// satisfies `accept`; `count` indexes are looked at.
template <typename Accept>
int Walk(std::span<const DlgItemState> items, int first, int last, int start, int step, int count, Accept accept) {
    int span = last - first + 1;
    for (int k = 0; k < count; ++k) {
        int i = first + ((start - first + step * k) % span + span) % span;
        if (accept(items[i])) return i;
    }
    return -1;
}

}  // namespace

int EnumDlgItemIndex(std::span<const DlgItemState> items, int current, ULONG code) {
    int n = static_cast<int>(items.size());
    if (current < -1 || current >= n) current = -1;
    if (n == 0) return current;
    int found = -1;
    switch (code) {
        case EDI_FIRSTTABITEM: found = Walk(items, 0, n - 1, 0, 1, n, TabItem); break;
        case EDI_LASTTABITEM: found = Walk(items, 0, n - 1, n - 1, -1, n, TabItem); break;
        case EDI_NEXTTABITEM: found = Walk(items, 0, n - 1, current + 1, 1, n, TabItem); break;
        case EDI_PREVTABITEM: found = Walk(items, 0, n - 1, current < 0 ? n - 1 : current - 1, -1, n, TabItem); break;
        case EDI_FIRSTGROUPITEM:
        case EDI_LASTGROUPITEM:
        case EDI_NEXTGROUPITEM:
        case EDI_PREVGROUPITEM: {
            if (current < 0) break;
            // A group runs from an item with WS_GROUP up to the next one; the items before the first
            // WS_GROUP form a group too.
            int first = current;
            while (first > 0 && !items[first].group) --first;
            int last = current;
            while (last + 1 < n && !items[last + 1].group) ++last;
            int size = last - first + 1;
            if (code == EDI_FIRSTGROUPITEM) found = Walk(items, first, last, first, 1, size, GroupItem);
            if (code == EDI_LASTGROUPITEM) found = Walk(items, first, last, last, -1, size, GroupItem);
            if (code == EDI_NEXTGROUPITEM) found = Walk(items, first, last, current + 1, 1, size, GroupItem);
            if (code == EDI_PREVGROUPITEM) found = Walk(items, first, last, current - 1, -1, size, GroupItem);
            break;
        }
        default: break;
    }
    return found >= 0 ? found : current;
}

}  // namespace platform::win

namespace platform::win {
namespace {

ULONG DialogCode(HWND hwnd) { return LONGFROMMR(WinSendMsg(hwnd, WM_QUERYDLGCODE, nullptr, nullptr)); }

// The child of `dialog` that is `hwnd` or contains it; NULLHANDLE when there is none.
HWND DialogChildOf(const Window& dialog, HWND hwnd) {
    for (const Window* window = FindWindow(hwnd); window; window = FindWindow(window->parent))
        if (window->parent == dialog.hwnd) return window->hwnd;
    return NULLHANDLE;
}

// The push button that Enter presses: the focused one, else the visible, enabled default button.
HWND EnterButton(const Window& dialog) {
    HWND focus = DialogChildOf(dialog, WinQueryFocus(HWND_DESKTOP));
    if (focus && (DialogCode(focus) & DLGC_PUSHBUTTON)) return focus;
    for (HWND child : std::vector<HWND>(dialog.children))
        if (WinIsWindowVisible(child) && WinIsWindowEnabled(child) && (DialogCode(child) & DLGC_DEFAULT)) return child;
    return NULLHANDLE;
}

bool MoveFocus(HWND hwndDlg, ULONG code) {
    HWND next = WinEnumDlgItem(hwndDlg, WinQueryFocus(HWND_DESKTOP), code);
    if (next) WinSetFocus(HWND_DESKTOP, next);
    return true;
}

// The dialog keys; false for keys the dialog manager has no use for.
bool HandleDialogKey(HWND hwndDlg, MPARAM mp1, MPARAM mp2) {
    USHORT flags = SHORT1FROMMP(mp1);
    if ((flags & KC_KEYUP) || !(flags & KC_VIRTUALKEY)) return false;
    switch (SHORT2FROMMP(mp2)) {
        case VK_NEWLINE:
        case VK_ENTER: {
            const Window* dialog = FindWindow(hwndDlg);
            HWND button = dialog ? EnterButton(*dialog) : NULLHANDLE;
            if (!button) return false;
            const Window* pressed = FindWindow(button);
            return PostCommand(hwndDlg, pressed->id, CMDSRC_PUSHBUTTON, FALSE);
        }
        case VK_ESC: return PostCommand(hwndDlg, DID_CANCEL, CMDSRC_OTHER, FALSE);
        case VK_TAB: return MoveFocus(hwndDlg, EDI_NEXTTABITEM);
        case VK_BACKTAB: return MoveFocus(hwndDlg, EDI_PREVTABITEM);
        case VK_LEFT:
        case VK_UP: return MoveFocus(hwndDlg, EDI_PREVGROUPITEM);
        case VK_RIGHT:
        case VK_DOWN: return MoveFocus(hwndDlg, EDI_NEXTGROUPITEM);
        default: return false;
    }
}

// What the dialog's window class does with a message the dialog manager leaves alone; the frame
// class paints the dialog's background (pale grey) at WM_PAINT.
MRESULT ClassDefault(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
    const Window* dialog = FindWindow(hwndDlg);
    PFNWP proc = dialog ? ClassProc(*dialog) : nullptr;
    if (proc && proc != dialog->proc) return proc(hwndDlg, msg, mp1, mp2);
    return WinDefWindowProc(hwndDlg, msg, mp1, mp2);
}

}  // namespace
}  // namespace platform::win

using namespace platform::win;

HWND WinEnumDlgItem(HWND hwndDlg, HWND hwnd, ULONG code) {
    const Window* dialog = FindWindow(hwndDlg);
    if (!dialog) return NULLHANDLE;
    // The states are gathered first: WM_QUERYDLGCODE may run any window procedure.
    std::vector<HWND> children = dialog->children;
    std::vector<DlgItemState> states;
    for (HWND child : children) {
        const Window* window = FindWindow(child);
        ULONG style = window ? window->style : 0;
        states.push_back(DlgItemState{(style & WS_TABSTOP) != 0, (style & WS_GROUP) != 0, (style & WS_VISIBLE) != 0,
                                      window && !(style & WS_DISABLED), window && !(DialogCode(child) & DLGC_STATIC)});
    }
    dialog = FindWindow(hwndDlg);
    HWND item = dialog ? DialogChildOf(*dialog, hwnd) : NULLHANDLE;
    auto at = std::find(children.begin(), children.end(), item);
    int current = at == children.end() ? -1 : static_cast<int>(at - children.begin());
    int found = EnumDlgItemIndex(states, current, code);
    return found >= 0 && found != current ? children[found] : hwnd;
}

MRESULT WinDefDlgProc(HWND hwndDlg, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_INITDLG: return MRFROMLONG(FALSE);
        case WM_CHAR:
            // Keys end here: the owner of a modal dialog is disabled and must not see them.
            return MRFROMLONG(HandleDialogKey(hwndDlg, mp1, mp2) ? TRUE : FALSE);
        case WM_COMMAND:
            // A command the dialog procedure did not take ends the dialog with the command's value.
            WinDismissDlg(hwndDlg, SHORT1FROMMP(mp1));
            return nullptr;
        case WM_CLOSE: PostCommand(hwndDlg, DID_CANCEL, CMDSRC_OTHER, FALSE); return nullptr;
        default: break;
    }
    return ClassDefault(hwndDlg, msg, mp1, mp2);
}
