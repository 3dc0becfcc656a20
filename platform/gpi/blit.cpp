// Raster operations: the 8-bit codes over pattern, source and destination applied bitwise to
// whole rows, nearest-pel stretching, and clipping to both bitmaps.
#include <algorithm>
#include <cstring>
#include <new>

#include "gpi/gpi_internal.h"

namespace platform::gpi {
namespace {

// Rows of a source never overlap the target row: a PS cannot blit from its own bitmap.
using RowOperation = void (*)(uint32_t* __restrict d, const uint32_t* __restrict s, size_t n, uint32_t p, uint32_t rop);

void CopyRow(uint32_t* __restrict d, const uint32_t* __restrict s, size_t n, uint32_t, uint32_t) {
    std::memcpy(d, s, n * sizeof *d);
}
void AndRow(uint32_t* __restrict d, const uint32_t* __restrict s, size_t n, uint32_t, uint32_t) {
    for (size_t i = 0; i < n; ++i) d[i] &= s[i];
}
void OrRow(uint32_t* __restrict d, const uint32_t* __restrict s, size_t n, uint32_t, uint32_t) {
    for (size_t i = 0; i < n; ++i) d[i] |= s[i];
}
void XorRow(uint32_t* __restrict d, const uint32_t* __restrict s, size_t n, uint32_t, uint32_t) {
    for (size_t i = 0; i < n; ++i) d[i] ^= s[i];
}
void PatternRow(uint32_t* d, const uint32_t*, size_t n, uint32_t p, uint32_t) { std::fill(d, d + n, p); }

// Any code: result bit = bit (P << 2 | S << 1 | D) of the code, as a branch-free select.
void AnyRopRow(uint32_t* __restrict d, const uint32_t* __restrict s, size_t n, uint32_t p, uint32_t rop) {
    uint32_t m[8];
    for (int i = 0; i < 8; ++i) m[i] = ((rop >> i) & 1) ? ~0u : 0u;
    for (size_t i = 0; i < n; ++i) {
        const uint32_t S = s[i], D = d[i];
        const uint32_t off = (~S & ((~D & m[0]) | (D & m[1]))) | (S & ((~D & m[2]) | (D & m[3])));
        const uint32_t on = (~S & ((~D & m[4]) | (D & m[5]))) | (S & ((~D & m[6]) | (D & m[7])));
        d[i] = ((~p & off) | (p & on)) & kRgbMask;
    }
}

RowOperation OperationFor(uint32_t rop) {
    switch (rop) {
        case ROP_SRCCOPY: return CopyRow;
        case ROP_SRCAND: return AndRow;
        case ROP_SRCPAINT: return OrRow;
        case ROP_SRCINVERT: return XorRow;
        case ROP_PATCOPY: return PatternRow;
        default: return AnyRopRow;
    }
}

// Wide enough for (2 * offset + 1) * size with 33-bit offsets and sizes.
using Wide = __int128;

// The source coordinate of each target coordinate that lies inside the target's clip [lo, hi)
// and whose source lies inside [0, sourceSize). The target t1 .. t1 + tw - 1 takes the source
// s1 .. s1 + sw - 1, by nearest pel when the sizes differ; the mapping never decreases, so the
// kept coordinates are one run of `count` from `first`. Unstretched, the run takes the sources
// from sourceFirst on, one by one, and `source` stays empty; stretched, `source` lists them.
struct AxisMap {
    int64_t first = 0;
    size_t count = 0;
    LONG sourceFirst = 0;
    std::vector<LONG> source;

