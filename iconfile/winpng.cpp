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

// The channels of a pel of the colour type: grey, -, RGB, palette, grey and alpha, -, RGBA; 0
// for a type that does not exist.
ULONG PngChannels(BYTE bColorType) {
    static const BYTE acChannels[7] = {1, 0, 3, 1, 2, 0, 4};
    return bColorType < 7 ? acChannels[bColorType] : 0;
}

}  // namespace

BOOL IsPngData(const BYTE* pb, ULONG cb) { return cb >= 8 && png_sig_cmp(pb, 0, 8) == 0; }

// The header chunk comes first, right behind the signature: its length 13, its type, the width
// and height (big-endian), the bit depth, the colour type, and three bytes of methods, the last of
// which names the interlacing. Nothing behind it is read, however long the chunks that follow.
BOOL ReadPngHeader(const BYTE* pb, ULONG cb, PNGHEADER* phdr) {
    constexpr ULONG CB_SIGNATURE = 8, CB_THROUGHHEADER = 29;
    static const BYTE abChunkStart[8] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    if (!IsPngData(pb, cb) || cb < CB_THROUGHHEADER || std::memcmp(pb + CB_SIGNATURE, abChunkStart, 8) != 0)
        return FALSE;
    auto ReadBigEndian = [](const BYTE* p) {
        return ((ULONG)p[0] << 24) | ((ULONG)p[1] << 16) | ((ULONG)p[2] << 8) | (ULONG)p[3];
    };
    const BYTE* pbData = pb + CB_SIGNATURE + 8;
    phdr->cx = ReadBigEndian(pbData);
    phdr->cy = ReadBigEndian(pbData + 4);
    phdr->cBitDepth = pbData[8];
    phdr->bColorType = pbData[9];
    phdr->fInterlaced = pbData[12] != 0;
    return TRUE;
}

USHORT PngBitsPerPel(const PNGHEADER& hdr) {
    if (hdr.cBitDepth == 0 || hdr.cBitDepth > 16) return 0;
    return (USHORT)(hdr.cBitDepth * PngChannels(hdr.bColorType));
}

uint64_t PngDecodingCost(const PNGHEADER& hdr) {
    const uint64_t cBitsPerPel = PngBitsPerPel(hdr);
    if (cBitsPerPel == 0) return 0;
    const uint64_t cbRow = 1 + ((uint64_t)hdr.cx * cBitsPerPel + 7) / 8;
    const uint64_t cbWork = cbRow * hdr.cy + 4 * (uint64_t)hdr.cx * hdr.cy;
    return hdr.fInterlaced ? 2 * cbWork : cbWork;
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
