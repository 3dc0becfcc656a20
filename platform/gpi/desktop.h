// The desktop's presentation space, for WinGetPS(HWND_DESKTOP): compatible with the display, so
// that bitmaps created with it are display bitmaps, but it draws nowhere.
#ifndef TARVELO_PLATFORM_GPI_DESKTOP_H
#define TARVELO_PLATFORM_GPI_DESKTOP_H

#include "os2def.h"

namespace platform::gpi {

HPS CreateDesktopPS();
bool IsDesktopPS(HPS hps);

}  // namespace platform::gpi

#endif
