// Anchor blocks and the window-host seam.
#include "host/window_host.h"

#if __has_include(<malloc.h>)
#include <malloc.h>
#endif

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

// A program's images come and go in blocks of up to a few MiB, one file after another. Kept in
// the heap once freed, rather than mapped afresh for each or handed back to the system, they are
// reused without a page fault per page (loading a Windows icon with a 256 x 256 image took three
// times as long when the heap handed its blocks back between loads). Blocks under 32 MiB (the
// most glibc allows) come from the heap, which keeps up to 256 MiB that it could hand back.
void KeepFreedBlocksInTheHeap() {
#if defined(M_MMAP_THRESHOLD) && defined(M_TRIM_THRESHOLD)
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}

}  // namespace

void InstallWindowHost(WindowHost* host) { Host() = host; }

}  // namespace platform

HAB WinInitialize(ULONG) {
    using namespace platform;
    HAB hab = Anchors().Add(std::make_unique<Anchor>());
    if (hab == NULLHANDLE || Anchors().Live() != 1) return hab;
    static const bool fHeapSet = (KeepFreedBlocksInTheHeap(), true);
    (void)fHeapSet;
    if (Host()) Host()->Initialize();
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
