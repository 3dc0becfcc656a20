// Windows 3.x icon and cursor files rewritten in memory as OS/2 2.x files: a single-image file
// for one image, a bitmap array for several. The loader then reads the result as it reads an
// OS/2 2.x file from disk.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "iconfile/iconfile_internal.h"
#include "iconfile/os2headers.h"
#include "iconfile/winheaders.h"
#include "iconfile/winpng.h"

namespace {

// Each image's header block: in an array its own fields (a single image lacks them), the mask's
// file header and its two-entry table, and for a colour image the colour bitmap's file header and
// table.
constexpr ULONG CB_MASKTABLE = 2 * sizeof(RGB2);
constexpr ULONG CB_MONOBLOCK = CB_ARRAYFIELDS + sizeof(BITMAPFILEHEADER2) + CB_MASKTABLE;  // 100
constexpr ULONG CB_COLORBLOCK = CB_MONOBLOCK + sizeof(BITMAPFILEHEADER2);                  // 178, then the colour table
// What the copies of the alpha pels of 32-bit entries, made while they are converted, may take
// together; the loader copies any others within its own budget.
constexpr uint64_t CB_MAXALPHACOPIES = CB_MAXIMAGEBITMAPS;

// Larger PNG pictures than this are not decoded; the directory itself names at most 256.
constexpr ULONG CXY_MAXPNG = 1024;
// No more of a PNG entry's data is read than such a picture needs (4 MiB of pels, stored, with
// room for other chunks), so that many entries naming one PNG with huge chunks cost little.
constexpr ULONG CB_MAXPNGDATA = 8u << 20;
// What decoding the PNGs of one file may cost together (PngDecodingCost): one 1024 x 1024 PNG of
// 16 bits per channel, interlaced, takes about 25 MiB of it and a tenth of a second.
constexpr uint64_t CB_PNGDECODINGBUDGET = 32u << 20;

// One directory entry that can be converted, with the sizes of its OS/2 form.
struct WINIMAGE {
    ULONG cx;  // W
    ULONG cy;  // H: XOR and AND rows together, twice the image's height
    USHORT cPlanes;
    USHORT cBitCount;  // B
    ULONG cColors;     // N, the entries of the converted colour table
    SHORT xHotspot;    // in the converted headers
    SHORT yHotspot;
    USHORT xEntryHotspot;  // the words at offsets 4 and 6 of the directory entry
    USHORT yEntryHotspot;
    const BYTE* pbPalette;
    ULONG cPaletteEntries;    // of the N, those the file holds
    const BYTE* pbXor;        // colour bits; for a monochrome image the XOR and the AND rows
    const BYTE* pbAnd;        // AND rows of a colour image; NULL when fAlphaMask
    BOOL fAlphaMask;          // 32-bit pels whose alpha byte decides transparency
    const BYTE* pbAlphaPels;  // those pels: the file's own, or a PNG entry's once decoded
    PBYTE pbAlphaCopy;        // where the file's own are copied as they are converted, or NULL
    const BYTE* pbPng;        // a PNG entry's data
    ULONG cbPng;
    PNGHEADER png;
    USHORT cFileBitCount;  // the entry's own depth: B, or a PNG's from its header
    LONG iEntry;           // its place in the directory
    uint64_t cbMaskRow;
    uint64_t cbMask;   // both halves
    uint64_t cbColor;  // the colour bits
};

BOOL IsMonochrome(const WINIMAGE& img) { return img.cColors == 2; }

uint64_t MaskHalf(const WINIMAGE& img) { return img.cbMask / 2; }

uint64_t HeaderBlockLength(const WINIMAGE& img) {
    return IsMonochrome(img) ? CB_MONOBLOCK : CB_COLORBLOCK + 4 * (uint64_t)img.cColors;
}

uint64_t BitsLength(const WINIMAGE& img) { return IsMonochrome(img) ? img.cbMask : img.cbMask + img.cbColor; }

// What the image takes of the converter's output.
uint64_t ConvertedLength(const WINIMAGE& img) { return HeaderBlockLength(img) + BitsLength(img); }

void SetSizes(WINIMAGE& img) {
    img.cbMaskRow = RowBytes(img.cx, 1);
    img.cbMask = img.cbMaskRow * img.cy;
    const uint64_t cbColorRow = RowBytes(img.cx, img.cBitCount);
    img.cbColor = cbColorRow * img.cy / 2;
}

BOOL AnyAlpha(const BYTE* pbPels, uint64_t cb) {
    for (uint64_t i = 3; i < cb; i += 4)
        if (pbPels[i] != 0) return TRUE;
    return FALSE;
}

// Why an entry is left out.
constexpr PCSZ SKIP_ENTRYOUTSIDE = "lies outside the file";
constexpr PCSZ SKIP_PNGSIZE = "is a PNG without a valid header or larger than 1024 x 1024";
constexpr PCSZ SKIP_PNGDATA = "is a PNG whose data cannot be decoded";
constexpr PCSZ SKIP_PNGBUDGET = "is a PNG that would take the decoding of the file's PNGs past its budget";
constexpr PCSZ SKIP_HEADER = "has a bitmap header shorter than 40 bytes";
constexpr PCSZ SKIP_COMPRESSED = "is compressed";
constexpr PCSZ SKIP_BITCOUNT = "has bits per pel other than 1, 4, 8, 16, 24 or 32";
constexpr PCSZ SKIP_SIZE = "has a width or height of 0 or over 65535, or an odd height";
constexpr PCSZ SKIP_BITS = "has pels or a palette outside the file";
constexpr PCSZ SKIP_LIMIT = "would take the converted file past its memory limit";

// A PNG entry becomes a 32-bit colour image drawn by its alpha channel. Only its header is read
// here; its pels are decoded once the entries to convert are known (PngDecoder). NULL, or why it
// is left out.
PCSZ ReadPngEntry(const BYTE* pb, ULONG cb, WINIMAGE& img) {
    PNGHEADER& hdr = img.png;
    if (!ReadPngHeader(pb, cb, &hdr) || hdr.cx == 0 || hdr.cy == 0 || hdr.cx > CXY_MAXPNG || hdr.cy > CXY_MAXPNG ||
        PngDecodingCost(hdr) == 0)
        return SKIP_PNGSIZE;
    img.cx = hdr.cx;
    img.cy = 2 * hdr.cy;
    img.cPlanes = 1;
    img.cBitCount = 32;
    img.cColors = 0;
    img.fAlphaMask = TRUE;
    img.pbPng = pb;
    img.cbPng = std::min(cb, CB_MAXPNGDATA);
    img.cFileBitCount = PngBitsPerPel(hdr);
    SetSizes(img);
    return nullptr;
}

// A device-independent bitmap entry: header, palette, XOR rows, AND rows. The bits are found as
// Windows finds them, from the sizes W, H and B, whatever biSizeImage says; biClrUsed, when it
// is below 2^B, is the number of palette entries the file holds. NULL, or why it is left out.
PCSZ ReadBitmapEntry(BYTEREADER* prdr, ULONG off, WINIMAGE& img) {
    WININFOHEADER hdr;
    if (!ReadWinInfoHeader(prdr, off, &hdr)) return SKIP_ENTRYOUTSIDE;
    if (hdr.biSize < sizeof hdr) return SKIP_HEADER;
    if (hdr.biCompression != 0) return SKIP_COMPRESSED;
    img.cx = hdr.biWidth;
    img.cy = hdr.biHeight;
    img.cPlanes = hdr.biPlanes;
    img.cBitCount = hdr.biBitCount;
    const ULONG cbHeader = hdr.biSize, cClrUsed = hdr.biClrUsed;
    switch (img.cBitCount) {
        case 1:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32: break;
        default: return SKIP_BITCOUNT;
    }
    // Both sides must fit the bitmaps made from the result; H holds two halves of whole rows.
    if (img.cx == 0 || img.cy == 0 || img.cx > 0xFFFF || img.cy > 0xFFFF || img.cy % 2 != 0) return SKIP_SIZE;
    img.cFileBitCount = img.cBitCount;

    img.cColors = img.cBitCount <= 8 ? 1u << img.cBitCount : 0;
    const uint64_t cMaxPalette = (uint64_t)1 << img.cBitCount;
    const uint64_t cPalette = cClrUsed != 0 && cClrUsed < cMaxPalette ? cClrUsed : img.cColors;
    SetSizes(img);
    const uint64_t offPalette = (uint64_t)off + cbHeader;
    const uint64_t offBits = offPalette + 4 * cPalette;
    const uint64_t cbXor = IsMonochrome(img) ? img.cbMask : img.cbColor;
    if (!InBuffer(prdr, offPalette, 4 * cPalette) || !InBuffer(prdr, offBits, cbXor)) return SKIP_BITS;

    img.pbPalette = prdr->pb + offPalette;
    img.cPaletteEntries = (ULONG)(cPalette < img.cColors ? cPalette : img.cColors);
    img.pbXor = prdr->pb + offBits;
    // Modern 32-bit entries keep transparency in the alpha byte. Their AND rows play no part, and
    // some writers leave them out, so only the colour rows need to be in the file.
    img.fAlphaMask = img.cBitCount == 32 && AnyAlpha(img.pbXor, img.cbColor);
    if (img.fAlphaMask) img.pbAlphaPels = img.pbXor;
    if (IsMonochrome(img) || img.fAlphaMask) return nullptr;
    if (!InBuffer(prdr, offBits + img.cbColor, MaskHalf(img))) return SKIP_BITS;
    img.pbAnd = img.pbXor + img.cbColor;
    return nullptr;
}

// NULL, or why the entry is left out.
PCSZ ReadWinEntry(BYTEREADER* prdr, ULONG iEntry, BOOL fIcon, WINIMAGE& img) {
    WINDIRENTRY entry;
    if (!ReadWinDirEntry(prdr, iEntry, &entry) || entry.dwImageOffset >= prdr->cb) return SKIP_ENTRYOUTSIDE;
    const ULONG offImage = entry.dwImageOffset;
    const PCSZ pszSkip = IsPngData(prdr->pb + offImage, prdr->cb - offImage)
                             ? ReadPngEntry(prdr->pb + offImage, prdr->cb - offImage, img)
                             : ReadBitmapEntry(prdr, offImage, img);
    if (pszSkip) return pszSkip;
    img.iEntry = (LONG)iEntry;
    img.xEntryHotspot = entry.xHotspot;
    img.yEntryHotspot = entry.yHotspot;
    if (fIcon) {
        img.xHotspot = (SHORT)((LONG)img.cx / 2);
        img.yHotspot = (SHORT)((LONG)img.cy / 4);
    } else {
        img.xHotspot = (SHORT)img.xEntryHotspot;
        img.yHotspot = (SHORT)img.yEntryHotspot;
    }
    return nullptr;
}

// The mask's file header and colour table at p, then for a colour image the colour bitmap's
// header and table; offBits is where the mask bits go.
void WriteImageHeaders(PBYTE p, const WINIMAGE& img, BOOL fIcon, ULONG offBits) {
    const BOOL fMono = IsMonochrome(img);
    BITMAPFILEHEADER2 hdr{};
    hdr.usType = fIcon ? (fMono ? BFT_ICON : BFT_COLORICON) : (fMono ? BFT_POINTER : BFT_COLORPOINTER);
    hdr.cbSize = sizeof hdr;
    hdr.xHotspot = img.xHotspot;
    hdr.yHotspot = img.yHotspot;
    hdr.offBits = offBits;
    hdr.bmp2.cbFix = sizeof hdr.bmp2;
    hdr.bmp2.cx = img.cx;
    hdr.bmp2.cy = img.cy;
    hdr.bmp2.cPlanes = 1;
    hdr.bmp2.cBitCount = 1;
    hdr.bmp2.cclrImportant = 2;
    WriteFileHeader2(p, hdr);
    WriteRgb2(p + sizeof hdr, RGB2{0, 0, 0, 0});
    WriteRgb2(p + sizeof hdr + sizeof(RGB2), RGB2{255, 255, 255, 0});
    if (fMono) return;

    // The colour bitmap's header has the mask's type and hotspot; its bits follow the mask's.
    hdr.offBits = offBits + (ULONG)img.cbMask;
    hdr.bmp2.cy = img.cy >> 1;
    hdr.bmp2.cPlanes = img.cPlanes;
    hdr.bmp2.cBitCount = img.cBitCount;
    hdr.bmp2.cclrImportant = img.cColors;
    PBYTE pc = p + sizeof hdr + CB_MASKTABLE;
    WriteFileHeader2(pc, hdr);
    // Windows palette entries are B, G, R and a reserved byte, as RGB2 is.
    if (img.cPaletteEntries) std::memcpy(pc + sizeof hdr, img.pbPalette, 4 * (size_t)img.cPaletteEntries);
}

// The colour bitmap's table in the headers WriteImageHeaders wrote at p.
PBYTE ColorTableOf(PBYTE p) { return p + sizeof(BITMAPFILEHEADER2) + CB_MASKTABLE + sizeof(BITMAPFILEHEADER2); }

// For each of the 256 patterns of 8 pels' opacity (pel k's in bit k), their AND mask byte: 1 for
// transparent, the first pel in the high bit.
constexpr struct MASKBYTES {
    BYTE ab[256];
    constexpr MASKBYTES() : ab() {
        for (int i = 0; i < 256; ++i)
            for (int k = 0; k < 8; ++k) ab[i] |= (BYTE)((((i >> k) & 1) ^ 1) << (7 - k));
    }
} kMaskBytes;

// Eight 32-bit pels from pbIn to pbOut drawn by their alpha byte: where it is below 128 the pel
// becomes 0; their AND mask byte is returned.
inline BYTE TakeEightAlphaPels(const BYTE* pbIn, PBYTE pbOut) {
#if defined(__SSE2__)
    // The alpha byte's high bit is the sign bit of each little-endian word.
    const __m128i lo = _mm_loadu_si128((const __m128i*)pbIn), hi = _mm_loadu_si128((const __m128i*)(pbIn + 16));
    _mm_storeu_si128((__m128i*)pbOut, _mm_and_si128(lo, _mm_srai_epi32(lo, 31)));
    _mm_storeu_si128((__m128i*)(pbOut + 16), _mm_and_si128(hi, _mm_srai_epi32(hi, 31)));
    return kMaskBytes.ab[_mm_movemask_ps(_mm_castsi128_ps(lo)) | (_mm_movemask_ps(_mm_castsi128_ps(hi)) << 4)];
#else
    unsigned bits = 0;
    for (int k = 0; k < 8; ++k) {
        const BYTE fOpaque = pbIn[4 * k + 3] >> 7;
        bits |= (unsigned)fOpaque << k;
        for (int c = 0; c < 4; ++c) pbOut[4 * k + c] = fOpaque ? pbIn[4 * k + c] : 0;
    }
    return kMaskBytes.ab[bits];
#endif
}

// The pels at pbSource go to pbColor drawn by their alpha byte: where it is below 128 the pel is
// transparent, AND 1 and colour 0; elsewhere AND 0 and the pel itself. pbCopy, unless NULL, gets
// the pels as they are. Row by row, while the row is in the cache; the last pels of a row that
// are not a whole eight go through a block of eight that stays clear past them.
void ApplyAlphaMask(PBYTE pbAnd, PBYTE pbColor, const BYTE* pbSource, PBYTE pbCopy, const WINIMAGE& img) {
    const size_t cbRow = (size_t)img.cx * 4;
    for (ULONG y = 0; y < img.cy / 2; ++y) {
        const BYTE* pbIn = pbSource + (uint64_t)y * cbRow;
        PBYTE pbOut = pbColor + (uint64_t)y * cbRow;
        if (pbCopy) std::memcpy(pbCopy + (uint64_t)y * cbRow, pbIn, cbRow);
        PBYTE pbMaskRow = pbAnd + (uint64_t)y * img.cbMaskRow;
        ULONG x = 0;
        for (; x + 8 <= img.cx; x += 8) pbMaskRow[x >> 3] = TakeEightAlphaPels(pbIn + 4 * x, pbOut + 4 * x);
        if (x == img.cx) continue;
        const size_t cbLeft = 4 * (size_t)(img.cx - x);
        BYTE abIn[32] = {}, abOut[32];
        std::memcpy(abIn, pbIn + 4 * x, cbLeft);
        pbMaskRow[x >> 3] = (BYTE)(TakeEightAlphaPels(abIn, abOut) & (0xFF00u >> (img.cx - x)));
        std::memcpy(pbOut + 4 * x, abOut, cbLeft);
    }
}

// The palette index of a black entry (entries the file leaves out are black), or -1.
LONG BlackIndex(const WINIMAGE& img) {
    for (ULONG i = 0; i < img.cColors; ++i) {
        if (i >= img.cPaletteEntries) return (LONG)i;
        const BYTE* e = img.pbPalette + 4 * i;
        if (e[0] == 0 && e[1] == 0 && e[2] == 0) return (LONG)i;
    }
    return -1;
}

// The palette index of pel x of a row of a 4- or 8-bit image.
ULONG PelIndex(const BYTE* pbRow, ULONG x, const WINIMAGE& img) {
    return img.cBitCount == 8 ? pbRow[x] : (pbRow[x / 2] >> (x % 2 ? 0 : 4)) & 0x0F;
}

// For a palette without a black entry: an index that no pel outside the AND mask uses, made black
// in the converted colour table pbTable; -1 when every index is seen or no pel is under the mask.
LONG FreeIndexMadeBlack(const BYTE* pbAnd, const BYTE* pbColor, PBYTE pbTable, const WINIMAGE& img) {
    bool afUsed[256] = {};
    bool fMasked = false;
    const uint64_t cbColorRow = img.cbColor / (img.cy / 2);
    for (ULONG y = 0; y < img.cy / 2; ++y) {
        const BYTE* pbAndRow = pbAnd + y * img.cbMaskRow;
        const BYTE* pbColorRow = pbColor + y * cbColorRow;
        // Without a branch on each pel's mask bit, which follows no pattern a processor predicts.
        for (ULONG x = 0; x < img.cx; ++x) {
            const bool fAnd = (pbAndRow[x / 8] >> (7 - x % 8)) & 1;
            fMasked |= fAnd;
            afUsed[PelIndex(pbColorRow, x, img)] |= !fAnd;
        }
    }
    for (ULONG i = 0; fMasked && i < img.cColors; ++i) {
        if (afUsed[i]) continue;
        std::memset(pbTable + 4 * i, 0, 3);
        return (LONG)i;
    }
    return -1;
}

// Whether pel x of a row of a 16-, 24- or 32-bit image is white.
BOOL IsWhiteTrueColourPel(const BYTE* pbRow, ULONG x, const WINIMAGE& img) {
    if (img.cBitCount == 16) return ((pbRow[2 * x] | (pbRow[2 * x + 1] << 8)) & 0x7FFF) == 0x7FFF;
    const BYTE* p = pbRow + (size_t)x * (img.cBitCount / 8);
    return p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF;
}

// Sets colour pel x of a row to black: palette index iBlack, or all bits 0.
void ClearPel(PBYTE pbRow, ULONG x, const WINIMAGE& img, LONG iBlack) {
    switch (img.cBitCount) {
        case 4: {
            BYTE& b = pbRow[x / 2];
            b = x % 2 ? (BYTE)((b & 0xF0) | iBlack) : (BYTE)((b & 0x0F) | (iBlack << 4));
            break;
        }
        case 8: pbRow[x] = (BYTE)iBlack; break;
        default: std::memset(pbRow + (size_t)x * (img.cBitCount / 8), 0, img.cBitCount / 8); break;
    }
}

// Windows draws a colour image as (screen AND mask) XOR colour; the OS/2 form ORs the colour and
// XORs the lower mask half. Where the AND bit is 1 the colour pel becomes black, and a white one
// sets the XOR bit instead, so that it inverts the screen. Other colours there are shown as
// transparent. A palette without a black entry gets one in place of an index that no visible pel
// uses; when every index is seen, the pels stay as they are.
void MoveInversionToXorMask(PBYTE pbXorMask, const BYTE* pbAnd, PBYTE pbColor, PBYTE pbTable, const WINIMAGE& img) {
    LONG iBlack = img.cBitCount <= 8 ? BlackIndex(img) : 0;
    if (iBlack < 0) iBlack = FreeIndexMadeBlack(pbAnd, pbColor, pbTable, img);
    if (iBlack < 0) return;
    // The palette's white entries, looked up once; entries the file leaves out are black.
    bool afWhite[256] = {};
    for (ULONG i = 0; img.cBitCount <= 8 && i < img.cPaletteEntries; ++i) {
        const BYTE* e = img.pbPalette + 4 * i;
        afWhite[i] = e[0] == 0xFF && e[1] == 0xFF && e[2] == 0xFF;
    }
    const uint64_t cbColorRow = img.cbColor / (img.cy / 2);
    for (ULONG y = 0; y < img.cy / 2; ++y) {
        const BYTE* pbAndRow = pbAnd + y * img.cbMaskRow;
        PBYTE pbXorRow = pbXorMask + y * img.cbMaskRow;
        PBYTE pbColorRow = pbColor + y * cbColorRow;
        if (img.cBitCount == 8) {
            // Without a branch on each pel's mask bit; each XOR byte is gathered whole.
            for (ULONG xByte = 0; 8 * (uint64_t)xByte < img.cx; ++xByte) {
                const unsigned bAnd = pbAndRow[xByte];
                unsigned bXor = 0;
                for (ULONG x = 8 * xByte; x < 8 * xByte + 8 && x < img.cx; ++x) {
                    const unsigned shift = 7 - x % 8, fAnd = (bAnd >> shift) & 1;
                    const BYTE i = pbColorRow[x];
                    bXor |= (afWhite[i] & fAnd) << shift;
                    pbColorRow[x] = fAnd ? (BYTE)iBlack : i;
                }
                pbXorRow[xByte] |= (BYTE)bXor;
            }
            continue;
        }
        // Eight pels at a time: most bytes of the AND mask are 0, and nothing changes there.
        for (ULONG xByte = 0; 8 * (uint64_t)xByte < img.cx; ++xByte) {
            const BYTE bAnd = pbAndRow[xByte];
            if (bAnd == 0) continue;
            for (ULONG x = 8 * xByte; x < 8 * xByte + 8 && x < img.cx; ++x) {
                const BYTE bit = (BYTE)(0x80 >> (x % 8));
                if (!(bAnd & bit)) continue;
                if (img.cBitCount <= 8 ? afWhite[PelIndex(pbColorRow, x, img)]
                                       : IsWhiteTrueColourPel(pbColorRow, x, img))
                    pbXorRow[xByte] |= bit;
                ClearPel(pbColorRow, x, img, iBlack);
            }
        }
    }
}

// The rows keep their order and padding: both layouts store them bottom row first, padded to 4
// bytes. A monochrome image's XOR rows fill the lower mask half and its AND rows the upper one; a
// colour image's AND rows go to the upper half, and its lower half marks the pels that invert.
// pbTable is the colour bitmap's converted table.
void WriteImageBits(PBYTE pb, PBYTE pbTable, const WINIMAGE& img) {
    if (IsMonochrome(img)) {
        std::memcpy(pb, img.pbXor, img.cbMask);
        return;
    }
    PBYTE pbAnd = pb + MaskHalf(img);
    PBYTE pbColor = pb + img.cbMask;
    // The colour bits are written whole below; the mask only in part.
    std::memset(pb, 0, img.cbMask);
    if (img.fAlphaMask) return ApplyAlphaMask(pbAnd, pbColor, img.pbAlphaPels, img.pbAlphaCopy, img);
    std::memcpy(pbColor, img.pbXor, img.cbColor);
    std::memcpy(pbAnd, img.pbAnd, MaskHalf(img));
    MoveInversionToXorMask(pb, pbAnd, pbColor, pbTable, img);
}

// Lays the images out in a new block of cbTotal bytes: the single-image layout for one, the array
// layout otherwise. The headers start out zeroed and WriteImageBits writes every byte of the bits,
// so the block needs no zeroing as a whole.
PBYTE WriteConverted(const std::vector<WINIMAGE>& aImg, uint64_t cbTotal, BOOL fIcon) {
    PBYTE pbNew = (PBYTE)std::malloc(cbTotal ? cbTotal : 1);
    if (!pbNew) return nullptr;
    if (aImg.size() == 1) {
        // The single-image layout lacks the array fields, so its last 14 bytes stay 0.
        const ULONG offBits = (ULONG)HeaderBlockLength(aImg[0]) - CB_ARRAYFIELDS;
        std::memset(pbNew, 0, offBits);
        std::memset(pbNew + cbTotal - CB_ARRAYFIELDS, 0, CB_ARRAYFIELDS);
        WriteImageHeaders(pbNew, aImg[0], fIcon, offBits);
        WriteImageBits(pbNew + offBits, ColorTableOf(pbNew), aImg[0]);
        return pbNew;
    }
    uint64_t offHeader = 0, offBits = 0;
    for (const WINIMAGE& img : aImg) offBits += HeaderBlockLength(img);
    std::memset(pbNew, 0, offBits);
    for (size_t i = 0; i < aImg.size(); ++i) {
        const WINIMAGE& img = aImg[i];
        const uint64_t offNext = i + 1 < aImg.size() ? offHeader + HeaderBlockLength(img) : 0;
        PBYTE p = pbNew + offHeader;
        BITMAPARRAYFILEHEADER2 array{};
        array.usType = BFT_BITMAPARRAY;
        array.cbSize = sizeof array;
        array.offNext = (ULONG)offNext;
        WriteArrayFields(p, array);
        WriteImageHeaders(p + CB_ARRAYFIELDS, img, fIcon, (ULONG)offBits);
        WriteImageBits(pbNew + offBits, ColorTableOf(p + CB_ARRAYFIELDS), img);
        offHeader += HeaderBlockLength(img);
        offBits += BitsLength(img);
    }
    return pbNew;
}

// The pels of the PNG entries of one file, kept in apbKept. Each distinct PNG is decoded once,
// however many entries name it, and only while what its header says it costs fits in what is left
// of the file's budget; a PNG that fails is not tried again.
class PngDecoder {
public:
    explicit PngDecoder(std::vector<std::unique_ptr<BYTE[]>>& apbKept) : apbKept_(apbKept) {}

