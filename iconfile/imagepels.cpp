// The composed pels of images, with the transparency and inversion their masks say: for the
// export tool, the window icon and every caller that decodes files apart from the viewer's table.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "iconfile/iconfile_internal.h"

namespace {

// The composed pels are read this many rows at a time, so that no second copy of them is held.
constexpr LONG CROWS_STRIP = 64;

// The size of the bitmap; FALSE for a handle that is none.
BOOL QueryBitmapSize(HBITMAP hbm, LONG* pcx, LONG* pcy) {
    BITMAPINFOHEADER bmp;
    if (!GpiQueryBitmapParameters(hbm, &bmp)) return FALSE;
    *pcx = bmp.cx;
    *pcy = bmp.cy;
    return TRUE;
}

// Reads cRows rows from row yStart on of the cx pels wide bitmap selected in hps, in cBitCount
// bits per pel (32, or 1 for a mask), into pb; FALSE when they cannot all be read.
BOOL QueryBitmapRows(HPS hps, LONG cx, LONG yStart, LONG cRows, USHORT cBitCount, PBYTE pb) {
    // Room for the header and the two table entries a monochrome bitmap writes behind it.
    struct {
        BITMAPINFOHEADER2 bmi;
        RGB2 argb[2];
    } info;
    std::memset(&info, 0, sizeof info);
    info.bmi.cbFix = sizeof info.bmi;
    info.bmi.cx = (ULONG)cx;
    info.bmi.cy = (ULONG)cRows;
    info.bmi.cPlanes = 1;
    info.bmi.cBitCount = cBitCount;
    return GpiQueryBitmapBits(hps, yStart, cRows, pb, (PBITMAPINFO2)&info) == cRows;
}

// Gives image the entry's size, kind and info, and room for both its forms.
void SizeImage(const ICONBITMAPS& entry, DecodedImage& image) {
    const size_t cPels = (size_t)entry.cx * (size_t)entry.cy;
    image.cx = entry.cx;
    image.cy = entry.cy;
    image.fColor = entry.hbmColor != NULLHANDLE || entry.pbAlphaPels != nullptr;
    image.info = entry.info;
    image.pels.resize(cPels);
    image.rgba.resize(4 * cPels);
    image.cInverted = 0;
    image.cTransparent = 0;
}

// Row y (the bottom row is 0) of the picture, once row y of the composed pels is in place: the
// file's own B, G, R, A pels of the entry where it has them, else the composed pels with the
// alpha the masks give them (pbMaskAlpha, one byte per pel).
void PutRgbaRow(const ICONBITMAPS& entry, LONG y, const BYTE* pbMaskAlpha, DecodedImage& image) {
    const size_t cx = (size_t)image.cx;
    PBYTE pbOut = &image.rgba[4 * cx * (size_t)(image.cy - 1 - y)];
    ULONG cTransparent = 0;
    if (entry.pbAlphaPels) {
        const BYTE* pbIn = entry.pbAlphaPels + 4 * cx * (size_t)y;
        for (size_t x = 0; x < cx; ++x, pbIn += 4, pbOut += 4) {
            pbOut[0] = pbIn[2];
            pbOut[1] = pbIn[1];
            pbOut[2] = pbIn[0];
            pbOut[3] = pbIn[3];
            cTransparent += pbIn[3] == 0;
        }
    } else {
        const uint32_t* pulIn = &image.pels[cx * (size_t)y];
        for (size_t x = 0; x < cx; ++x, pbOut += 4) {
            pbOut[0] = (BYTE)(pulIn[x] >> 16);
            pbOut[1] = (BYTE)(pulIn[x] >> 8);
            pbOut[2] = (BYTE)pulIn[x];
            pbOut[3] = pbMaskAlpha[x];
            cTransparent += pbMaskAlpha[x] == 0;
        }
    }
    image.cTransparent += cTransparent;
}

}  // namespace

