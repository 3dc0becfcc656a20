// The files the icon benchmarks load, built by the test fixture builder: an OS/2 2.x bitmap array
// of 32 colour images of 64 x 64, and Windows icons with 16, 32 and 48 (8 bits per pel) and
// 256 x 256 images (32 bits per pel, or PNG).
#ifndef TARVELO_BENCH_ICONFILE_BENCH_FILES_H
#define TARVELO_BENCH_ICONFILE_BENCH_FILES_H

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "pmbitmap.h"
#include "support/icon_builder.h"

namespace benchfiles {

using fixture::Bytes;

// A round picture with soft edges, as modern icons have: 0xAARRGGBB, top row first.
inline std::vector<uint32_t> Picture(uint32_t side) {
    std::vector<uint32_t> argb;
    const double c = (side - 1) / 2.0;
    for (uint32_t y = 0; y < side; ++y) {
        for (uint32_t x = 0; x < side; ++x) {
            const double d = std::hypot(x - c, y - c) / c;
            const uint32_t a = d < 0.9 ? 255 : d < 1.0 ? static_cast<uint32_t>((1.0 - d) * 2550) : 0;
            const uint32_t r = 255 * x / side, g = 255 * y / side, b = static_cast<uint32_t>(255 * (1 - d / 2));
            argb.push_back((a << 24) | (r << 16) | (g << 8) | (b & 0xFF));
        }
    }
    return argb;
}

// The picture as a 32-bit bitmap entry: alpha in the pels, the AND mask empty.
inline fixture::WinImage Bitmap32(uint32_t side) {
    fixture::WinImage img;
    img.cx = img.cy = side;
    img.bitCount = 32;
    const std::vector<uint32_t> argb = Picture(side);
    Bytes pels;
    for (uint32_t y = side; y-- > 0;)
        for (uint32_t x = 0; x < side; ++x) fixture::Put32(pels, argb[y * side + x]);
    img.xorBits = pels;
    img.andBits = Bytes(img.AndSize(), 0);
    return img;
}

inline fixture::WinImage Png(uint32_t side) {
    fixture::WinImage img;
    img.cx = img.cy = side;
    img.png = fixture::EncodePng(side, side, Picture(side));
    return img;
}

inline std::vector<fixture::WinImage> Small8BitImages() {
    std::vector<fixture::WinImage> images;
    for (uint32_t side : {16, 32, 48}) {
        fixture::WinImage img;
        img.cx = img.cy = side;
        img.bitCount = 8;
        img.seed = side;
        images.push_back(img);
    }
    return images;
}

inline Bytes Os2Array32() {
    std::vector<fixture::Os2Image> images;
    for (uint32_t i = 0; i < 32; ++i) {
        fixture::Os2Image img;
        img.type = BFT_COLORICON;
        img.cx = img.cy = 64;
        img.colourBitCount = 8;
        img.seed = i;
        images.push_back(img);
    }
    return fixture::Os2Array(fixture::Os2::V2, images);
}

inline Bytes WinIconBitmap256() {
    std::vector<fixture::WinImage> images = Small8BitImages();
    images.push_back(Bitmap32(256));
    return fixture::WinFile(1, images);
}

inline Bytes WinIconPng256() {
    std::vector<fixture::WinImage> images = Small8BitImages();
    images.push_back(Png(256));
    return fixture::WinFile(1, images);
}

// A Windows icon of seven 32-bit bitmaps with alpha, 16 to 256 pels: what desktops and converters
// are timed on as whole processes.
inline Bytes WinIconSeven32() {
    std::vector<fixture::WinImage> images;
    for (uint32_t side : {16, 24, 32, 48, 64, 128, 256}) images.push_back(Bitmap32(side));
    return fixture::WinFile(1, images);
}

inline Bytes WinIconPngOnly() { return fixture::WinFile(1, {Png(256)}); }

inline Bytes Png256() { return fixture::EncodePng(256, 256, Picture(256)); }

// Name and bytes of every file, as the comparison script writes them.
inline std::vector<std::pair<std::string, Bytes>> All() {
    return {
        {"os2-array-32x64.ico", Os2Array32()},
        {"win-8bit-and-256-bitmap.ico", WinIconBitmap256()},
        {"win-8bit-and-256-png.ico", WinIconPng256()},
        {"win-256-png-only.ico", WinIconPngOnly()},
        {"picture-256.png", Png256()},
    };
}

}  // namespace benchfiles

#endif
