// Anchor blocks and the window-host seam.
#include "host/window_host.h"

#include "common/handle_table.h"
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
WindowHost* InstalledWindowHost() { return Host(); }

}  // namespace platform

HAB WinInitialize(ULONG) {
    using namespace platform;
    HAB hab = Anchors().Add(std::make_unique<Anchor>());
    if (hab != NULLHANDLE && Anchors().Live() == 1 && Host()) Host()->Initialize();
    return hab;
}

BOOL WinTerminate(HAB hab) {
    using namespace platform;
    if (!Anchors().Remove(hab)) return FALSE;
    if (Anchors().Live() == 0 && Host()) Host()->Terminate();
    return TRUE;
}