// Every buffer is allocated before a presentation space is opened, so that running out of memory
// leaves nothing open.
BOOL QueryBitmapPels(const ICONBITMAPS& entry, DecodedImage& image) try {
    const LONG cx = entry.cx, cy = entry.cy;
    LONG cxPels, cyPels, cxMask, cyMask;
    if (entry.hbmImage == NULLHANDLE || cx <= 0 || cy <= 0 || !QueryBitmapSize(entry.hbmImage, &cxPels, &cyPels) ||
        !QueryBitmapSize(entry.hbmMask, &cxMask, &cyMask) || cxPels != cx || cyPels != cy)
        return FALSE;
    const size_t cbMaskRow = RowBytes(cxMask, 1), cbStripRow = RowBytes(cx, 32);
    std::vector<BYTE> abMask(cbMaskRow * (size_t)cyMask);
    std::vector<BYTE> abStrip(cbStripRow * (size_t)(cy < CROWS_STRIP ? cy : CROWS_STRIP));
    std::vector<BYTE> abAlpha((size_t)cx);
    SizeImage(entry, image);

    HDC hdc;
    HPS hps = OpenMemoryPS(cx, cy, &hdc);
    GpiSetBitmap(hps, entry.hbmMask);
    BOOL fOk = QueryBitmapRows(hps, cxMask, 0, cyMask, 1, abMask.data());
    GpiSetBitmap(hps, entry.hbmImage);
    // A mask of another size than cx x 2cy leaves the pels it does not reach as the composition
    // left them: the backdrop kept (AND 1), nothing inverted (XOR 0).
    auto MaskBit = [&](LONG x, LONG yMask, bool fOutside) {
        if (x >= cxMask || yMask >= cyMask) return fOutside;
        return (abMask[(size_t)yMask * cbMaskRow + (size_t)x / 8] & (0x80 >> (x % 8))) != 0;
    };
    for (LONG yStrip = 0; fOk && yStrip < cy; yStrip += CROWS_STRIP) {
        const LONG cRows = cy - yStrip < CROWS_STRIP ? cy - yStrip : CROWS_STRIP;
        fOk = QueryBitmapRows(hps, cx, yStrip, cRows, 32, abStrip.data());
        for (LONG y = yStrip; fOk && y < yStrip + cRows; ++y) {
            const BYTE* pbRow = &abStrip[(size_t)(y - yStrip) * cbStripRow];
            for (LONG x = 0; x < cx; ++x) {
                const size_t i = (size_t)y * (size_t)cx + (size_t)x;
                const BYTE* p = pbRow + 4 * (size_t)x;
                image.pels[i] = ((uint32_t)p[2] << 16) | ((uint32_t)p[1] << 8) | p[0];
                const bool fAnd = MaskBit(x, y + cy, true), fXor = MaskBit(x, y, false);
                abAlpha[(size_t)x] = fAnd && !fXor ? 0 : 255;
                if (fAnd && fXor) ++image.cInverted;
            }
            PutRgbaRow(entry, y, abAlpha.data(), image);
        }
    }
    CloseMemoryPS(hps, hdc);
    if (!fOk) image = DecodedImage();
    return fOk;
} catch (const std::bad_alloc&) {
    image = DecodedImage();
    return FALSE;
}

namespace {

// For each byte of 8 mask bits, the alpha of its 8 pels: 0 for a set bit, else 255.
struct AlphaBytes {
    BYTE ab[256][8];
    constexpr AlphaBytes() : ab() {
        for (int bits = 0; bits < 256; ++bits)
            for (int k = 0; k < 8; ++k) ab[bits][k] = (bits & (0x80 >> k)) ? 0 : 255;
    }
};
constexpr AlphaBytes kAlphaBytes;

// One row of cx pels from its AND and XOR mask rows: alpha 0 where the pel is transparent (AND 1,
// XOR 0), else 255, and the pels that invert (AND 1, XOR 1) counted into *pcInverted.
void TakeMaskRow(const BYTE* pbAnd, const BYTE* pbXor, LONG cx, BYTE* pbAlpha, ULONG* pcInverted) {
    for (LONG x = 0; x < cx; x += 8) {
        const unsigned cPels = cx - x < 8 ? (unsigned)(cx - x) : 8u;
        const BYTE bAnd = pbAnd[x / 8], bXor = pbXor[x / 8];
        // Only the bits of pels inside the row count.
        const BYTE bInside = (BYTE)(0xFF00u >> cPels);
        std::memcpy(pbAlpha + x, kAlphaBytes.ab[bAnd & ~bXor & 0xFF], cPels);
        *pcInverted += (ULONG)__builtin_popcount(bAnd & bXor & bInside);
    }
}

// The pels of one image composed straight from its mask and colour bitmaps over the backdrop into
// image, with no composed bitmap to read back: the one-pass composition writes them, or for an
// image with alpha pels the blend of its own colours over the backdrop, as ComposeImage makes
// either. FALSE, with image left empty, for a mask of another size than cx x 2cy, which goes
// through ComposeImage and QueryBitmapPels instead. Buffers come before the presentation space.
BOOL ComposeEntryPels(const ICONBITMAPS& entry, const BACKDROP& backdrop, DecodedImage& image) try {
    const LONG cx = entry.cx, cy = entry.cy;
    LONG cxMask, cyMask;
    if (cx <= 0 || cy <= 0 || !QueryBitmapSize(entry.hbmMask, &cxMask, &cyMask) || cxMask != cx || cyMask != 2 * cy)
        return FALSE;
    const size_t cbMaskRow = RowBytes(cx, 1);
    std::vector<BYTE> abMask(cbMaskRow * (size_t)cyMask);
    std::vector<BYTE> abAlpha((size_t)cx);
    SizeImage(entry, image);

    HDC hdc;
    HPS hps = OpenMemoryPS(cx, cy, &hdc);
    GpiSetBitmap(hps, entry.hbmMask);
    BOOL fOk = QueryBitmapRows(hps, cx, 0, cyMask, 1, abMask.data());
    CloseMemoryPS(hps, hdc);
    if (fOk && entry.pbAlphaPels)
        fOk = GpiBlendIconPels(entry.pbAlphaPels, cx, cy, backdrop.rgbLight, backdrop.rgbDark, backdrop.cxSquare,
                               image.pels.data());
    else if (fOk)
        fOk = GpiComposeIconPels(entry.hbmMask, entry.hbmColor, cx, cy, backdrop.rgbLight, backdrop.rgbDark,
                                 backdrop.cxSquare, 0xFFFFFF, 0, image.pels.data());
    for (LONG y = 0; fOk && y < cy; ++y) {
        TakeMaskRow(&abMask[(size_t)(y + cy) * cbMaskRow], &abMask[(size_t)y * cbMaskRow], cx, abAlpha.data(),
                    &image.cInverted);
        PutRgbaRow(entry, y, abAlpha.data(), image);
    }
    if (!fOk) image = DecodedImage();
    return fOk;
} catch (const std::bad_alloc&) {
    image = DecodedImage();
    return FALSE;
}

// The pels of one image over the backdrop: composed straight into memory where that can be done,
// else through a composed bitmap of the entry's own, read back.
BOOL DecodeEntryPels(ICONBITMAPS& entry, const BACKDROP& backdrop, DecodedImage& image) {
    if (ComposeEntryPels(entry, backdrop, image)) return TRUE;
    entry.hbmImage = ComposeImage(entry.hbmMask, entry.hbmColor, entry.cx, entry.cy, &backdrop, entry.pbAlphaPels);
    return QueryBitmapPels(entry, image);
}

}  // namespace

