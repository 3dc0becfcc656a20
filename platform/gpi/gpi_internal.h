// The raster core's own records, shared by its files: bitmaps, device contexts, presentation
// spaces, the canvas a PS draws on, colour resolution and the row operations of the blitter.
#ifndef TARVELO_PLATFORM_GPI_INTERNAL_H
#define TARVELO_PLATFORM_GPI_INTERNAL_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "common/handle_table.h"
#include "gpi/surface.h"
#include "pmgpi.h"

namespace platform::gpi {

// Limits on a bitmap: each side fits the 16-bit fields of a 1.x header, and the pel count stays
// small enough that no size arithmetic can overflow and no allocation grows absurd.
inline constexpr int64_t kMaxSide = 0xFFFF;
inline constexpr int64_t kMaxPels = int64_t{1} << 26;

inline constexpr uint32_t kRgbMask = 0x00FFFFFF;

// Leaves the elements a vector adds uninitialised instead of zeroing them, for pels that are all
// written right after they are allocated.
template <class T>
struct UninitialisedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <class U>
    UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
using PelVector = std::vector<uint32_t, UninitialisedAllocator<uint32_t>>;

// Pels are row 0 at the bottom, as in PM coordinates. A colour bitmap keeps the display format
// 0x00RRGGBB; a monochrome one keeps its raw bits (rows padded to 4 bytes, leftmost pel in the
// high bit) and the two colours of its table.
struct Bitmap {
    LONG cx = 0;
    LONG cy = 0;
    bool mono = false;
    PelVector pels;
    std::vector<uint8_t> bits;
    size_t stride = 0;
    uint32_t monoTable[2] = {0x000000, 0xFFFFFF};
    HPS selectedIn = NULLHANDLE;

    bool Bit(LONG x, LONG y) const { return (bits[y * stride + (x >> 3)] >> (7 - (x & 7))) & 1; }
};

// For each byte of monochrome bits, its eight pels left to right as all ones or all zeros.
struct BitMasks {
    uint32_t pels[256][8];
    constexpr BitMasks() : pels() {
        for (int b = 0; b < 256; ++b)
            for (int k = 0; k < 8; ++k) pels[b][k] = ((b >> (7 - k)) & 1) ? ~0u : 0u;
    }
};
inline constexpr BitMasks kBitMasks;

struct DeviceContext {
    HPS associated = NULLHANDLE;
};

enum class PsKind {
    Memory,   // draws into the bitmap selected through its memory DC
    Desktop,  // compatible with the display, draws nowhere
    Surface,  // draws into a window's backing image
};

struct PresentationSpace {
    PsKind kind = PsKind::Memory;
    HDC dc = NULLHANDLE;
    HBITMAP bitmap = NULLHANDLE;
    Surface* surface = nullptr;
    RECTL clip{};
    bool rgbMode = false;
    LONG colour = CLR_DEFAULT;
    LONG backColour = CLR_DEFAULT;
    POINTL position{0, 0};
};

HandleTable<Bitmap, HandleKind::Bitmap>& Bitmaps();
HandleTable<PresentationSpace, HandleKind::PresentationSpace>& PresentationSpaces();
HandleTable<DeviceContext, HandleKind::DeviceContext>& DeviceContexts();

// Colours (colour.cpp). CLR_DEFAULT means black as a foreground and white as a background.
enum class ColourRole { Foreground, Background };
bool IsValidColour(bool rgbMode, LONG value);
// The 0x00RRGGBB of a value that IsValidColour accepts.
uint32_t ResolveColour(bool rgbMode, LONG value, ColourRole role);
uint32_t ForegroundOf(const PresentationSpace& ps);
uint32_t BackgroundOf(const PresentationSpace& ps);

// Where a PS draws. A colour canvas holds display pels; a monochrome one (a mono bitmap selected
// into a memory PS) works on values 0 and all ones per pel, and takes a colour to 0 when it is
// the PS's background colour, else to all ones.
struct Canvas {
    uint32_t* pels = nullptr;
    Bitmap* mono = nullptr;
    LONG cx = 0;
    RECTL clip{};  // inside the canvas; empty when the PS draws nowhere
    uint32_t background = 0;

    bool Empty() const { return clip.xLeft >= clip.xRight || clip.yBottom >= clip.yTop; }
    uint32_t ValueOf(uint32_t rgb) const {
        if (!mono) return rgb;
        return rgb == background ? 0u : ~0u;
    }
};
Canvas CanvasOf(const PresentationSpace& ps);

// Combines n target values of row y from x0 on with `source` and `pattern` by the 8-bit raster
// operation; the span must lie inside the canvas, though on a colour canvas a span that begins a
// row may go on through whole rows above it. `scratch` is reused between calls.
void CombineRow(const Canvas& canvas, LONG y, LONG x0, size_t n, const uint32_t* source, uint32_t pattern, uint32_t rop,
                std::vector<uint32_t>& scratch);

// Fills the part of [x0, x1) x [y0, y1) that lies inside the canvas's clip: with the colour, or
// by a raster operation that takes no source, over the pattern rgb.
void FillArea(const Canvas& canvas, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t rgb,
              uint32_t rop = ROP_PATCOPY);

// Target corners inclusive, source lower-left inclusive and upper-right exclusive.
struct BlitCorners {
    int64_t tx1, ty1, tx2, ty2;
    int64_t sx1, sy1, sx2, sy2;
};
// Blits `source` onto the canvas, stretching by nearest pel and clipping to both; a mono source's
// 1 bits take `fore` and its 0 bits `back`, and the pattern is `fore`. GPI_OK or GPI_ERROR.
LONG BlitBitmap(const Canvas& canvas, const Bitmap& source, const BlitCorners& corners, uint32_t rop, uint32_t fore,
                uint32_t back);

}  // namespace platform::gpi

#endif
