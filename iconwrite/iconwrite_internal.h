// What the files of iconwrite share among themselves: an image prepared for its layout, and the
// layouts that write prepared images.
#ifndef TARVELO_ICONWRITE_INTERNAL_H
#define TARVELO_ICONWRITE_INTERNAL_H

#include <cstdint>
#include <string>
#include <vector>

#include "iconwrite/iconwrite.h"
#include "pmbitmap.h"

enum class PelKind : uint8_t { Opaque, Transparent, Inverted };

// One image in the depth it is written in, top row first.
struct PreparedImage {
    int32_t cx = 0;
    int32_t cy = 0;
    // 1: monochrome, the masks alone (values 0 black, 1 white); 4 or 8: indexes into table; 24:
    // 0x00RRGGBB; 32: 0xAARRGGBB with the alpha kept.
    uint16_t cBitCount = 0;
    std::vector<uint32_t> table;   // 0x00RRGGBB, 2^cBitCount entries for 1, 4 and 8
    std::vector<uint32_t> values;  // per pel; a masked pel holds black, or white where Windows inverts
    std::vector<PelKind> kinds;
    int32_t xHotspot = 0;  // from the top-left pel
    int32_t yHotspot = 0;
};

// The depth, table and values of the picture for the layout and colour count of options.
bool PrepareImage(const IconPicture& picture, const IconWriteOptions& options, PreparedImage& image,
                  std::string& error);

// A mask bit of a pel: the AND bit is set where the pel does not show its own colour; the XOR
// bit (in OS/2 files the mask's lower half, in Windows monochrome images the colour bit) where it
// inverts or, in a monochrome image, is white.
inline bool AndBit(const PreparedImage& image, size_t i) { return image.kinds[i] != PelKind::Opaque; }
inline bool XorBit(const PreparedImage& image, size_t i) {
    return image.kinds[i] == PelKind::Inverted ||
           (image.cBitCount == 1 && image.kinds[i] == PelKind::Opaque && image.values[i] == 1);
}

// The rows of a bitmap cx pels wide, bottom row first, each padded to 4 bytes, as both families
// store them: the AND mask, the XOR mask, and the colour bits in the image's depth (32-bit pels
// as B, G, R, A; 24-bit as B, G, R; palette indexes packed from the high bit).
enum class BitmapPlane { And, Xor, Colour };
void AppendRows(const PreparedImage& image, BitmapPlane plane, std::vector<uint8_t>& out);

inline void Append16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back((uint8_t)v);
    out.push_back((uint8_t)(v >> 8));
}
inline void Append32(std::vector<uint8_t>& out, uint32_t v) {
    Append16(out, v);
    Append16(out, v >> 16);
}
inline void Put32At(std::vector<uint8_t>& out, size_t off, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[off + i] = (uint8_t)(v >> (8 * i));
}

// The picture of a plain PNG (8-bit truecolour with or without alpha, not interlaced, no chunk
// that changes its colours), pels as libpng gives them; FALSE, picture untouched, for any other
// file or any fault in it, which libpng is left to read or to word.
bool ReadPlainPng(const uint8_t* pb, size_t cb, IconPicture& picture);

void WriteOS2File(const std::vector<PreparedImage>& images, const IconWriteOptions& options,
                  std::vector<uint8_t>& file);
void WriteWindowsFile(const std::vector<PreparedImage>& images, const IconWriteOptions& options,
                      std::vector<uint8_t>& file);

#endif
