// System pointers as Qt cursors, and the pointer shown over the whole application.
#include <QGuiApplication>

#include <map>

#include "common/handle_table.h"
#include "win/window.h"

namespace platform::win {
namespace {

struct Pointer {
    Qt::CursorShape shape;
};

HandleTable<Pointer, HandleKind::Pointer>& Pointers() {
    static HandleTable<Pointer, HandleKind::Pointer> table;
    return table;
}

std::map<LONG, HPOINTER>& SystemPointers() {
    // Filled on demand, with one handle for each pointer id that has been asked for.
    static std::map<LONG, HPOINTER> map;
    return map;
}

HPOINTER& CurrentPointer() {
    // Null both before the first WinSetPointer and after the pointer has been hidden.
    static HPOINTER hptr = NULLHANDLE;
    return hptr;
}

// On false, *shape is left unset, so callers must test the result first. Some ids share a shape,
// as SPTR_SIZE and SPTR_MOVE do, yet get handles of their own.
bool ShapeOfSystemPointer(LONG iptr, Qt::CursorShape* shape) {
    switch (iptr) {
        case SPTR_ARROW: *shape = Qt::ArrowCursor; return true;
        case SPTR_TEXT: *shape = Qt::IBeamCursor; return true;
        case SPTR_WAIT: *shape = Qt::WaitCursor; return true;
        case SPTR_SIZE:
        case SPTR_MOVE: *shape = Qt::SizeAllCursor; return true;
        case SPTR_SIZENWSE: *shape = Qt::SizeFDiagCursor; return true;
        case SPTR_SIZENESW: *shape = Qt::SizeBDiagCursor; return true;
        case SPTR_SIZEWE: *shape = Qt::SizeHorCursor; return true;
        case SPTR_SIZENS: *shape = Qt::SizeVerCursor; return true;
        case SPTR_APPICON: *shape = Qt::ArrowCursor; return true;
        case SPTR_ILLEGAL: *shape = Qt::ForbiddenCursor; return true;
        default: return false;
    }
}

}  // namespace
}  // namespace platform::win

using namespace platform::win;

HPOINTER WinQuerySysPointer(HWND hwndDesktop, LONG iptr, BOOL) {
    Qt::CursorShape shape;
    if (hwndDesktop != HWND_DESKTOP || !ShapeOfSystemPointer(iptr, &shape)) return NULLHANDLE;
    // System pointers are shared: every query of one gives the same handle.
    HPOINTER& hptr = SystemPointers()[iptr];
    // On the first query operator[] has just inserted a null handle, which Find does not resolve,
    // so a pointer is created and its handle written back through the reference.
    if (!Pointers().Find(hptr)) hptr = Pointers().Add(std::make_unique<Pointer>(Pointer{shape}));
    return hptr;
}

HPOINTER WinQueryPointer(HWND hwndDesktop) {
    if (hwndDesktop != HWND_DESKTOP) return NULLHANDLE;
    if (Pointers().Find(CurrentPointer())) return CurrentPointer();
    // With no pointer set, or a hidden one, the arrow is the answer.
    return WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE);
}

BOOL WinSetPointer(HWND hwndDesktop, HPOINTER hptrNew) {
    if (hwndDesktop != HWND_DESKTOP || !qApp) return FALSE;
    Qt::CursorShape shape = Qt::BlankCursor;  // NULLHANDLE hides the pointer
    if (hptrNew) {
        Pointer* pointer = Pointers().Find(hptrNew);
        // An unknown handle is turned down before anything changes, so the current pointer and
        // cursor stay as they were.
        if (!pointer) return FALSE;
        shape = pointer->shape;
    }
    CurrentPointer() = hptrNew;
    // The arrow is what widgets show anyway: lifting the override lets their own cursors through.
    if (shape == Qt::ArrowCursor) {
        while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
        return TRUE;
    }
    // Qt keeps override cursors on a stack. Replacing the top one instead of pushing another keeps
    // repeated calls from piling up entries, while the arrow branch above empties the stack
    // completely.
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(QCursor(shape));
    else
        QGuiApplication::setOverrideCursor(QCursor(shape));
    return TRUE;
}
