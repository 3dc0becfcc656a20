// WinMessageBox: a dialog the dialog manager runs from a template made here, the caption as its
// title, the text above a row of buttons (OK, or Yes and No). The box is fitted to its text when
// it is initialised.
#include <QApplication>
#include <QFontMetrics>
#include <algorithm>
#include <utility>
#include <vector>

#include "win/dialog.h"
#include "win/window.h"

namespace platform::win {
namespace {

constexpr USHORT kTextId = 100;
constexpr ULONG kButtonStyles = 0x000F;
constexpr ULONG kDefaultButtonStyles = 0x0F00;
// Dialog units: a button, the margins around the text and between buttons, and the widest a line
// may grow.
constexpr LONG kButtonCx = 40, kButtonCy = 12, kMargin = 6, kLineCx = 240;

// The buttons of a style, left to right: their texts and ids.
std::vector<std::pair<const char*, USHORT>> ButtonsOfStyle(ULONG flStyle) {
    if ((flStyle & kButtonStyles) == MB_YESNO) return {{"~Yes", MBID_YES}, {"~No", MBID_NO}};
    return {{"OK", MBID_OK}};
}

DialogTemplate MessageBoxTemplate(PCSZ pszText, PCSZ pszCaption, ULONG idWindow, ULONG flStyle) {
    DialogTemplate dialog;
    dialog.frame.predefinedClass = WC_FRAME;
    dialog.frame.text = pszCaption ? pszCaption : "";
    dialog.frame.flStyle = WS_CLIPSIBLINGS | WS_SAVEBITS | FS_DLGBORDER | FS_NOBYTEALIGN;
    dialog.frame.flFrameCreateFlags = FCF_TITLEBAR | FCF_SYSMENU;
    dialog.frame.id = static_cast<USHORT>(idWindow);
    // Sizes and places itself at WM_INITDLG.
    dialog.frame.cx = kButtonCx + 2 * kMargin;
    dialog.frame.cy = kButtonCy + 2 * kMargin;

    DialogItem text;
    text.predefinedClass = WC_STATIC;
    text.text = pszText ? pszText : "";
    text.flStyle = WS_VISIBLE | SS_TEXT | DT_CENTER | DT_VCENTER | DT_WORDBREAK;
    text.id = kTextId;
    text.presParams.push_back(PresParamEntry{PP_FOREGROUNDCOLORINDEX, {0xFF, 0xFF, 0xFF, 0xFF}});  // CLR_BLACK
    dialog.controls = {text};

    const auto buttons = ButtonsOfStyle(flStyle);
    const size_t iDefault = (flStyle & kDefaultButtonStyles) == MB_DEFBUTTON2 && buttons.size() > 1 ? 1 : 0;
    for (size_t i = 0; i < buttons.size(); i++) {
        DialogItem button;
        button.predefinedClass = WC_BUTTON;
        button.text = buttons[i].first;
        button.flStyle =
            WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | (i == 0 ? WS_GROUP : 0) | (i == iDefault ? BS_DEFAULT : 0);
        button.id = buttons[i].second;
        button.cx = kButtonCx;
        button.cy = kButtonCy;
        dialog.controls.push_back(button);
    }
    // The default button has the focus, so that Enter presses it; items count from 1, the text first.
    dialog.iItemFocus = static_cast<USHORT>(iDefault + 2);
    return dialog;
}

POINTL DialogPoint(HWND hwndDlg, LONG x, LONG y) {
    POINTL point{x, y};
    WinMapDlgPoints(hwndDlg, &point, 1, TRUE);
    return point;
}

// The buttons of the box, left to right.
std::vector<HWND> Buttons(HWND hwndDlg) {
    std::vector<HWND> buttons;
    for (USHORT id : {MBID_OK, MBID_YES, MBID_NO})
        if (HWND hwnd = WinWindowFromID(hwndDlg, id)) buttons.push_back(hwnd);
    return buttons;
}

// The text's lines are at most kLineCx dialog units wide, or as wide as its longest word; the
// box takes the text, the row of buttons under it and the margins, and stands over its owner's
// centre.
void FitToText(HWND hwndDlg) {
    Window* text = FindWindow(WinWindowFromID(hwndDlg, kTextId));
    Window* dialog = FindWindow(hwndDlg);
    if (!text || !dialog) return;
    POINTL margin = DialogPoint(hwndDlg, kMargin, kMargin);
    POINTL button = DialogPoint(hwndDlg, kButtonCx, kButtonCy);
    POINTL line = DialogPoint(hwndDlg, kLineCx, 0);
    LONG screenCx = ScreenWidth(), screenCy = ScreenHeight();
    const std::vector<HWND> buttons = Buttons(hwndDlg);
    const LONG cButtons = static_cast<LONG>(buttons.size());
    const LONG cxButtons = cButtons * button.x + std::max<LONG>(cButtons - 1, 0) * margin.x;

    QFontMetrics metrics(FontOf(*text));
    QRect bounds = metrics.boundingRect(QRect(0, 0, QtFromPels(line.x), QtFromPels(screenCy)),
                                        Qt::AlignHCenter | Qt::TextWordWrap, DisplayText(text->text));
    bounds.setSize(QSize(PelsFromQt(bounds.width()), PelsFromQt(bounds.height())));
    // The window manager has not framed the box yet; its owner's frame tells how much it will take.
    if (const Window* owner = FindWindow(dialog->owner); owner && IsTopLevel(*owner))
        dialog->decoration = owner->decoration;
    const QMargins decoration = dialog->decoration;
    LONG cxText = std::min<LONG>(std::max<LONG>(bounds.width(), cxButtons), screenCx - 2 * margin.x);
    LONG cyText = std::min<LONG>(bounds.height(), screenCy / 2);
    LONG cx = cxText + 2 * margin.x + decoration.left() + decoration.right();
    LONG cy = cyText + button.y + 3 * margin.y + decoration.top() + decoration.bottom();

    WinSetWindowPos(text->hwnd, NULLHANDLE, decoration.left() + margin.x, decoration.bottom() + button.y + 2 * margin.y,
                    cxText, cyText, SWP_MOVE | SWP_SIZE);
    for (LONG i = 0; i < cButtons; i++)
        WinSetWindowPos(buttons[static_cast<size_t>(i)], NULLHANDLE, (cx - cxButtons) / 2 + i * (button.x + margin.x),
                        decoration.bottom() + margin.y, button.x, button.y, SWP_MOVE | SWP_SIZE);

    POINTL at = PlaceOnDesktop(dialog->owner, POINTL{-1, -1}, SIZEL{cx, cy});
    WinSetWindowPos(hwndDlg, NULLHANDLE, at.x, at.y, cx, cy, SWP_MOVE | SWP_SIZE);
}

MRESULT MessageBoxDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_INITDLG: FitToText(hwnd); return MRFROMLONG(FALSE);
        case WM_COMMAND: {
            // A button answers for itself; Escape and the window's Close answer what does nothing:
            // No to a question, else OK.
            const USHORT id = SHORT1FROMMP(mp1);
            const bool fButton = id == MBID_OK || id == MBID_YES || id == MBID_NO;
            WinDismissDlg(hwnd, fButton ? id : WinWindowFromID(hwnd, MBID_NO) ? MBID_NO : MBID_OK);
            return nullptr;
        }
    }
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

}  // namespace

size_t& AlarmCount() {
    static size_t count = 0;
    return count;
}

}  // namespace platform::win

using namespace platform::win;

ULONG WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow, ULONG flStyle) {
    if ((flStyle & kButtonStyles) != MB_OK && (flStyle & kButtonStyles) != MB_YESNO) return MBID_ERROR;
    if (hwndParent == NULLHANDLE) hwndParent = HWND_DESKTOP;
    ULONG result = RunDialogBox(hwndParent, hwndOwner, MessageBoxDlgProc,
                                MessageBoxTemplate(pszText, pszCaption, idWindow, flStyle), {}, nullptr);
    return result == MBID_OK || result == MBID_YES || result == MBID_NO ? result : MBID_ERROR;
}

BOOL WinAlarm(HWND, ULONG rgfType) {
    if (!qApp || rgfType > WA_ERROR) return FALSE;
    ++AlarmCount();
    QApplication::beep();
    return TRUE;
}
