// Small builders for raster core tests: a memory PS, bitmaps from headers and pels, and reading
// a bitmap's pels back through GpiQueryBitmapBits.
#ifndef TARVELO_TESTS_GPI_FIXTURE_H
#define TARVELO_TESTS_GPI_FIXTURE_H

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "os2.h"

namespace gpitest {

// A memory DC with a PS associated to it, as ComposeImage makes them.
struct MemoryPS {
    HDC hdc = NULLHANDLE;
    HPS hps = NULLHANDLE;

    MemoryPS() {
        hdc = DevOpenDC(NULLHANDLE, OD_MEMORY, "*", 0, nullptr, NULLHANDLE);
        SIZEL size{0, 0};
        hps = GpiCreatePS(NULLHANDLE, hdc, &size, PU_PELS | GPIF_DEFAULT | GPIT_MICRO | GPIA_ASSOC);
    }
    ~MemoryPS() {
        GpiSetBitmap(hps, NULLHANDLE);
        GpiAssociate(hps, NULLHANDLE);
        DevCloseDC(hdc);
        GpiDestroyPS(hps);
    }
    MemoryPS(const MemoryPS&) = delete;
    MemoryPS& operator=(const MemoryPS&) = delete;
};

inline void Put16(std::vector<BYTE>& b, size_t at, uint32_t v) {
    b[at] = static_cast<BYTE>(v);
    b[at + 1] = static_cast<BYTE>(v >> 8);
}
inline void Put32(std::vector<BYTE>& b, size_t at, uint32_t v) {
    Put16(b, at, v);
    Put16(b, at + 2, v >> 16);
}

// An information header of cbFix bytes (12: 1.x with 3-byte entries; 16..64: 2.x with 4-byte
// entries) followed by the colour table, exactly as long as that: nothing behind it to over-read.
// A bogus cbFix below 16 still gets room for the fields written.
inline std::vector<BYTE> InfoHeader(ULONG cbFix, uint32_t cx, uint32_t cy, USHORT bitCount,
                                    const std::vector<uint32_t>& table = {}, ULONG clrUsed = 0, USHORT planes = 1,
                                    ULONG compression = 0) {
    const size_t entry = cbFix == 12 ? 3 : 4;
    std::vector<BYTE> b(std::max<size_t>(cbFix + table.size() * entry, 16));
    Put32(b, 0, cbFix);
    if (cbFix == 12) {
        Put16(b, 4, cx);
        Put16(b, 6, cy);
        Put16(b, 8, planes);
        Put16(b, 10, bitCount);
    } else {
        Put32(b, 4, cx);
        Put32(b, 8, cy);
        Put16(b, 12, planes);
        Put16(b, 14, bitCount);
        if (cbFix >= 20) Put32(b, 16, compression);
        if (cbFix >= 36) Put32(b, 32, clrUsed);
    }
    for (size_t i = 0; i < table.size(); ++i) {
        BYTE* e = b.data() + cbFix + i * entry;
        e[0] = static_cast<BYTE>(table[i]);
        e[1] = static_cast<BYTE>(table[i] >> 8);
        e[2] = static_cast<BYTE>(table[i] >> 16);
    }
    return b;
}

inline HBITMAP CreateInit(HPS hps, std::vector<BYTE>& info, std::vector<BYTE>& bits) {
    return GpiCreateBitmap(hps, reinterpret_cast<PBITMAPINFOHEADER2>(info.data()), CBM_INIT, bits.data(),
                           reinterpret_cast<PBITMAPINFO2>(info.data()));
}

// A display bitmap from 0xRRGGBB pels, row 0 at the bottom.
inline HBITMAP ColourBitmap(HPS hps, LONG cx, LONG cy, const std::vector<uint32_t>& pels) {
    std::vector<BYTE> info = InfoHeader(64, cx, cy, 32);
    std::vector<BYTE> bits(pels.size() * 4);
    for (size_t i = 0; i < pels.size(); ++i) {
        bits[4 * i] = static_cast<BYTE>(pels[i]);
        bits[4 * i + 1] = static_cast<BYTE>(pels[i] >> 8);
        bits[4 * i + 2] = static_cast<BYTE>(pels[i] >> 16);
    }
    return CreateInit(hps, info, bits);
}

// A monochrome bitmap from rows of '0'/'1', the first string being the bottom row.
inline HBITMAP MonoBitmap(HPS hps, const std::vector<std::string>& rows) {
    const LONG cx = static_cast<LONG>(rows[0].size()), cy = static_cast<LONG>(rows.size());
    const size_t stride = RowBytes(cx, 1);
    std::vector<BYTE> info = InfoHeader(64, cx, cy, 1, {0x000000, 0xFFFFFF});
    std::vector<BYTE> bits(stride * cy);
    for (LONG y = 0; y < cy; ++y)
        for (LONG x = 0; x < cx; ++x)
            if (rows[y][x] == '1') bits[y * stride + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
    return CreateInit(hps, info, bits);
}

// The pels of the cx x cy bitmap selected in hps, as 0xRRGGBB, row 0 first; empty on failure.
inline std::vector<uint32_t> SelectedPels(HPS hps, LONG cx, LONG cy) {
    std::vector<BYTE> info = InfoHeader(16, cx, cy, 32);
    std::vector<BYTE> bits(static_cast<size_t>(cx) * cy * 4);
    if (GpiQueryBitmapBits(hps, 0, cy, bits.data(), reinterpret_cast<PBITMAPINFO2>(info.data())) != cy) return {};
    std::vector<uint32_t> pels(bits.size() / 4);
    for (size_t i = 0; i < pels.size(); ++i)
        pels[i] = bits[4 * i] | (bits[4 * i + 1] << 8) | (static_cast<uint32_t>(bits[4 * i + 2]) << 16);
    return pels;
}

// The pels of a bitmap that is selected nowhere.
inline std::vector<uint32_t> PelsOf(HBITMAP hbm) {
    BITMAPINFOHEADER params{};
    if (!GpiQueryBitmapParameters(hbm, &params)) return {};
    MemoryPS reader;
    if (GpiSetBitmap(reader.hps, hbm) == HBM_ERROR) return {};
    return SelectedPels(reader.hps, params.cx, params.cy);
}

}  // namespace gpitest

#endif
