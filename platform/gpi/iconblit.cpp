// An icon composed in one pass over its rows: the backdrop, the AND, OR and XOR blits of its mask
// halves and colour bitmap, each target pel written once instead of four times; or the backdrop
// and the icon's own pels blended over it by their alpha.
#include <bit>
#include <cstring>
#include <new>
#include <vector>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "gpi/gpi_internal.h"

namespace platform::gpi {
namespace {

// One row: d = ((backdrop AND andBits) OR colour) XOR xorBits, where a mask bit stands for
// values[1] when set and values[0] when clear. The loop is compiled for wider vectors too, taken
// where the processor has them.
__attribute__((target_clones("avx2", "default"))) void ComposeRow(
    uint32_t* __restrict d, const uint32_t* __restrict backdrop, const uint8_t* __restrict andBits,
    const uint8_t* __restrict xorBits, const uint32_t* __restrict colour, size_t n, const uint32_t values[2]) {
    const uint32_t zero = values[0], diff = values[0] ^ values[1];
    size_t x = 0;
    for (; x + 8 <= n; x += 8) {
        const uint32_t* andMasks = kBitMasks.pels[andBits[x >> 3]];
        const uint32_t* xorMasks = kBitMasks.pels[xorBits[x >> 3]];
        for (size_t k = 0; k < 8; ++k)
            d[x + k] =
                ((backdrop[x + k] & (zero ^ (diff & andMasks[k]))) | colour[x + k]) ^ zero ^ (diff & xorMasks[k]);
    }
    for (; x < n; ++x) {
        const uint32_t bit = 0x80u >> (x & 7);
        const uint32_t andValue = zero ^ (diff & (0u - ((andBits[x >> 3] & bit) != 0)));
        const uint32_t xorValue = zero ^ (diff & (0u - ((xorBits[x >> 3] & bit) != 0)));
        d[x] = ((backdrop[x] & andValue) | colour[x]) ^ xorValue;
    }
}

// A pel 0xAARRGGBB of own blended over the backdrop pel, colour x a + backdrop x (1 - a) per
// channel, rounded to the nearest. Red and blue are worked on together, 16 bits apart; a channel's
// sum v stays below 65,408, and (v + 1 + (v >> 8)) >> 8 is v / 255 for every such v.
inline uint32_t BlendPel(uint32_t own, uint32_t backdrop) {
    const uint32_t a = own >> 24, b = 255 - a;
    uint32_t rb = (own & 0xFF00FF) * a + (backdrop & 0xFF00FF) * b + 0x7F007F;
    rb = ((rb + 0x10001 + ((rb >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
    uint32_t g = ((own >> 8) & 0xFF) * a + ((backdrop >> 8) & 0xFF) * b + 127;
    g = (g + 1 + (g >> 8)) >> 8;
    return rb | (g << 8);
}

// One row of BlendPel, eight pels at a time in a loop of fixed length that the compiler turns
// into vector code.
void BlendRowPortable(uint32_t* __restrict d, const uint32_t* __restrict backdrop, const uint32_t* __restrict own,
                      size_t n) {
    size_t x = 0;
    for (; x + 8 <= n; x += 8)
        for (size_t k = 0; k < 8; ++k) d[x + k] = BlendPel(own[x + k], backdrop[x + k]);
    for (; x < n; ++x) d[x] = BlendPel(own[x], backdrop[x]);
}

#if defined(__x86_64__)
// The same with AVX2 straight from the B, G, R, A bytes at pbOwn, which read as little-endian
// words are 0xAARRGGBB. Eight pels that are all opaque or all clear, as most of an icon is, are
// taken or left whole.
__attribute__((target("avx2"))) void BlendRowAvx2(uint32_t* __restrict d, const uint32_t* __restrict backdrop,
                                                  const BYTE* __restrict pbOwn, size_t n) {
    const __m256i alphaBits = _mm256_set1_epi32((int)0xFF000000), rgbBits = _mm256_set1_epi32((int)kRgbMask);
    const __m256i rbBits = _mm256_set1_epi32(0xFF00FF), gBits = _mm256_set1_epi32(0xFF);
    const __m256i all = _mm256_set1_epi32(255), rbHalf = _mm256_set1_epi32(0x7F007F), gHalf = _mm256_set1_epi32(127);
    const __m256i rbOne = _mm256_set1_epi32(0x10001), one = _mm256_set1_epi32(1);
    size_t x = 0;
    for (; x + 8 <= n; x += 8) {
        const __m256i o = _mm256_loadu_si256((const __m256i*)(pbOwn + 4 * x));
        const __m256i alpha = _mm256_and_si256(o, alphaBits);
        if (_mm256_testc_si256(alpha, alphaBits)) {
            _mm256_storeu_si256((__m256i*)(d + x), _mm256_and_si256(o, rgbBits));
            continue;
        }
        const __m256i b = _mm256_loadu_si256((const __m256i*)(backdrop + x));
        if (_mm256_testz_si256(alpha, alpha)) {
            _mm256_storeu_si256((__m256i*)(d + x), b);
            continue;
        }
        const __m256i a = _mm256_srli_epi32(o, 24), na = _mm256_sub_epi32(all, a);
        __m256i rb = _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(_mm256_and_si256(o, rbBits), a),
                                                       _mm256_mullo_epi32(_mm256_and_si256(b, rbBits), na)),
                                      rbHalf);
        rb = _mm256_and_si256(
            _mm256_srli_epi32(
                _mm256_add_epi32(_mm256_add_epi32(rb, rbOne), _mm256_and_si256(_mm256_srli_epi32(rb, 8), rbBits)), 8),
            rbBits);
        __m256i g =
            _mm256_add_epi32(_mm256_add_epi32(_mm256_mullo_epi32(_mm256_and_si256(_mm256_srli_epi32(o, 8), gBits), a),
                                              _mm256_mullo_epi32(_mm256_and_si256(_mm256_srli_epi32(b, 8), gBits), na)),
                             gHalf);
        g = _mm256_srli_epi32(_mm256_add_epi32(_mm256_add_epi32(g, one), _mm256_srli_epi32(g, 8)), 8);
        _mm256_storeu_si256((__m256i*)(d + x), _mm256_or_si256(rb, _mm256_slli_epi32(g, 8)));
    }
    for (const BYTE* pb = pbOwn + 4 * x; x < n; ++x, pb += 4)
        d[x] = BlendPel(pb[0] | (pb[1] << 8) | (pb[2] << 16) | (uint32_t{pb[3]} << 24), backdrop[x]);
}

bool HasAvx2() {
    static const bool fAvx2 = __builtin_cpu_supports("avx2");
    return fAvx2;
}
#endif

// The backdrop's two kinds of row, one beginning with a light square and one with a dark one.
class BackdropRows {
public:
    BackdropRows(size_t n, ULONG rgbLight, ULONG rgbDark, LONG cxSquare) : n_(n), cxSquare_(cxSquare), rows_(2 * n) {
        const uint32_t light = rgbLight & kRgbMask, dark = rgbDark & kRgbMask;
        for (size_t x = 0; x < n; ++x) {
            const bool oddSquare = cxSquare > 0 && (static_cast<int64_t>(x) / cxSquare) % 2 != 0;
            rows_[x] = oddSquare ? dark : light;
            rows_[n + x] = cxSquare > 0 && !oddSquare ? dark : light;
        }
    }
    // The backdrop of row y, counted from the bottom.
    const uint32_t* Row(LONG y) const {
        const bool oddSquare = cxSquare_ > 0 && (y / cxSquare_) % 2 != 0;
        return rows_.data() + (oddSquare ? n_ : 0);
    }

private:
    size_t n_;
    LONG cxSquare_;
    std::vector<uint32_t> rows_;
};

// The mask and colour bitmap of an image of cx x cy, when they are what a one-pass composition
// takes: a monochrome mask of cx x 2cy and a display colour bitmap (if any) of cx x cy.
bool TakeIconBitmaps(HBITMAP hbmMask, HBITMAP hbmColor, LONG cx, LONG cy, const Bitmap** ppMask,
                     const Bitmap** ppColour) {
    const Bitmap* mask = Bitmaps().Find(hbmMask);
    const Bitmap* colour = hbmColor != NULLHANDLE ? Bitmaps().Find(hbmColor) : nullptr;
    if (!mask || !mask->mono || (hbmColor != NULLHANDLE && (!colour || colour->mono))) return false;
    if (mask->cx != cx || mask->cy != 2 * cy || (colour && (colour->cx != cx || colour->cy != cy))) return false;
    *ppMask = mask;
    *ppColour = colour;
    return true;
}

// Composes the rows of the image into pels (cx per row, bottom row first), a mask bit standing
// for values[1] when set and values[0] when clear.
void ComposeIconRows(uint32_t* pels, LONG cx, LONG cy, const Bitmap& mask, const Bitmap* colour, ULONG rgbLight,
                     ULONG rgbDark, LONG cxSquare, const uint32_t values[2]) {
    // A black row is what a monochrome image ORs in place of colour.
    const size_t n = static_cast<size_t>(cx);
    const BackdropRows backdrop(n, rgbLight, rgbDark, cxSquare);
    const std::vector<uint32_t> black(n, 0);
    for (LONG y = 0; y < cy; ++y) {
        ComposeRow(pels + static_cast<size_t>(y) * n, backdrop.Row(y),
                   mask.bits.data() + static_cast<size_t>(cy + y) * mask.stride,
                   mask.bits.data() + static_cast<size_t>(y) * mask.stride,
                   colour ? colour->pels.data() + static_cast<size_t>(y) * n : black.data(), n, values);
    }
}

// Blends the cx x cy B, G, R, A pels at pbPels over the backdrop into pels (cx per row, bottom row
// first).
void BlendIconRows(uint32_t* pels, LONG cx, LONG cy, const BYTE* pbPels, ULONG rgbLight, ULONG rgbDark, LONG cxSquare) {
    const size_t n = static_cast<size_t>(cx);
    const BackdropRows backdrop(n, rgbLight, rgbDark, cxSquare);
#if defined(__x86_64__)
    if (HasAvx2()) {
        for (LONG y = 0; y < cy; ++y)
            BlendRowAvx2(pels + static_cast<size_t>(y) * n, backdrop.Row(y), pbPels + static_cast<size_t>(y) * n * 4,
                         n);
        return;
    }
#endif
    std::vector<uint32_t> own(n);
    for (LONG y = 0; y < cy; ++y) {
        // B, G, R, A bytes read as a little-endian word are 0xAARRGGBB.
        const BYTE* pb = pbPels + static_cast<size_t>(y) * n * 4;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(own.data(), pb, n * 4);
        } else {
            for (size_t x = 0; x < n; ++x)
                own[x] = pb[4 * x] | (pb[4 * x + 1] << 8) | (pb[4 * x + 2] << 16) | (uint32_t{pb[4 * x + 3]} << 24);
        }
        BlendRowPortable(pels + static_cast<size_t>(y) * n, backdrop.Row(y), own.data(), n);
    }
}

}  // namespace

}  // namespace platform::gpi

using namespace platform::gpi;

BOOL GpiComposeIconImage(HPS hps, HBITMAP hbmMask, HBITMAP hbmColor, ULONG rgbLight, ULONG rgbDark, LONG cxSquare) try {
    const PresentationSpace* ps = PresentationSpaces().Find(hps);
    if (!ps || ps->kind != PsKind::Memory || hbmMask == ps->bitmap || hbmColor == ps->bitmap) return FALSE;
    Bitmap* target = Bitmaps().Find(ps->bitmap);
    const Bitmap *mask, *colour;
    if (!target || target->mono || !TakeIconBitmaps(hbmMask, hbmColor, target->cx, target->cy, &mask, &colour))
        return FALSE;
    const uint32_t values[2] = {BackgroundOf(*ps), ForegroundOf(*ps)};
    ComposeIconRows(target->pels.data(), target->cx, target->cy, *mask, colour, rgbLight, rgbDark, cxSquare, values);
    return TRUE;
} catch (const std::bad_alloc&) {
    return FALSE;
}

BOOL GpiComposeIconPels(HBITMAP hbmMask, HBITMAP hbmColor, LONG cx, LONG cy, ULONG rgbLight, ULONG rgbDark,
                        LONG cxSquare, ULONG rgbOne, ULONG rgbZero, PULONG pulPels) try {
    const Bitmap *mask, *colour;
    if (cx <= 0 || cy <= 0 || !TakeIconBitmaps(hbmMask, hbmColor, cx, cy, &mask, &colour)) return FALSE;
    const uint32_t values[2] = {rgbZero & kRgbMask, rgbOne & kRgbMask};
    ComposeIconRows(pulPels, cx, cy, *mask, colour, rgbLight, rgbDark, cxSquare, values);
    return TRUE;
} catch (const std::bad_alloc&) {
    return FALSE;
}

BOOL GpiBlendIconImage(HPS hps, const BYTE* pbPels, ULONG rgbLight, ULONG rgbDark, LONG cxSquare) try {
    const PresentationSpace* ps = PresentationSpaces().Find(hps);
    Bitmap* target = ps && ps->kind == PsKind::Memory ? Bitmaps().Find(ps->bitmap) : nullptr;
    if (!target || target->mono || !pbPels) return FALSE;
    BlendIconRows(target->pels.data(), target->cx, target->cy, pbPels, rgbLight, rgbDark, cxSquare);
    return TRUE;
} catch (const std::bad_alloc&) {
    return FALSE;
}

BOOL GpiBlendIconPels(const BYTE* pbPels, LONG cx, LONG cy, ULONG rgbLight, ULONG rgbDark, LONG cxSquare,
                      PULONG pulPels) try {
    if (cx <= 0 || cy <= 0 || !pbPels || !pulPels) return FALSE;
    BlendIconRows(pulPels, cx, cy, pbPels, rgbLight, rgbDark, cxSquare);
    return TRUE;
} catch (const std::bad_alloc&) {
    return FALSE;
}
