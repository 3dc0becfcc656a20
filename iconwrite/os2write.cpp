// OS/2 1.x and 2.x icon and pointer files, laid out as the real files of both versions are: a
// single image for one picture; for several a bitmap array whose headers all come first, element
// after element, and then the bits of each element in the same order, mask before colour.
#include "iconwrite/iconwrite_internal.h"

namespace {

// The sizes of the version's records.
struct OS2VERSION {
    bool fV2;
    uint32_t cbFileHeader;   // BITMAPFILEHEADER 26, BITMAPFILEHEADER2 78
    uint32_t cbArrayHeader;  // BITMAPARRAYFILEHEADER 40, BITMAPARRAYFILEHEADER2 92
    uint32_t cbTableEntry;   // RGB 3, RGB2 4
};
constexpr OS2VERSION kV1 = {false, 26, 40, 3};
constexpr OS2VERSION kV2 = {true, 78, 92, 4};
constexpr uint32_t CB_ARRAYFIELDS = 14;  // an array header's own fields, ahead of its file header

// The elements that real arrays mark for 1024 x 768 displays: the 40 x 40 and 20 x 20 images.
constexpr uint16_t CX_HIGHRESDISPLAY = 1024, CY_HIGHRESDISPLAY = 768;
// The resolution, in pels per metre, that real 2.x arrays give those elements' bitmaps.
constexpr uint32_t PELS_PER_METRE_HIGHRES = 3622;

bool IsHighResImage(const PreparedImage& image) { return image.cx == image.cy && (image.cx == 40 || image.cx == 20); }

bool IsColourImage(const PreparedImage& image) { return image.cBitCount != 1; }

uint32_t ColourTableEntries(const PreparedImage& image) { return image.cBitCount <= 8 ? 1u << image.cBitCount : 0; }

// What an element's headers take: the array fields when fArray, the mask's file header and
// two-entry table, and for a colour image its file header and table.
uint32_t HeaderLength(const PreparedImage& image, const OS2VERSION& v, bool fArray) {
    uint32_t cb = (fArray ? CB_ARRAYFIELDS : 0) + v.cbFileHeader + 2 * v.cbTableEntry;
    if (IsColourImage(image)) cb += v.cbFileHeader + ColourTableEntries(image) * v.cbTableEntry;
    return cb;
}

uint32_t MaskBytes(const PreparedImage& image) { return (uint32_t)(RowBytes(image.cx, 1) * 2 * image.cy); }

uint32_t ColourBytes(const PreparedImage& image) {
    return IsColourImage(image) ? (uint32_t)(RowBytes(image.cx, image.cBitCount) * image.cy) : 0;
}

// The hotspot as the files keep it, counted from the bottom row; an icon's is its centre.
void FileHotspot(const PreparedImage& image, bool fPointer, int32_t* px, int32_t* py) {
    if (!fPointer) {
        *px = image.cx / 2;
        *py = image.cy / 2;
        return;
    }
    *px = image.xHotspot;
    *py = image.cy - 1 - image.yHotspot;
}

// A file header with its information header: cy is the bitmap's height (the mask's is twice the
// image's), cclrImportant what real files give it (2 for the mask, 0 for the colour bitmap).
void AppendFileHeader(std::vector<uint8_t>& out, const OS2VERSION& v, uint16_t usType, const PreparedImage& image,
                      bool fPointer, uint32_t offBits, uint32_t cy, uint16_t cBitCount, uint32_t cclrImportant,
                      bool fHighRes) {
    int32_t xHotspot, yHotspot;
    FileHotspot(image, fPointer, &xHotspot, &yHotspot);
    Append16(out, usType);
    Append32(out, v.cbFileHeader);
    Append16(out, (uint16_t)xHotspot);
    Append16(out, (uint16_t)yHotspot);
    Append32(out, offBits);
    if (!v.fV2) {
        Append32(out, 12);
        Append16(out, (uint16_t)image.cx);
        Append16(out, (uint16_t)cy);
        Append16(out, 1);
        Append16(out, cBitCount);
        return;
    }
    const uint32_t ulResolution = fHighRes ? PELS_PER_METRE_HIGHRES : 0;
    Append32(out, 64);
    Append32(out, (uint32_t)image.cx);
    Append32(out, cy);
    Append16(out, 1);
    Append16(out, cBitCount);
    Append32(out, 0);  // ulCompression
    Append32(out, 0);  // cbImage
    Append32(out, ulResolution);
    Append32(out, ulResolution);
    Append32(out, 0);  // cclrUsed: the table has 2^n entries
    Append32(out, cclrImportant);
    out.resize(out.size() + 24, 0);  // units, reserved, recording, rendering, sizes, encoding, identifier
}

void AppendTableEntry(std::vector<uint8_t>& out, const OS2VERSION& v, uint32_t rgb) {
    out.push_back((uint8_t)rgb);
    out.push_back((uint8_t)(rgb >> 8));
    out.push_back((uint8_t)(rgb >> 16));
    if (v.fV2) out.push_back(0);
}

// The element's headers from the mask's file header on; offBits is where its mask bits go.
void AppendImageHeaders(std::vector<uint8_t>& out, const OS2VERSION& v, const PreparedImage& image, bool fPointer,
                        uint32_t offBits, bool fHighRes) {
    const bool fColour = IsColourImage(image);
    const uint16_t usType =
        fPointer ? (fColour ? BFT_COLORPOINTER : BFT_POINTER) : (fColour ? BFT_COLORICON : BFT_ICON);
    AppendFileHeader(out, v, usType, image, fPointer, offBits, 2 * (uint32_t)image.cy, 1, 2, fHighRes);
    AppendTableEntry(out, v, 0x000000);
    AppendTableEntry(out, v, 0xFFFFFF);
    if (!fColour) return;
    AppendFileHeader(out, v, usType, image, fPointer, offBits + MaskBytes(image), (uint32_t)image.cy, image.cBitCount,
                     0, fHighRes);
    for (uint32_t i = 0; i < ColourTableEntries(image); ++i) AppendTableEntry(out, v, image.table[i]);
}

// The mask, its lower half the XOR rows and its upper half the AND rows, then the colour bits.
void AppendImageBits(std::vector<uint8_t>& out, const PreparedImage& image) {
    AppendRows(image, BitmapPlane::Xor, out);
    AppendRows(image, BitmapPlane::And, out);
    if (IsColourImage(image)) AppendRows(image, BitmapPlane::Colour, out);
}

}  // namespace

