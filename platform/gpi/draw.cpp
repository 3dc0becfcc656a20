// Drawing on a presentation space: erase, lines, filled rectangles and bitmaps at a point.
#include <algorithm>
#include <cstdlib>
#include <new>

#include "gpi/gpi_internal.h"
#include "pmwin.h"

namespace platform::gpi {
namespace {

using Wide = __int128;

// floor(num / den) for den > 0.
int64_t FloorDiv(Wide num, int64_t den) {
    Wide q = num / den;
    if (num % den != 0 && num < 0) --q;
    return static_cast<int64_t>(q);
}

void PlotPel(const Canvas& canvas, int64_t x, int64_t y, uint32_t value, std::vector<uint32_t>& scratch) {
    if (x < canvas.clip.xLeft || x >= canvas.clip.xRight || y < canvas.clip.yBottom || y >= canvas.clip.yTop) return;
    CombineRow(canvas, static_cast<LONG>(y), static_cast<LONG>(x), 1, nullptr, value, ROP_PATCOPY, scratch);
}

// A line one pel wide, both ends drawn: one pel per step along the longer axis, the other
// coordinate rounded to the nearest pel. Only the steps inside the clip are walked, so a line
// of any length costs no more than the canvas is wide.
void DrawLine(const Canvas& canvas, POINTL from, POINTL to, uint32_t rgb) {
    if (canvas.Empty()) return;
    const uint32_t value = canvas.ValueOf(rgb);
    std::vector<uint32_t> scratch;
    const int64_t dx = static_cast<int64_t>(to.x) - from.x, dy = static_cast<int64_t>(to.y) - from.y;
    const bool alongX = std::llabs(dx) >= std::llabs(dy);
    // Walk the major axis upwards from a, towards b.
    int64_t a0 = alongX ? from.x : from.y, a1 = alongX ? to.x : to.y;
    int64_t b0 = alongX ? from.y : from.x, b1 = alongX ? to.y : to.x;
    if (a0 > a1) {
        std::swap(a0, a1);
        std::swap(b0, b1);
    }
    const int64_t lo = alongX ? canvas.clip.xLeft : canvas.clip.yBottom;
    const int64_t hi = alongX ? canvas.clip.xRight : canvas.clip.yTop;
    const int64_t da = a1 - a0, db = b1 - b0;
    for (int64_t a = std::max(a0, lo); a <= std::min(a1, hi - 1); ++a) {
        const int64_t b = da == 0 ? b0 : b0 + FloorDiv(static_cast<Wide>(2) * (a - a0) * db + da, 2 * da);
        if (alongX)
            PlotPel(canvas, a, b, value, scratch);
        else
            PlotPel(canvas, b, a, value, scratch);
    }
}

}  // namespace
}  // namespace platform::gpi

using namespace platform::gpi;

// Fills what the PS draws on (the selected bitmap, or the window's clip area) with the reset
// colour, CLR_BACKGROUND of the default table: white.
BOOL GpiErase(HPS hps) try {
    const PresentationSpace* ps = PresentationSpaces().Find(hps);
    if (!ps) return FALSE;
    const Canvas canvas = CanvasOf(*ps);
    FillArea(canvas, canvas.clip.xLeft, canvas.clip.yBottom, canvas.clip.xRight, canvas.clip.yTop,
             ResolveColour(false, CLR_BACKGROUND, ColourRole::Background));
    return TRUE;
} catch (const std::bad_alloc&) {
    return FALSE;
}

BOOL GpiMove(HPS hps, PPOINTL pptlPoint) {
    PresentationSpace* ps = PresentationSpaces().Find(hps);
    if (!ps || !pptlPoint) return FALSE;
    ps->position = *pptlPoint;
    return TRUE;
}

LONG GpiLine(HPS hps, PPOINTL pptlEndPoint) { return GpiPolyLine(hps, 1, pptlEndPoint); }

// Lines in the current colour from the current position through each point in turn; the last
// point becomes the current position.
LONG GpiPolyLine(HPS hps, LONG lCount, PPOINTL aptlPoints) try {
    PresentationSpace* ps = PresentationSpaces().Find(hps);
    if (!ps || lCount <= 0 || !aptlPoints) return GPI_ERROR;
    const Canvas canvas = CanvasOf(*ps);
    const uint32_t rgb = ForegroundOf(*ps);
    for (LONG i = 0; i < lCount; ++i) {
        DrawLine(canvas, ps->position, aptlPoints[i], rgb);
        ps->position = aptlPoints[i];
    }
    return GPI_OK;
} catch (const std::bad_alloc&) {
    return GPI_ERROR;
}

// Left and bottom edges inclusive, right and top exclusive; the colour in the PS's colour mode.
BOOL WinFillRect(HPS hps, PRECTL prcl, LONG lColor) try {
    const PresentationSpace* ps = PresentationSpaces().Find(hps);
    if (!ps || !prcl || !IsValidColour(ps->rgbMode, lColor)) return FALSE;
    FillArea(CanvasOf(*ps), prcl->xLeft, prcl->yBottom, prcl->xRight, prcl->yTop,
             ResolveColour(ps->rgbMode, lColor, ColourRole::Foreground));
    return TRUE;
} catch (const std::bad_alloc&) {
    return FALSE;
}

// DBM_NORMAL only: the whole bitmap, or the part pwrcSrc names (right and top exclusive), with its
// lower-left corner at pptlDst, not stretched. A monochrome bitmap's 1 bits take clrFore and its
// 0 bits clrBack, both in the PS's colour mode.
BOOL WinDrawBitmap(HPS hpsDst, HBITMAP hbm, PRECTL pwrcSrc, PPOINTL pptlDst, LONG clrFore, LONG clrBack, ULONG fl) try {
    const PresentationSpace* ps = PresentationSpaces().Find(hpsDst);
    const Bitmap* bitmap = Bitmaps().Find(hbm);
    if (!ps || !bitmap || !pptlDst || fl != DBM_NORMAL || ps->bitmap == hbm || !IsValidColour(ps->rgbMode, clrFore) ||
        !IsValidColour(ps->rgbMode, clrBack))
        return FALSE;
    const RECTL source = pwrcSrc ? *pwrcSrc : RECTL{0, 0, bitmap->cx, bitmap->cy};
    const int64_t x = pptlDst->x, y = pptlDst->y;
    const BlitCorners corners{x,
                              y,
                              x + (static_cast<int64_t>(source.xRight) - source.xLeft) - 1,
                              y + (static_cast<int64_t>(source.yTop) - source.yBottom) - 1,
                              source.xLeft,
                              source.yBottom,
                              source.xRight,
                              source.yTop};
    return BlitBitmap(CanvasOf(*ps), *bitmap, corners, ROP_SRCCOPY,
                      ResolveColour(ps->rgbMode, clrFore, ColourRole::Foreground),
                      ResolveColour(ps->rgbMode, clrBack, ColourRole::Background)) == GPI_OK;
} catch (const std::bad_alloc&) {
    return FALSE;
}

BOOL WinPtInRect(HAB, PRECTL prcl, PPOINTL pptl) {
    if (!prcl || !pptl) return FALSE;
    return pptl->x >= prcl->xLeft && pptl->x < prcl->xRight && pptl->y >= prcl->yBottom && pptl->y < prcl->yTop;
}
