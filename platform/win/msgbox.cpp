// WinMessageBox: a dialog the dialog manager runs from a template made here, the caption as its
// title, the text above an OK button. The box is fitted to its text when it is initialised.
#include <QApplication>
#include <QFontMetrics>

#include "win/dialog.h"
#include "win/window.h"

namespace platform::win {
namespace {

constexpr USHORT kTextId = 100;
constexpr ULONG kButtonStyles = 0x000F;
// Dialog units: the button, the margins around the text and the widest a line may grow.
constexpr LONG kButtonCx = 40, kButtonCy = 12, kMargin = 6, kLineCx = 240;

DialogTemplate MessageBoxTemplate(PCSZ pszText, PCSZ pszCaption, ULONG idWindow) {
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

    DialogItem button;
    button.predefinedClass = WC_BUTTON;
    button.text = "OK";
    button.flStyle = WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_PUSHBUTTON | BS_DEFAULT;
    button.id = MBID_OK;
    button.cx = kButtonCx;
    button.cy = kButtonCy;

    dialog.controls = {text, button};
    return dialog;
}

POINTL DialogPoint(HWND hwndDlg, LONG x, LONG y) {
    POINTL point{x, y};
    WinMapDlgPoints(hwndDlg, &point, 1, TRUE);
    return point;
}

// The text's lines are at most kLineCx dialog units wide, or as wide as its longest word; the
// box takes the text, the button under it and the margins, and stands over its owner's centre.
void FitToText(HWND hwndDlg) {
    Window* text = FindWindow(WinWindowFromID(hwndDlg, kTextId));
    Window* dialog = FindWindow(hwndDlg);
    if (!text || !dialog) return;
    POINTL margin = DialogPoint(hwndDlg, kMargin, kMargin);
    POINTL button = DialogPoint(hwndDlg, kButtonCx, kButtonCy);
    POINTL line = DialogPoint(hwndDlg, kLineCx, 0);
    LONG screenCx = ScreenWidth(), screenCy = ScreenHeight();

    QFontMetrics metrics(FontOf(*text));
    QRect bounds = metrics.boundingRect(QRect(0, 0, QtFromPels(line.x), QtFromPels(screenCy)),
                                        Qt::AlignHCenter | Qt::TextWordWrap, DisplayText(text->text));
    bounds.setSize(QSize(PelsFromQt(bounds.width()), PelsFromQt(bounds.height())));
    // The window manager has not framed the box yet; its owner's frame tells how much it will take.
    if (const Window* owner = FindWindow(dialog->owner); owner && IsTopLevel(*owner))
        dialog->decoration = owner->decoration;
    const QMargins decoration = dialog->decoration;
    LONG cxText = std::min<LONG>(std::max<LONG>(bounds.width(), button.x), screenCx - 2 * margin.x);
    LONG cyText = std::min<LONG>(bounds.height(), screenCy / 2);
    LONG cx = cxText + 2 * margin.x + decoration.left() + decoration.right();
    LONG cy = cyText + button.y + 3 * margin.y + decoration.top() + decoration.bottom();

    WinSetWindowPos(text->hwnd, NULLHANDLE, decoration.left() + margin.x, decoration.bottom() + button.y + 2 * margin.y,
                    cxText, cyText, SWP_MOVE | SWP_SIZE);
    WinSetWindowPos(WinWindowFromID(hwndDlg, MBID_OK), NULLHANDLE, (cx - button.x) / 2, decoration.bottom() + margin.y,
                    button.x, button.y, SWP_MOVE | SWP_SIZE);

    POINTL at = PlaceOnDesktop(dialog->owner, POINTL{-1, -1}, SIZEL{cx, cy});
    WinSetWindowPos(hwndDlg, NULLHANDLE, at.x, at.y, cx, cy, SWP_MOVE | SWP_SIZE);
}

MRESULT MessageBoxDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_INITDLG: FitToText(hwnd); return MRFROMLONG(FALSE);
        case WM_COMMAND:
            // OK, Enter, Escape and the window's Close all end the box the one way it offers.
            WinDismissDlg(hwnd, MBID_OK);
            return nullptr;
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
    if ((flStyle & kButtonStyles) != MB_OK) return MBID_ERROR;
    if (hwndParent == NULLHANDLE) hwndParent = HWND_DESKTOP;
    ULONG result = RunDialogBox(hwndParent, hwndOwner, MessageBoxDlgProc,
                                MessageBoxTemplate(pszText, pszCaption, idWindow), {}, nullptr);
    return result == MBID_OK ? MBID_OK : MBID_ERROR;
}

BOOL WinAlarm(HWND, ULONG rgfType) {
    if (!qApp || rgfType > WA_ERROR) return FALSE;
    ++AlarmCount();
    QApplication::beep();
    return TRUE;
}
