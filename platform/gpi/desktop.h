// The desktop's presentation space, for WinGetPS(HWND_DESKTOP): compatible with the display, so
// that bitmaps created with it are display bitmaps, but it draws nowhere.
#ifndef TARVELO_PLATFORM_GPI_DESKTOP_H
#define TARVELO_PLATFORM_GPI_DESKTOP_H

#include "os2def.h"

namespace platform::gpi {

HPS CreateDesktopPS();
bool IsDesktopPS(HPS hps);

// The display's font resolution in pels per inch, which DevQueryCaps reports for every DC: 96
// until the window system tells the screen's (96 times its device pixels per logical pixel).
void SetDisplayResolution(LONG lPelsPerInch);

}  // namespace platform::gpi

#endif
