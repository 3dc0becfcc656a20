// Bitmaps: the formats the display offers, creation from 1.x and 2.x information headers with
// their colour tables and pels, deletion, and the queries of size, header and pels.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <optional>

#include "gpi/gpi_internal.h"

namespace platform::gpi {
namespace {

uint16_t Read16(const BYTE* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Read32(const BYTE* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
void Write16(BYTE* p, uint32_t v) {
    p[0] = static_cast<BYTE>(v);
    p[1] = static_cast<BYTE>(v >> 8);
}
void Write32(BYTE* p, uint32_t v) {
    Write16(p, v);
    Write16(p + 2, v >> 16);
}

constexpr uint32_t kHeader1Size = 12;
constexpr uint32_t kHeader2MinSize = 16;
constexpr uint32_t kHeader2Size = 64;

bool IsHeaderSize(uint32_t cbFix) {
    return cbFix == kHeader1Size || (cbFix >= kHeader2MinSize && cbFix <= kHeader2Size);
}

// The fields of a 1.x or 2.x information header that matter here; a 2.x header shorter than 64
// bytes lacks its later fields, which count as 0.
struct Header {
    uint32_t cbFix = 0;
    int64_t cx = 0;
    int64_t cy = 0;
    uint32_t planes = 0;
    uint32_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t clrUsed = 0;
};

std::optional<Header> ReadHeader(const void* record) {
    if (!record) return std::nullopt;
    const BYTE* p = static_cast<const BYTE*>(record);
    Header h;
    h.cbFix = Read32(p);
    if (!IsHeaderSize(h.cbFix)) return std::nullopt;
    if (h.cbFix == kHeader1Size) {
        h.cx = Read16(p + 4);
        h.cy = Read16(p + 6);
        h.planes = Read16(p + 8);
        h.bitCount = Read16(p + 10);
        return h;
    }
    h.cx = Read32(p + 4);
    h.cy = Read32(p + 8);
    h.planes = Read16(p + 12);
    h.bitCount = Read16(p + 14);
    if (h.cbFix >= 20) h.compression = Read32(p + 16);
    if (h.cbFix >= 36) h.clrUsed = Read32(p + 32);
    return h;
}

bool IsPelFormat(uint32_t bitCount) {
    switch (bitCount) {
        case 1:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32: return true;
        default: return false;
    }
}

bool IsSaneSize(int64_t cx, int64_t cy) {
    return cx >= 1 && cy >= 1 && cx <= kMaxSide && cy <= kMaxSide && cx * cy <= kMaxPels;
}

// The colour table that follows a header: 3-byte RGB entries after a 1.x header, 4-byte RGB2
// after a 2.x one; 2^n entries, or cclrUsed of them when that is smaller and not 0. Indexes
// past the table are black.
struct ColourTable {
    uint32_t colours[256] = {};

    ColourTable(const BYTE* record, const Header& h) {
        if (h.bitCount > 8) return;
        uint32_t count = 1u << h.bitCount;
        if (h.clrUsed != 0 && h.clrUsed < count) count = h.clrUsed;
        const size_t entry = h.cbFix == kHeader1Size ? 3 : 4;
        const BYTE* table = record + h.cbFix;
        for (uint32_t i = 0; i < count; ++i) {
            const BYTE* e = table + i * entry;
            colours[i] = (static_cast<uint32_t>(e[2]) << 16) | (static_cast<uint32_t>(e[1]) << 8) | e[0];
        }
    }
};

uint32_t Expand5(uint32_t v) { return (v << 3) | (v >> 2); }

// Converts one row of caller pels into display pels.
void ConvertRow(const BYTE* row, uint32_t bitCount, const ColourTable& table, uint32_t* out, LONG cx) {
    switch (bitCount) {
        case 1:
            for (LONG x = 0; x < cx; ++x) out[x] = table.colours[(row[x >> 3] >> (7 - (x & 7))) & 1];
            break;
        case 4:
            for (LONG x = 0; x < cx; ++x) out[x] = table.colours[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
            break;
        case 8:
            for (LONG x = 0; x < cx; ++x) out[x] = table.colours[row[x]];
            break;
        case 16:
            for (LONG x = 0; x < cx; ++x) {
                uint32_t v = Read16(row + 2 * x);
                out[x] = (Expand5((v >> 10) & 31) << 16) | (Expand5((v >> 5) & 31) << 8) | Expand5(v & 31);
            }
            break;
        case 24:
            for (LONG x = 0; x < cx; ++x) {
                const BYTE* p = row + 3 * x;
                out[x] = (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
            }
            break;
        case 32:
            // Whole little-endian words with the fourth byte masked off, which the compiler
            // turns into wide loads.
            for (LONG x = 0; x < cx; ++x) out[x] = Read32(row + 4 * x) & kRgbMask;
            break;
    }
}

void WriteTableEntry(BYTE* table, uint32_t cbFix, int index, uint32_t rgb) {
    const size_t entry = cbFix == kHeader1Size ? 3 : 4;
    BYTE* e = table + index * entry;
    e[0] = static_cast<BYTE>(rgb);
    e[1] = static_cast<BYTE>(rgb >> 8);
    e[2] = static_cast<BYTE>(rgb >> 16);
    if (entry == 4) e[3] = 0;
}

}  // namespace
}  // namespace platform::gpi

using namespace platform::gpi;

// The display's formats, closest first: (planes, bits per pel) pairs.
BOOL GpiQueryDeviceBitmapFormats(HPS hps, LONG lCount, PLONG alArray) {
    static constexpr LONG kFormats[] = {1, 24, 1, 32, 1, 16, 1, 8, 1, 4, 1, 1};
    if (!PresentationSpaces().Find(hps) || lCount <= 0 || !alArray) return FALSE;
    const LONG n = std::min<LONG>(lCount, static_cast<LONG>(std::size(kFormats)));
    std::copy(kFormats, kFormats + n, alArray);
    return TRUE;
}

// pbmpNew gives the bitmap's size and kind: 1 bit per pel makes a monochrome bitmap, 4 to 32 a
// display one. With CBM_INIT, pbmiInfoTable describes pbInitData (same size; its colour table
// behind it), bottom row first, rows padded to 4 bytes. The caller must have checked that the
// header, the table and the pels lie inside its buffer.
HBITMAP GpiCreateBitmap(HPS hps, PBITMAPINFOHEADER2 pbmpNew, ULONG flOptions, PBYTE pbInitData,
                        PBITMAPINFO2 pbmiInfoTable) try {
    if (!PresentationSpaces().Find(hps)) return NULLHANDLE;
    std::optional<Header> h = ReadHeader(pbmpNew);
    if (!h || h->planes != 1 || !IsPelFormat(h->bitCount) || h->compression != BCA_UNCOMP || !IsSaneSize(h->cx, h->cy))
        return NULLHANDLE;

    const bool init = (flOptions & CBM_INIT) != 0;
    std::optional<Header> data;
    if (init) {
        data = ReadHeader(pbmiInfoTable);
        if (!data || !pbInitData || data->planes != 1 || !IsPelFormat(data->bitCount) ||
            data->compression != BCA_UNCOMP || data->cx != h->cx || data->cy != h->cy)
            return NULLHANDLE;
        if (h->bitCount == 1 && data->bitCount != 1) return NULLHANDLE;
    }

    auto bitmap = std::make_unique<Bitmap>();
    bitmap->cx = static_cast<LONG>(h->cx);
    bitmap->cy = static_cast<LONG>(h->cy);
    bitmap->mono = h->bitCount == 1;
    const size_t pelCount = static_cast<size_t>(h->cx * h->cy);
    if (bitmap->mono) {
        bitmap->stride = RowBytes(h->cx, 1);
        bitmap->bits.assign(bitmap->stride * static_cast<size_t>(h->cy), 0);
        if (init) {
            std::memcpy(bitmap->bits.data(), pbInitData, bitmap->bits.size());
            ColourTable table(reinterpret_cast<const BYTE*>(pbmiInfoTable), *data);
            bitmap->monoTable[0] = table.colours[0];
            bitmap->monoTable[1] = table.colours[1];
        }
    } else if (init) {
        // Every pel is written from the caller's rows, so none is zeroed first.
        bitmap->pels.resize(pelCount);
        ColourTable table(reinterpret_cast<const BYTE*>(pbmiInfoTable), *data);
        const size_t rowBytes = RowBytes(h->cx, data->bitCount);
        for (LONG y = 0; y < bitmap->cy; ++y)
            ConvertRow(pbInitData + y * rowBytes, data->bitCount, table, bitmap->pels.data() + y * bitmap->cx,
                       bitmap->cx);
    } else {
        bitmap->pels.assign(pelCount, 0);
    }
    return Bitmaps().Add(std::move(bitmap));
} catch (const std::bad_alloc&) {
    return NULLHANDLE;
}

// A bitmap selected into a presentation space cannot be deleted: deselect it first.
BOOL GpiDeleteBitmap(HBITMAP hbm) {
    Bitmap* bitmap = Bitmaps().Find(hbm);
    if (!bitmap || bitmap->selectedIn != NULLHANDLE) return FALSE;
    Bitmaps().Remove(hbm);
    return TRUE;
}

// A colour bitmap reports the display's format (1 plane, 24 bits), a monochrome one 1 bit.
BOOL GpiQueryBitmapParameters(HBITMAP hbm, PBITMAPINFOHEADER pbmpData) {
    const Bitmap* bitmap = Bitmaps().Find(hbm);
    if (!bitmap || !pbmpData) return FALSE;
    BYTE* p = reinterpret_cast<BYTE*>(pbmpData);
    Write32(p, kHeader1Size);
    Write16(p + 4, static_cast<uint32_t>(bitmap->cx));
    Write16(p + 6, static_cast<uint32_t>(bitmap->cy));
    Write16(p + 8, 1);
    Write16(p + 10, bitmap->mono ? 1 : 24);
    return TRUE;
}

// Fills as much of a 1.x or 2.x header as its cbFix (set by the caller) names.
BOOL GpiQueryBitmapInfoHeader(HBITMAP hbm, PBITMAPINFOHEADER2 pbmpData) {
    const Bitmap* bitmap = Bitmaps().Find(hbm);
    if (!bitmap || !pbmpData) return FALSE;
    BYTE* p = reinterpret_cast<BYTE*>(pbmpData);
    const uint32_t cbFix = Read32(p);
    if (!IsHeaderSize(cbFix)) return FALSE;
    if (cbFix == kHeader1Size) return GpiQueryBitmapParameters(hbm, reinterpret_cast<PBITMAPINFOHEADER>(pbmpData));
    BITMAPINFOHEADER2 full{};
    full.cbFix = cbFix;
    full.cx = static_cast<ULONG>(bitmap->cx);
    full.cy = static_cast<ULONG>(bitmap->cy);
    full.cPlanes = 1;
    full.cBitCount = bitmap->mono ? 1 : 24;
    full.cclrUsed = bitmap->mono ? 2 : 0;
    std::memcpy(p, &full, cbFix);
    return TRUE;
}

// Reads rows of the bitmap selected in hps, bottom row first, rows padded to 4 bytes, in the
// format pbmiInfoTable asks: 24 (B, G, R) or 32 (B, G, R, 0) bits per pel from any bitmap, 1 bit
// from a monochrome bitmap, whose two table entries are then written after the header.
LONG GpiQueryBitmapBits(HPS hps, LONG lScanStart, LONG lScans, PBYTE pbBuffer, PBITMAPINFO2 pbmiInfoTable) {
    const PresentationSpace* ps = PresentationSpaces().Find(hps);
    const Bitmap* bitmap = ps ? Bitmaps().Find(ps->bitmap) : nullptr;
    std::optional<Header> h = ReadHeader(pbmiInfoTable);
    if (!bitmap || !h || !pbBuffer || lScanStart < 0 || lScanStart >= bitmap->cy || lScans <= 0) return GPI_ALTERROR;
    const uint32_t bitCount = h->bitCount;
    if (!(bitCount == 24 || bitCount == 32 || (bitCount == 1 && bitmap->mono))) return GPI_ALTERROR;

    const LONG scans = std::min<LONG>(lScans, bitmap->cy - lScanStart);
    const size_t rowBytes = RowBytes(bitmap->cx, bitCount);
    BYTE* table = reinterpret_cast<BYTE*>(pbmiInfoTable) + h->cbFix;
    if (bitCount == 1) {
        WriteTableEntry(table, h->cbFix, 0, bitmap->monoTable[0]);
        WriteTableEntry(table, h->cbFix, 1, bitmap->monoTable[1]);
        std::memcpy(pbBuffer, bitmap->bits.data() + lScanStart * bitmap->stride, scans * bitmap->stride);
        return scans;
    }
    const size_t step = bitCount / 8;
    for (LONG i = 0; i < scans; ++i) {
        const LONG y = lScanStart + i;
        BYTE* row = pbBuffer + i * rowBytes;
        std::memset(row, 0, rowBytes);
        for (LONG x = 0; x < bitmap->cx; ++x) {
            const uint32_t rgb = bitmap->mono ? bitmap->monoTable[bitmap->Bit(x, y)] : bitmap->pels[y * bitmap->cx + x];
            BYTE* p = row + x * step;
            p[0] = static_cast<BYTE>(rgb);
            p[1] = static_cast<BYTE>(rgb >> 8);
            p[2] = static_cast<BYTE>(rgb >> 16);
        }
    }
    return scans;
}
