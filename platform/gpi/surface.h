// Internal interface of the raster core for the window system: a window's backing image and the
// presentation spaces that draw into it (WinBeginPaint, WinGetPS). No Qt here.
#ifndef TARVELO_PLATFORM_GPI_SURFACE_H
#define TARVELO_PLATFORM_GPI_SURFACE_H

#include <cstdint>
#include <vector>

#include "os2def.h"

namespace platform::gpi {

// Pels in the display format 0x00RRGGBB, row 0 at the bottom as in PM coordinates:
// the pel (x, y) is pels[y * cx + x].
struct Surface {
    LONG cx = 0;
    LONG cy = 0;
    std::vector<uint32_t> pels;

    void Resize(LONG newCx, LONG newCy, uint32_t fill);
};

// A presentation space that draws into `surface`, clipped to `clip` (inclusive left/bottom,
// exclusive right/top, in the surface's coordinates) and to the surface itself. Defaults as for
// any window PS: foreground black, background white, index mode. The surface must outlive the PS;
// destroy the PS with GpiDestroyPS.
HPS CreateSurfacePS(Surface* surface, const RECTL& clip);

// True when hps is a live PS made by CreateSurfacePS on `surface`.
bool IsSurfacePS(HPS hps, const Surface* surface);

}  // namespace platform::gpi

#endif
