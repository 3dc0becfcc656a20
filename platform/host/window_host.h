// The one seam between the Qt-free core and the window system. The core provides WinInitialize,
// WinTerminate, WinGetPS and WinReleasePS for the desktop on its own (the loader and the export
// tool need no windows); when the window system is linked in, it installs a WindowHost before
// main runs, and the core hands it everything that concerns real windows.
#ifndef TARVELO_PLATFORM_WINDOW_HOST_H
#define TARVELO_PLATFORM_WINDOW_HOST_H

#include "os2def.h"

namespace platform {

class WindowHost {
public:
    virtual ~WindowHost() = default;
    // Called by the first WinInitialize of the process, after the anchor block exists.
    virtual void Initialize() = 0;
    // Called by the WinTerminate that ends the last anchor block.
    virtual void Terminate() = 0;
    // WinGetPS for a window other than HWND_DESKTOP: a PS on the window's backing image.
    virtual HPS GetWindowPS(HWND hwnd) = 0;
    // WinReleasePS for a PS that GetWindowPS handed out: TRUE when it was one and is released.
    virtual BOOL ReleaseWindowPS(HPS hps) = 0;
};

void InstallWindowHost(WindowHost* host);

}  // namespace platform

#endif