    LONG SourceOf(size_t i) const { return source.empty() ? sourceFirst + static_cast<LONG>(i) : source[i]; }
};

AxisMap MapAxis(int64_t t1, int64_t tw, int64_t s1, int64_t sw, LONG lo, LONG hi, LONG sourceSize) {
    AxisMap map;
    const int64_t begin = std::max<int64_t>(t1, lo), end = std::min<int64_t>(t1 + tw, hi);
    if (tw == sw) {
        const int64_t first = std::max(begin, t1 - s1), last = std::min(end, t1 - s1 + sourceSize);
        if (first < last) {
            map.first = first;
            map.count = static_cast<size_t>(last - first);
            map.sourceFirst = static_cast<LONG>(s1 + (first - t1));
        }
        return map;
    }
    for (int64_t t = begin; t < end; ++t) {
        const int64_t s = s1 + static_cast<int64_t>(static_cast<Wide>(2 * (t - t1) + 1) * sw / (2 * tw));
        if (s < 0 || s >= sourceSize) {
            if (map.source.empty()) continue;
            break;
        }
        if (map.source.empty()) map.first = t;
        map.source.push_back(static_cast<LONG>(s));
    }
    map.count = map.source.size();
    if (map.count) map.sourceFirst = map.source[0];
    return map;
}

// An unstretched monochrome row: the pels sx0 .. sx0 + n - 1 of row sy, each the value of its bit,
// branch-free and, from a byte boundary on, eight pels per source byte through a table.
void ExpandMonoRow(const Bitmap& source, LONG sy, LONG sx0, size_t n, const uint32_t values[2],
                   uint32_t* __restrict out) {
    const uint8_t* row = source.bits.data() + static_cast<size_t>(sy) * source.stride;
    const uint32_t zero = values[0], diff = values[0] ^ values[1];
    size_t j = 0;
    if ((sx0 & 7) == 0) {
        const uint8_t* bytes = row + (sx0 >> 3);
        for (; j + 8 <= n; j += 8) {
            const uint32_t* masks = kBitMasks.pels[bytes[j >> 3]];
            for (int k = 0; k < 8; ++k) out[j + k] = zero ^ (diff & masks[k]);
        }
    }
    for (; j < n; ++j) {
        const size_t x = static_cast<size_t>(sx0) + j;
        out[j] = zero ^ (diff & (0u - ((row[x >> 3] >> (7 - (x & 7))) & 1u)));
    }
}

}  // namespace

void CombineRow(const Canvas& canvas, LONG y, LONG x0, size_t n, const uint32_t* source, uint32_t pattern, uint32_t rop,
                std::vector<uint32_t>& scratch) {
    const RowOperation operation = OperationFor(rop);
    if (!canvas.mono) {
        operation(canvas.pels + static_cast<size_t>(y) * canvas.cx + x0, source, n, pattern, rop);
        return;
    }
    Bitmap& bitmap = *canvas.mono;
    scratch.resize(n);
    for (size_t i = 0; i < n; ++i) scratch[i] = bitmap.Bit(x0 + static_cast<LONG>(i), y) ? ~0u : 0u;
    operation(scratch.data(), source, n, pattern, rop);
    uint8_t* row = bitmap.bits.data() + static_cast<size_t>(y) * bitmap.stride;
    for (size_t i = 0; i < n; ++i) {
        const LONG x = x0 + static_cast<LONG>(i);
        const uint8_t bit = static_cast<uint8_t>(0x80 >> (x & 7));
        if (scratch[i] & 1)
            row[x >> 3] |= bit;
        else
            row[x >> 3] &= static_cast<uint8_t>(~bit);
    }
}

void FillArea(const Canvas& canvas, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint32_t rgb, uint32_t rop) {
    const LONG left = static_cast<LONG>(std::max<int64_t>(x0, canvas.clip.xLeft));
    const LONG right = static_cast<LONG>(std::min<int64_t>(x1, canvas.clip.xRight));
    const LONG bottom = static_cast<LONG>(std::max<int64_t>(y0, canvas.clip.yBottom));
    const LONG top = static_cast<LONG>(std::min<int64_t>(y1, canvas.clip.yTop));
    if (left >= right || bottom >= top) return;
    std::vector<uint32_t> scratch;
    const size_t n = static_cast<size_t>(right - left);
    const uint32_t value = canvas.ValueOf(rgb);
    // Whole rows of a colour canvas are filled as one run.
    if (rop == ROP_PATCOPY && !canvas.mono && n == static_cast<size_t>(canvas.cx)) {
        CombineRow(canvas, bottom, left, n * static_cast<size_t>(top - bottom), nullptr, value, ROP_PATCOPY, scratch);
        return;
    }
    // Operations other than a copy read a source row: one of zeros, which they do not look at.
    const std::vector<uint32_t> zeros(rop == ROP_PATCOPY ? 0 : n, 0);
    for (LONG y = bottom; y < top; ++y) CombineRow(canvas, y, left, n, zeros.data(), value, rop, scratch);
}

LONG BlitBitmap(const Canvas& canvas, const Bitmap& source, const BlitCorners& c, uint32_t rop, uint32_t fore,
                uint32_t back) {
    const int64_t tw = c.tx2 - c.tx1 + 1, th = c.ty2 - c.ty1 + 1;
    const int64_t sw = c.sx2 - c.sx1, sh = c.sy2 - c.sy1;
    if (tw <= 0 || th <= 0 || sw <= 0 || sh <= 0 || rop > 0xFF) return GPI_ERROR;
    if (canvas.Empty()) return GPI_OK;
    const AxisMap columns = MapAxis(c.tx1, tw, c.sx1, sw, canvas.clip.xLeft, canvas.clip.xRight, source.cx);
    const AxisMap rows = MapAxis(c.ty1, th, c.sy1, sh, canvas.clip.yBottom, canvas.clip.yTop, source.cy);
    if (columns.count == 0 || rows.count == 0) return GPI_OK;

    const size_t n = columns.count;
    const LONG x0 = static_cast<LONG>(columns.first);
    const LONG ty0 = static_cast<LONG>(rows.first);
    const bool direct = !source.mono && !canvas.mono && tw == sw;
    std::vector<uint32_t> scratch;
    // Whole rows of two bitmaps as wide as each other, unstretched, are one run of pels in each.
    if (direct && th == sh && n == static_cast<size_t>(source.cx) && n == static_cast<size_t>(canvas.cx)) {
        CombineRow(canvas, ty0, x0, n * rows.count, source.pels.data() + static_cast<size_t>(rows.sourceFirst) * n,
                   canvas.ValueOf(fore), rop, scratch);
        return GPI_OK;
    }
    // A monochrome source's bits stay bits in a monochrome target.
    const uint32_t monoValues[2] = {canvas.mono ? 0u : back, canvas.mono ? ~0u : fore};
    std::vector<uint32_t> values(direct ? 0 : n);
    for (size_t i = 0; i < rows.count; ++i) {
        const LONG sy = rows.SourceOf(i);
        const uint32_t* sourceRow = source.mono ? nullptr : source.pels.data() + static_cast<size_t>(sy) * source.cx;
        const uint32_t* rowValues;
        if (direct) {
            rowValues = sourceRow + columns.sourceFirst;
        } else if (source.mono && tw == sw) {
            ExpandMonoRow(source, sy, columns.sourceFirst, n, monoValues, values.data());
            rowValues = values.data();
        } else {
            for (size_t j = 0; j < n; ++j) {
                const LONG sx = columns.SourceOf(j);
                values[j] = source.mono ? monoValues[source.Bit(sx, sy)] : canvas.ValueOf(sourceRow[sx]);
            }
            rowValues = values.data();
        }
        CombineRow(canvas, ty0 + static_cast<LONG>(i), x0, n, rowValues, canvas.ValueOf(fore), rop, scratch);
    }
    return GPI_OK;
}

}  // namespace platform::gpi

