// The dialog manager: a dialog from its RT_DIALOG template, the modal loop of WinDlgBox,
// WinDismissDlg, the controls of a template on any window (WinCreateDlgItems), and the dialog item
// shortcuts.
#include <map>

#include "bsedos.h"
#include "dos/resource_table.h"
#include "win/dialog.h"
#include "win/system.h"
#include "win/window.h"

namespace platform::win {
namespace {

struct ModalState {
    bool dismissed = false;
    ULONG result = DID_ERROR;
};

// The dialogs that WinDlgBox is running, innermost last.
std::map<HWND, ModalState>& RunningDialogs() {
    static std::map<HWND, ModalState> dialogs;
    return dialogs;
}

// A copy of the template bytes, so that nothing depends on the resource after the lookup.
std::optional<std::vector<BYTE>> LoadTemplateBytes(HMODULE hmod, ULONG idDlg) {
    PVOID resource = nullptr;
    if (DosGetResource(hmod, RT_DIALOG, idDlg, &resource) != NO_ERROR) return std::nullopt;
    size_t size = 0;
    std::optional<std::vector<BYTE>> bytes;
    if (dos::QueryResourceSize(RT_DIALOG, idDlg, &size)) {
        const BYTE* data = static_cast<const BYTE*>(resource);
        bytes.emplace(data, data + size);
    }
    DosFreeResource(resource);
    return bytes;
}

// Dialog units to pels by the window's font: origin and size of a template item.
void MapItemRect(HWND hwnd, const DialogItem& item, POINTL* origin, SIZEL* size) {
    POINTL points[2] = {{item.x, item.y}, {item.cx, item.cy}};
    WinMapDlgPoints(hwnd, points, 2, TRUE);
    *origin = points[0];
    *size = SIZEL{points[1].x, points[1].y};
}

// The screen position of a window's lower-left corner.
POINTL ScreenOrigin(HWND hwnd) {
    POINTL origin{0, 0};
    for (const Window* window = FindWindow(hwnd); window; window = FindWindow(window->parent)) {
        origin.x += window->x;
        origin.y += window->y;
    }
    return origin;
}

// The control data a frame reads: a template holds only the FCF_* flags.
FRAMECDATA FrameDataOf(const DialogItem& item) { return FRAMECDATA{sizeof(FRAMECDATA), item.flFrameCreateFlags, 0, 0}; }

// Creates the controls in template order, each behind the ones before it, owned by the window
// that carries them; an item left out of the template gets NULLHANDLE. Control data points into
// `bytes`, which outlive the creation. A frame among the controls gets a FRAMECDATA record made
// from its flags instead: it reads that whole record, and the template's bytes may end sooner.
void CreateControls(HWND hwndCarrier, const DialogTemplate& dialog, std::span<const BYTE> bytes,
                    std::vector<HWND>* created) {
    for (const std::optional<DialogItem>& item : dialog.controls) {
        HWND hwnd = NULLHANDLE;
        if (item) {
            POINTL origin;
            SIZEL size;
            MapItemRect(hwndCarrier, *item, &origin, &size);
            std::vector<BYTE> presParams = EncodePresParams(item->presParams);
            PCSZ pszClass = item->className ? item->className->c_str() : item->predefinedClass;
            FRAMECDATA frameData = FrameDataOf(*item);
            PVOID ctlData = item->ctlDataOffset ? const_cast<BYTE*>(bytes.data() + *item->ctlDataOffset) : nullptr;
            if (FindWindowClass(pszClass) == FindWindowClass(WC_FRAME)) ctlData = &frameData;
            hwnd = WinCreateWindow(hwndCarrier, pszClass, item->text ? item->text->c_str() : nullptr, item->flStyle,
                                   origin.x, origin.y, size.cx, size.cy, hwndCarrier, HWND_BOTTOM, item->id, ctlData,
                                   presParams.empty() ? nullptr : presParams.data());
        }
        created->push_back(hwnd);
    }
}

// The frame of the dialog, hidden, with the dialog procedure in place and its controls made.
HWND CreateDialogWindow(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, const DialogTemplate& dialog,
                        const std::vector<BYTE>& bytes, std::vector<HWND>* controls) {
    const DialogItem& frame = dialog.frame;
    FRAMECDATA frameData = FrameDataOf(frame);
    std::vector<BYTE> presParams = EncodePresParams(frame.presParams);
    HWND hwndDlg = WinCreateWindow(hwndParent, WC_FRAME, frame.text ? frame.text->c_str() : "",
                                   frame.flStyle & ~WS_VISIBLE, 0, 0, 0, 0, hwndOwner, HWND_TOP, frame.id, &frameData,
                                   presParams.empty() ? nullptr : presParams.data());
    if (!hwndDlg) return NULLHANDLE;
    WinSubclassWindow(hwndDlg, pfnDlgProc);

    POINTL origin;
    SIZEL size;
    MapItemRect(hwndDlg, frame, &origin, &size);
    if (hwndParent == HWND_DESKTOP) origin = PlaceOnDesktop(hwndOwner, origin, size);
    WinSetWindowPos(hwndDlg, NULLHANDLE, origin.x, origin.y, size.cx, size.cy, SWP_MOVE | SWP_SIZE);
    CreateControls(hwndDlg, dialog, bytes, controls);
    return hwndDlg;
}

// The window that WM_INITDLG names and that takes the focus unless the dialog procedure sets it:
// the template's focus item when it was created, else the first tab stop.
HWND InitialFocus(HWND hwndDlg, const DialogTemplate& dialog, const std::vector<HWND>& controls) {
    size_t item = dialog.iItemFocus;
    if (item >= 1 && item <= controls.size() && controls[item - 1]) return controls[item - 1];
    return WinEnumDlgItem(hwndDlg, NULLHANDLE, EDI_FIRSTTABITEM);
}

// Dispatches messages until the dialog is dismissed or destroyed. WM_QUIT ends the dialog with
// DID_ERROR and is posted again, so that the program's own loop ends as well.
ULONG RunModalLoop(HWND hwndDlg) {
    QMSG qmsg{};
    while (true) {
        auto state = RunningDialogs().find(hwndDlg);
        if (state == RunningDialogs().end() || !FindWindow(hwndDlg)) return DID_ERROR;
        if (state->second.dismissed) return state->second.result;
        if (!WinGetMsg(NULLHANDLE, &qmsg, NULLHANDLE, 0, 0)) {
            if (qmsg.msg == WM_QUIT) WinPostMsg(NULLHANDLE, WM_QUIT, qmsg.mp1, qmsg.mp2);
            return DID_ERROR;
        }
        WinDispatchMsg(NULLHANDLE, &qmsg);
    }
}

}  // namespace

POINTL PlaceOnDesktop(HWND hwndOwner, POINTL wanted, SIZEL size) {
    RECTL area = WorkArea();
    POINTL placed = wanted;
    if (const Window* owner = FindWindow(hwndOwner)) {
        POINTL origin = ScreenOrigin(hwndOwner);
        placed = POINTL{origin.x + (owner->cx - size.cx) / 2, origin.y + (owner->cy - size.cy) / 2};
    } else if (wanted.x < area.xLeft || wanted.y < area.yBottom || wanted.x + size.cx > area.xRight ||
               wanted.y + size.cy > area.yTop) {
        placed = POINTL{(area.xLeft + area.xRight - size.cx) / 2, (area.yBottom + area.yTop - size.cy) / 2};
    }
    FitIntoWorkArea(&placed, &size);
    return placed;
}

ULONG RunDialogBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, const DialogTemplate& dialog,
                   const std::vector<BYTE>& bytes, PVOID pCreateParams) {
    // The window that has the focus gets it back when the dialog is gone.
    HWND hwndFocusBefore = WinQueryFocus(HWND_DESKTOP);
    std::vector<HWND> controls;
    HWND hwndDlg = CreateDialogWindow(hwndParent, hwndOwner, pfnDlgProc, dialog, bytes, &controls);
    if (!hwndDlg) return DID_ERROR;
    RunningDialogs()[hwndDlg] = ModalState{};

    HWND hwndFocus = InitialFocus(hwndDlg, dialog, controls);
    // A procedure that answers TRUE has set the focus itself.
    if (WinSendMsg(hwndDlg, WM_INITDLG, MPFROMHWND(hwndFocus), pCreateParams)) hwndFocus = WinQueryFocus(HWND_DESKTOP);

    // An owner that was disabled already stays so afterwards.
    bool disableOwner = false;
    if (!RunningDialogs()[hwndDlg].dismissed && FindWindow(hwndDlg)) {
        disableOwner = WinIsWindowEnabled(hwndOwner) != FALSE;
        if (disableOwner) WinEnableWindow(hwndOwner, FALSE);
        if (Window* window = FindWindow(hwndDlg)) ShowFrameTitle(*window);
        WinShowWindow(hwndDlg, TRUE);
        // A dialog that can be sized is never made smaller than its template, as it shows.
        const DialogItem& frame = dialog.frame;
        Window* window = FindWindow(hwndDlg);
        if (window && window->widget &&
            ((frame.flStyle & FS_SIZEBORDER) || (frame.flFrameCreateFlags & FCF_SIZEBORDER)))
            window->widget->setMinimumSize(window->widget->size());
        // Showing lets Qt pick a focus widget of its own; the dialog's choice wins.
        if (FindWindow(hwndFocus)) WinSetFocus(HWND_DESKTOP, hwndFocus);
    }
    ULONG result = RunModalLoop(hwndDlg);
    RunningDialogs().erase(hwndDlg);
    if (disableOwner) WinEnableWindow(hwndOwner, TRUE);
    WinDestroyWindow(hwndDlg);
    if (FindWindow(hwndFocusBefore) && WinIsWindowVisible(hwndFocusBefore)) WinSetFocus(HWND_DESKTOP, hwndFocusBefore);
    return result;
}

}  // namespace platform::win

