// Anchor blocks and the window-host seam.
#include "host/window_host.h"

#include "common/handle_table.h"
#include "gpi/desktop.h"
#include "pmwin.h"

namespace platform {
namespace {

struct Anchor {};

HandleTable<Anchor, HandleKind::Anchor>& Anchors() {
    static HandleTable<Anchor, HandleKind::Anchor> table;
    return table;
}

WindowHost*& Host() {
    static WindowHost* host = nullptr;
    return host;
}

}  // namespace

void InstallWindowHost(WindowHost* host) { Host() = host; }

}  // namespace platform

HAB WinInitialize(ULONG) {
    using namespace platform;
    HAB hab = Anchors().Add(std::make_unique<Anchor>());
    if (hab != NULLHANDLE && Anchors().Live() == 1 && Host()) Host()->Initialize();
    return hab;
}

// Every window belongs to the one anchor block that runs the window system; the first that is
// live stands for it.
HAB WinQueryAnchorBlock(HWND) {
    using namespace platform;
    HAB habFirst = NULLHANDLE;
    Anchors().ForEach([&](uint32_t hab, const Anchor*) {
        if (habFirst == NULLHANDLE) habFirst = hab;
    });
    return habFirst;
}

BOOL WinTerminate(HAB hab) {
    using namespace platform;
    if (!Anchors().Remove(hab)) return FALSE;
    if (Anchors().Live() == 0 && Host()) Host()->Terminate();
    return TRUE;
}

// The desktop's PS draws nowhere but makes display bitmaps; every other window's PS comes from
// the window system.
HPS WinGetPS(HWND hwnd) {
    using namespace platform;
    if (hwnd == HWND_DESKTOP) return gpi::CreateDesktopPS();
    return Host() ? Host()->GetWindowPS(hwnd) : NULLHANDLE;
}

BOOL WinReleasePS(HPS hps) {
    using namespace platform;
    if (Host() && Host()->ReleaseWindowPS(hps)) return TRUE;
    return gpi::IsDesktopPS(hps) && GpiDestroyPS(hps);
}
