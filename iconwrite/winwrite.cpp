// Windows 3.x icon and cursor files: the directory, then each entry's device-independent bitmap
// (header, palette, colour rows, AND rows) in directory order.
#include "iconwrite/iconwrite_internal.h"

namespace {

constexpr uint32_t CB_DIRHEADER = 6, CB_DIRENTRY = 16, CB_INFOHEADER = 40;
constexpr uint16_t DIRTYPE_ICON = 1, DIRTYPE_CURSOR = 2;

uint32_t PaletteEntries(const PreparedImage& image) { return image.cBitCount <= 8 ? 1u << image.cBitCount : 0; }

// The colour rows (a monochrome image's are its XOR mask) and the AND rows.
uint32_t BitsBytes(const PreparedImage& image) {
    return (uint32_t)((RowBytes(image.cx, image.cBitCount) + RowBytes(image.cx, 1)) * image.cy);
}

uint32_t EntryBytes(const PreparedImage& image) { return CB_INFOHEADER + 4 * PaletteEntries(image) + BitsBytes(image); }

// The directory names sides of 256 and more as 0.
uint8_t DirectorySide(int32_t c) { return c >= 256 ? 0 : (uint8_t)c; }

}  // namespace

void WriteWindowsFile(const std::vector<PreparedImage>& images, const IconWriteOptions& options,
                      std::vector<uint8_t>& file) {
    file.clear();
    Append16(file, 0);
    Append16(file, options.fPointer ? DIRTYPE_CURSOR : DIRTYPE_ICON);
    Append16(file, (uint32_t)images.size());
    uint32_t offImage = CB_DIRHEADER + CB_DIRENTRY * (uint32_t)images.size();
    for (const PreparedImage& image : images) {
        file.push_back(DirectorySide(image.cx));
        file.push_back(DirectorySide(image.cy));
        file.push_back(image.cBitCount < 8 ? (uint8_t)PaletteEntries(image) : 0);
        file.push_back(0);
        // A cursor's entry holds its hotspot, counted from the top-left pel, where an icon's holds
        // its planes and depth.
        Append16(file, options.fPointer ? (uint32_t)image.xHotspot : 1);
        Append16(file, options.fPointer ? (uint32_t)image.yHotspot : image.cBitCount);
        Append32(file, EntryBytes(image));
        Append32(file, offImage);
        offImage += EntryBytes(image);
    }
    for (const PreparedImage& image : images) {
        Append32(file, CB_INFOHEADER);
        Append32(file, (uint32_t)image.cx);
        Append32(file, 2 * (uint32_t)image.cy);  // colour and AND rows together
        Append16(file, 1);
        Append16(file, image.cBitCount);
        Append32(file, 0);  // uncompressed
        Append32(file, BitsBytes(image));
        file.resize(file.size() + 16, 0);  // resolution, colours used and important
        for (uint32_t i = 0; i < PaletteEntries(image); ++i) Append32(file, image.table[i]);
        AppendRows(image, image.cBitCount == 1 ? BitmapPlane::Xor : BitmapPlane::Colour, file);
        AppendRows(image, BitmapPlane::And, file);
    }
}