using namespace platform::win;

ULONG WinDlgBox(HWND hwndParent, HWND hwndOwner, PFNWP pfnDlgProc, HMODULE hmod, ULONG idDlg, PVOID pCreateParams) {
    if (!pfnDlgProc) return DID_ERROR;
    std::optional<std::vector<BYTE>> bytes = LoadTemplateBytes(hmod, idDlg);
    if (!bytes) return DID_ERROR;
    std::optional<DialogTemplate> dialog = ParseDialogTemplate(*bytes);
    if (!dialog) return DID_ERROR;
    return RunDialogBox(hwndParent, hwndOwner, pfnDlgProc, *dialog, *bytes, pCreateParams);
}

BOOL WinCreateDlgItems(HWND hwnd, PVOID pTemplate, ULONG cbTemplate) {
    if (!FindWindow(hwnd) || !pTemplate) return FALSE;
    std::span<const BYTE> bytes(static_cast<const BYTE*>(pTemplate), cbTemplate);
    std::optional<DialogTemplate> dialog = ParseDialogTemplate(bytes);
    if (!dialog) return FALSE;
    for (PresParamEntry& entry : dialog->frame.presParams)
        WinSetPresParam(hwnd, entry.id, static_cast<ULONG>(entry.value.size()), entry.value.data());
    std::vector<HWND> controls;
    CreateControls(hwnd, *dialog, bytes, &controls);
    return TRUE;
}