void WriteOS2File(const std::vector<PreparedImage>& images, const IconWriteOptions& options,
                  std::vector<uint8_t>& file) {
    const OS2VERSION& v = options.layout == IconLayout::OS2v1 ? kV1 : kV2;
    const bool fArray = images.size() > 1;
    uint32_t offBits = 0;
    for (const PreparedImage& image : images) offBits += HeaderLength(image, v, fArray);
    file.clear();
    uint32_t offHeader = 0;
    for (size_t i = 0; i < images.size(); ++i) {
        const PreparedImage& image = images[i];
        const bool fHighRes = fArray && IsHighResImage(image);
        if (fArray) {
            const uint32_t offNext = i + 1 < images.size() ? offHeader + HeaderLength(image, v, true) : 0;
            Append16(file, BFT_BITMAPARRAY);
            Append32(file, v.cbArrayHeader);
            Append32(file, offNext);
            Append16(file, fHighRes ? CX_HIGHRESDISPLAY : 0);
            Append16(file, fHighRes ? CY_HIGHRESDISPLAY : 0);
        }
        AppendImageHeaders(file, v, image, options.fPointer, offBits, fHighRes && v.fV2);
        offHeader += HeaderLength(image, v, fArray);
        offBits += MaskBytes(image) + ColourBytes(image);
    }
    for (const PreparedImage& image : images) AppendImageBits(file, image);
}
