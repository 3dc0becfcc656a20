// The clipboard: what the program puts on it between WinOpenClipbrd and WinCloseClipbrd goes to
// the host's clipboard when it is closed, where other programs paste it.
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include "win/window.h"

namespace platform::win {
namespace {

struct ClipboardState {
    bool open = false;
    bool emptied = false;
    QImage picture;
};

ClipboardState& Clipboard() {
    static ClipboardState state;
    return state;
}

// A copy of the picture's pels, which stay the caller's.
QImage ImageOfPicture(const PICTURE& picture) {
    if (picture.cx > 0x7FFFFFFF / 4) return QImage();
    return QImage(picture.pbRgba, picture.cx, picture.cy, 4 * picture.cx, QImage::Format_RGBA8888).copy();
}

}  // namespace
}  // namespace platform::win

using namespace platform::win;

BOOL WinOpenClipbrd(HAB) {
    ClipboardState& state = Clipboard();
    if (state.open || !qApp) return FALSE;
    state = ClipboardState{};
    state.open = true;
    return TRUE;
}

BOOL WinEmptyClipbrd(HAB) {
    ClipboardState& state = Clipboard();
    if (!state.open) return FALSE;
    state.emptied = true;
    state.picture = QImage();
    return TRUE;
}

BOOL WinSetClipbrdData(HAB, PVOID pData, ULONG fmt, ULONG) {
    ClipboardState& state = Clipboard();
    const auto* picture = static_cast<const PICTURE*>(pData);
    if (!state.open || fmt != CF_PICTURE || !picture || !picture->pbRgba || picture->cx <= 0 || picture->cy <= 0)
        return FALSE;
    state.picture = ImageOfPicture(*picture);
    return state.picture.isNull() ? FALSE : TRUE;
}

BOOL WinCloseClipbrd(HAB) {
    ClipboardState& state = Clipboard();
    if (!state.open) return FALSE;
    state.open = false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!state.picture.isNull())
        clipboard->setImage(state.picture);
    else if (state.emptied)
        clipboard->clear();
    state.picture = QImage();
    return TRUE;
}