BOOL WinDismissDlg(HWND hwndDlg, ULONG usResult) {
    auto state = RunningDialogs().find(hwndDlg);
    if (state == RunningDialogs().end() || !FindWindow(hwndDlg)) return FALSE;
    state->second.dismissed = true;
    state->second.result = usResult;
    WinShowWindow(hwndDlg, FALSE);
    // The modal loop may be waiting inside WinGetMsg (a dismissal from outside any dispatched
    // message): a message for no window wakes it, and it then sees the dialog is done.
    WinPostMsg(NULLHANDLE, WM_NULL, nullptr, nullptr);
    return TRUE;
}

BOOL WinSetDlgItemText(HWND hwndDlg, ULONG idItem, PCSZ pszText) {
    return WinSetWindowText(WinWindowFromID(hwndDlg, idItem), pszText);
}

ULONG WinQueryDlgItemText(HWND hwndDlg, ULONG idItem, LONG cchBufferMax, PSZ pchBuffer) {
    return static_cast<ULONG>(WinQueryWindowText(WinWindowFromID(hwndDlg, idItem), cchBufferMax, pchBuffer));
}

MRESULT WinSendDlgItemMsg(HWND hwndDlg, ULONG idItem, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return WinSendMsg(WinWindowFromID(hwndDlg, idItem), msg, mp1, mp2);
}