    // Sets the entry's pbAlphaPels to the B, G, R, A pels of its PNG, bottom row first. NULL, or
    // why they cannot be had.
    PCSZ Decode(WINIMAGE& img) {
        for (const DECODED& d : decoded_) {
            if (d.pbPng != img.pbPng) continue;
            img.pbAlphaPels = d.pels;
            return d.pszSkip;
        }
        DECODED& d = decoded_.emplace_back();
        d.pbPng = img.pbPng;
        const uint64_t cbCost = PngDecodingCost(img.png);
        if (cbCost > cbLeft_) return d.pszSkip = SKIP_PNGBUDGET;
        cbLeft_ -= cbCost;
        std::unique_ptr<BYTE[]> pels(new BYTE[img.cbColor]);
        if (!DecodePngImage(img.pbPng, img.cbPng, img.cx, img.cy / 2, pels.get())) return d.pszSkip = SKIP_PNGDATA;
        d.pels = pels.get();
        apbKept_.push_back(std::move(pels));
        img.pbAlphaPels = d.pels;
        return nullptr;
    }

private:
    struct DECODED {
        const BYTE* pbPng;
        const BYTE* pels = nullptr;  // NULL when it was not decoded
        PCSZ pszSkip = nullptr;      // why not
    };
    std::vector<std::unique_ptr<BYTE[]>>& apbKept_;
    std::vector<DECODED> decoded_;
    uint64_t cbLeft_ = CB_PNGDECODINGBUDGET;
};

// The entries to convert, in directory order. The loader shows no more than MAX_IMAGES images, so
// no more entries are taken; entries that cannot be converted count towards a limit of their own,
// as skipped array elements do. What they take stays within MaxConvertedBytes, also when many
// entries name the same data. PNG entries are decoded last, for the entries taken, and those whose
// pels cannot be had are left out.
std::vector<WINIMAGE> TakeEntries(BYTEREADER* prdr, BOOL fIcon, PngDecoder& decoder, WINCONVERSION* pconv) {
    WINDIRHEADER dir;
    std::vector<WINIMAGE> aImg;
    if (!ReadWinDirHeader(prdr, &dir)) return aImg;
    pconv->usDirType = dir.idType;
    const uint64_t cbLimit = MaxConvertedBytes(prdr->cb);
    aImg.reserve(MAX_IMAGES);
    uint64_t cbTotal = 0;
    ULONG cRejected = 0;
    for (ULONG i = 0; i < dir.idCount && aImg.size() < MAX_IMAGES && cRejected < MAX_IMAGES; ++i) {
        WINIMAGE img{};
        prdr->fOk = TRUE;
        if (const PCSZ pszSkip = ReadWinEntry(prdr, i, fIcon, img)) {
            NoteSkipped(pconv->aSkipped, &pconv->cSkipped, (LONG)i, pszSkip);
            ++cRejected;
            continue;
        }
        if (cbTotal + ConvertedLength(img) > cbLimit) {
            NoteSkipped(pconv->aSkipped, &pconv->cSkipped, (LONG)i, SKIP_LIMIT);
            break;
        }
        cbTotal += ConvertedLength(img);
        aImg.push_back(img);
    }
    std::erase_if(aImg, [&](WINIMAGE& img) {
        const PCSZ pszSkip = img.pbPng ? decoder.Decode(img) : nullptr;
        if (pszSkip) NoteSkipped(pconv->aSkipped, &pconv->cSkipped, img.iEntry, pszSkip);
        return pszSkip != nullptr;
    });
    return aImg;
}

// Tells pconv which entries the converted elements came from, in their order.
void NoteConverted(WINCONVERSION* pconv, const std::vector<WINIMAGE>& aImg) {
    pconv->cElements = 0;
    for (const WINIMAGE& img : aImg) {
        auto& element = pconv->aElements[pconv->cElements++];
        element.iEntry = img.iEntry;
        element.cBitCount = img.cFileBitCount;
        element.cColors = IsMonochrome(img) ? 2 : img.cPaletteEntries;
        element.fPng = img.pbPng != nullptr;
        element.xHotspot = img.xEntryHotspot;
        element.yHotspot = img.yEntryHotspot;
        element.pbAlphaPels = !img.fAlphaMask ? nullptr : img.pbAlphaCopy ? img.pbAlphaCopy : img.pbAlphaPels;
    }
}

// Room for a copy of the pels of each 32-bit entry with alpha, kept in apbKept, while the copies
// fit their budget: they are written as the entries are converted, so that the loader need not
// copy them from the file.
void MakeAlphaCopies(std::vector<WINIMAGE>& aImg, std::vector<std::unique_ptr<BYTE[]>>& apbKept) {
    uint64_t cbLeft = CB_MAXALPHACOPIES;
    for (WINIMAGE& img : aImg) {
        if (!img.fAlphaMask || img.pbPng || img.cbColor > cbLeft) continue;
        std::unique_ptr<BYTE[]> pbCopy(new (std::nothrow) BYTE[img.cbColor]);
        if (!pbCopy) return;
        cbLeft -= img.cbColor;
        img.pbAlphaCopy = pbCopy.get();
        apbKept.push_back(std::move(pbCopy));
    }
}

PBYTE ConvertWinEntries(const BYTE* pbWin, PULONG pcb, BOOL fIcon, WINCONVERSION* pconv) try {
    BYTEREADER rdr = MakeByteReader(pbWin, *pcb);
    PngDecoder decoder(pconv->apbOwnPels);
    std::vector<WINIMAGE> aImg = TakeEntries(&rdr, fIcon, decoder, pconv);
    MakeAlphaCopies(aImg, pconv->apbOwnPels);
    uint64_t cbTotal = 0;
    for (const WINIMAGE& img : aImg) cbTotal += HeaderBlockLength(img) + BitsLength(img);
    PBYTE pbNew = WriteConverted(aImg, cbTotal, fIcon);
    NoteConverted(pconv, aImg);
    *pcb = pbNew ? (ULONG)cbTotal : 0;
    return pbNew;
} catch (const std::bad_alloc&) {
    return nullptr;
}

}  // namespace

PBYTE ConvertWinFile(const BYTE* pbWin, PULONG pcb, BOOL fIcon, WINCONVERSION* pconv) {
    *pconv = WINCONVERSION{};
    return ConvertWinEntries(pbWin, pcb, fIcon, pconv);
}
