// The composed pels of images, with the transparency and inversion their masks say: for the
// export tool, the window icon and every caller that decodes files apart from the viewer's table.
#include <cstdlib>
#include <cstring>

#include "iconfile/iconfile_internal.h"

namespace {

// Rows of the bitmap, bottom row first, in cBitCount bits per pel (32, or 1 for a mask), read
// through a memory PS of its own; empty when they cannot be read.
std::vector<BYTE> QueryBitmapRows(HBITMAP hbm, LONG cx, LONG cy, USHORT cBitCount) {
    HDC hdc;
    HPS hps = OpenMemoryPS(cx, cy, &hdc);
    GpiSetBitmap(hps, hbm);
    // Room for the header and the two table entries a monochrome bitmap writes behind it.
    struct {
        BITMAPINFOHEADER2 bmi;
        RGB2 argb[2];
    } info;
    std::memset(&info, 0, sizeof info);
    info.bmi.cbFix = sizeof info.bmi;
    info.bmi.cx = (ULONG)cx;
    info.bmi.cy = (ULONG)cy;
    info.bmi.cPlanes = 1;
    info.bmi.cBitCount = cBitCount;
    const size_t cbRow = ((size_t)cx * cBitCount + 31) / 32 * 4;
    std::vector<BYTE> abRows(cbRow * (size_t)cy);
    const LONG cRows = GpiQueryBitmapBits(hps, 0, cy, abRows.data(), (PBITMAPINFO2)&info);
    CloseMemoryPS(hps, hdc);
    if (cRows != cy) abRows.clear();
    return abRows;
}

}  // namespace

BOOL QueryEntryPels(const IMAGEENTRY& entry, DecodedImage& image) {
    const LONG cx = entry.cx, cy = entry.cy;
    if (entry.hbmImage == NULLHANDLE || cx <= 0 || cy <= 0) return FALSE;
    const std::vector<BYTE> abPels = QueryBitmapRows(entry.hbmImage, cx, cy, 32);
    const std::vector<BYTE> abMask = QueryBitmapRows(entry.hbmMask, cx, 2 * cy, 1);
    if (abPels.empty() || abMask.empty()) return FALSE;

    const size_t cPels = (size_t)cx * (size_t)cy;
    const size_t cbMaskRow = abMask.size() / (2 * (size_t)cy);
    image.cx = cx;
    image.cy = cy;
    image.fColor = entry.hbmColor != NULLHANDLE;
    image.pels.resize(cPels);
    image.alpha.resize(cPels);
    image.cInverted = 0;
    for (LONG y = 0; y < cy; ++y) {
        const BYTE* pbXor = &abMask[(size_t)y * cbMaskRow];
        const BYTE* pbAnd = &abMask[((size_t)y + (size_t)cy) * cbMaskRow];
        for (LONG x = 0; x < cx; ++x) {
            const size_t i = (size_t)y * (size_t)cx + (size_t)x;
            const BYTE* p = &abPels[4 * i];
            image.pels[i] = ((uint32_t)p[2] << 16) | ((uint32_t)p[1] << 8) | p[0];
            const BYTE bit = (BYTE)(0x80 >> (x % 8));
            const bool fAnd = (pbAnd[x / 8] & bit) != 0, fXor = (pbXor[x / 8] & bit) != 0;
            image.alpha[i] = fAnd && !fXor ? 0 : 255;
            if (fAnd && fXor) ++image.cInverted;
        }
    }
    return TRUE;
}

BOOL QueryImagePels(LONG iImage, DecodedImage& image) {
    if (iImage < 0 || iImage >= cImages) return FALSE;
    return QueryEntryPels(aImages[iImage], image);
}

void DecodeIconImages(const BYTE* pb, ULONG cb, BOOL fIconFile, const BACKDROP& backdrop, DecodedFile& out) {
    out = DecodedFile();
    ICONTABLE tbl;
    std::memset(&tbl, 0, sizeof tbl);
    tbl.backdrop = backdrop;
    PBYTE pbConverted;
    ULONG cbConverted;
    out.status = ReadIconImages(pb, cb, fIconFile, &tbl, &pbConverted, &cbConverted);
    std::free(pbConverted);
    out.fOS2v2Format = tbl.fOS2v2Format;
    out.fWinFormat = tbl.fWinFormat;
    for (LONG i = 0; i < tbl.cImages; ++i) {
        DecodedImage image;
        if (QueryEntryPels(tbl.aImages[i], image)) out.images.push_back(std::move(image));
    }
    DeleteImages(tbl.aImages, tbl.cImages);
}

void DecodeWindowIcon(const BYTE* pb, ULONG cb, std::vector<ICONPICTURE>& pictures) {
    static const BACKDROP white = {0xFFFFFF, 0xFFFFFF, 0};
    DecodedFile decoded;
    DecodeIconImages(pb, cb, TRUE, white, decoded);
    pictures.clear();
    for (const DecodedImage& image : decoded.images) {
        ICONPICTURE picture = {image.cx, image.cy, std::vector<ULONG>(image.pels.size())};
        for (size_t i = 0; i < image.pels.size(); ++i)
            picture.aulArgb[i] = image.alpha[i] ? 0xFF000000u | image.pels[i] : 0u;
        pictures.push_back(std::move(picture));
    }
}