void SetFileHotspot(ICONIMAGEINFO& info, LONG xFile, LONG yFile, BOOL fFromBottom, LONG cx, LONG cy) {
    info.fHotspot = TRUE;
    info.xFileHotspot = xFile;
    info.yFileHotspot = yFile;
    info.fFileFromBottom = fFromBottom;
    info.xHotspot = std::clamp(xFile, LONG{0}, std::max(cx - 1, LONG{0}));
    info.yHotspot = std::clamp(yFile, LONG{0}, std::max(cy - 1, LONG{0}));
    if (fFromBottom) info.yHotspot = std::max(cy - 1, LONG{0}) - info.yHotspot;
}

BOOL IsPointerImage(const ICONIMAGEINFO& info) {
    return info.type == IMAGETYPE_POINTER || info.type == IMAGETYPE_COLORPOINTER || info.type == IMAGETYPE_WINCURSOR;
}

void DecodeIconImages(const BYTE* pb, ULONG cb, BOOL fIconFile, const BACKDROP& backdrop, DecodedFile& out) {
    out = DecodedFile();
    // With room for every image made first, only an image whose pels find no memory can go missing.
    try {
        out.images.reserve(MAX_IMAGES);
    } catch (const std::bad_alloc&) {
        out.status = ICON_NOIMAGES;
        return;
    }
    ICONTABLE tbl;
    out.status = DecodeIconBitmaps(pb, cb, fIconFile, nullptr, &tbl);
    out.format = tbl.format;
    try {
        out.skipped.reserve((size_t)(tbl.cSkipped + tbl.cEntries));
        out.skipped.assign(tbl.aSkipped, tbl.aSkipped + tbl.cSkipped);
    } catch (const std::bad_alloc&) {
        out.skipped.clear();
    }
    for (LONG i = 0; i < tbl.cEntries; ++i) {
        ICONBITMAPS& entry = tbl.aEntries[i];
        DecodedImage image;
        if (!DecodeEntryPels(entry, backdrop, image)) {
            // Within the room reserved above, so that nothing is allocated here.
            if (out.skipped.size() < out.skipped.capacity())
                out.skipped.push_back({entry.info.iElement, "has pels that cannot be read"});
            continue;
        }
        out.images.push_back(std::move(image));
    }
    DeleteIconBitmaps(&tbl);
    std::stable_sort(out.skipped.begin(), out.skipped.end(),
                     [](const SKIPPEDIMAGE& a, const SKIPPEDIMAGE& b) { return a.iElement < b.iElement; });
}

void DecodeWindowIcon(const BYTE* pb, ULONG cb, std::vector<ICONPICTURE>& pictures) try {
    static const BACKDROP white = {0xFFFFFF, 0xFFFFFF, 0};
    DecodedFile decoded;
    DecodeIconImages(pb, cb, TRUE, white, decoded);
    pictures.clear();
    for (DecodedImage& image : decoded.images) {
        pictures.push_back({image.cx, image.cy, std::move(image.rgba)});
    }
} catch (const std::bad_alloc&) {
    pictures.clear();
}