using namespace platform::gpi;

// Only raster operations that take no source (the pattern, the target): hpsSource must be
// NULLHANDLE and the two points are the target's lower-left and upper-right corners, inclusive.
// The pattern is solid in the PS's foreground colour.
LONG GpiBitBlt(HPS hpsTarget, HPS hpsSource, LONG lCount, PPOINTL aptlPoints, LONG lRop, ULONG flOptions) try {
    const PresentationSpace* ps = PresentationSpaces().Find(hpsTarget);
    const bool usesSource = lRop >= 0 && lRop <= 0xFF && ((lRop >> 2) & 0x33) != (lRop & 0x33);
    if (!ps || hpsSource != NULLHANDLE || lCount < 2 || !aptlPoints || lRop < 0 || lRop > 0xFF || usesSource ||
        flOptions > BBO_IGNORE)
        return GPI_ERROR;
    const POINTL* p = aptlPoints;
    FillArea(CanvasOf(*ps), std::min(p[0].x, p[1].x), std::min(p[0].y, p[1].y),
             static_cast<int64_t>(std::max(p[0].x, p[1].x)) + 1, static_cast<int64_t>(std::max(p[0].y, p[1].y)) + 1,
             ForegroundOf(*ps), static_cast<uint32_t>(lRop));
    return GPI_OK;
} catch (const std::bad_alloc&) {
    return GPI_ERROR;
}

// Four points: target lower-left and upper-right (inclusive), source lower-left and upper-right
// (exclusive). The pattern is solid in the PS's foreground colour. A source selected into the
// target PS itself is refused.
LONG GpiWCBitBlt(HPS hpsTarget, HBITMAP hbmSource, LONG lCount, PPOINTL aptlPoints, LONG lRop, ULONG flOptions) try {
    const PresentationSpace* ps = PresentationSpaces().Find(hpsTarget);
    const Bitmap* source = Bitmaps().Find(hbmSource);
    if (!ps || !source || lCount != 4 || !aptlPoints || lRop < 0 || lRop > 0xFF || flOptions > BBO_IGNORE ||
        ps->bitmap == hbmSource)
        return GPI_ERROR;
    const POINTL* p = aptlPoints;
    const BlitCorners corners{p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y};
    return BlitBitmap(CanvasOf(*ps), *source, corners, static_cast<uint32_t>(lRop), ForegroundOf(*ps),
                      BackgroundOf(*ps));
} catch (const std::bad_alloc&) {
    return GPI_ERROR;
}
