// PNG entries are decoded with libpng's simplified reader, which keeps its error handling inside.
#include "iconfile/winpng.h"

#include <png.h>

#include <cstring>

namespace {

BOOL BeginRead(png_image* pimage, const BYTE* pb, ULONG cb) {
    std::memset(pimage, 0, sizeof *pimage);
    pimage->version = PNG_IMAGE_VERSION;
    return png_image_begin_read_from_memory(pimage, pb, cb) != 0;
}

}  // namespace

BOOL IsPngData(const BYTE* pb, ULONG cb) { return cb >= 8 && png_sig_cmp(pb, 0, 8) == 0; }

// The header chunk comes first, right behind the signature: its length 13, its type and then the
// width and height, big-endian. Nothing behind it is read, however long the chunks that follow.
BOOL ReadPngSize(const BYTE* pb, ULONG cb, ULONG* pcx, ULONG* pcy) {
    constexpr ULONG CB_SIGNATURE = 8, CB_THROUGHHEIGHT = 24;
    static const BYTE abChunkStart[8] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    if (!IsPngData(pb, cb) || cb < CB_THROUGHHEIGHT || std::memcmp(pb + CB_SIGNATURE, abChunkStart, 8) != 0)
        return FALSE;
    auto ReadBigEndian = [](const BYTE* p) {
        return ((ULONG)p[0] << 24) | ((ULONG)p[1] << 16) | ((ULONG)p[2] << 8) | (ULONG)p[3];
    };
    *pcx = ReadBigEndian(pb + CB_SIGNATURE + 8);
    *pcy = ReadBigEndian(pb + CB_SIGNATURE + 12);
    return TRUE;
}

USHORT ReadPngBitsPerPel(const BYTE* pb, ULONG cb) {
    constexpr ULONG OFF_BITDEPTH = 24, OFF_COLORTYPE = 25;
    ULONG cx, cy;
    if (!ReadPngSize(pb, cb, &cx, &cy) || cb <= OFF_COLORTYPE) return 0;
    // Channels by colour type: grey, -, RGB, palette, grey and alpha, -, RGBA.
    static const BYTE acChannels[7] = {1, 0, 3, 1, 2, 0, 4};
    const BYTE bColorType = pb[OFF_COLORTYPE];
    return bColorType < 7 ? (USHORT)(pb[OFF_BITDEPTH] * acChannels[bColorType]) : 0;
}

BOOL DecodePngImage(const BYTE* pb, ULONG cb, ULONG cx, ULONG cy, PBYTE pbPels) {
    png_image image;
    if (!BeginRead(&image, pb, cb)) return FALSE;
    if (image.width != cx || image.height != cy) {
        png_image_free(&image);
        return FALSE;
    }
    image.format = PNG_FORMAT_BGRA;
    // A negative stride stores the last row of the picture first.
    if (!png_image_finish_read(&image, nullptr, pbPels, -(png_int_32)(cx * 4), nullptr)) {
        png_image_free(&image);
        return FALSE;
    }
    return TRUE;
}
