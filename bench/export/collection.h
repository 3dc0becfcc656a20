// A collection of icon and pointer files as people keep them, built by the test fixture
// builder: mostly 16 x 16 and 32 x 32 Windows icons at 4 or 8 bits per pel, some with large
// 32-bit images (bitmaps or PNG, up to 256 x 256), and OS/2 1.x and 2.x files among them.
#ifndef TARVELO_BENCH_EXPORT_COLLECTION_H
#define TARVELO_BENCH_EXPORT_COLLECTION_H

#include <string>
#include <utility>
#include <vector>

#include "iconfile/bench_files.h"
#include "pmbitmap.h"
#include "support/icon_builder.h"

namespace benchfiles {

inline fixture::WinImage Indexed(uint32_t side, uint16_t bitCount, uint32_t seed) {
    fixture::WinImage img;
    img.cx = img.cy = side;
    img.bitCount = bitCount;
    img.seed = seed;
    return img;
}

inline fixture::Os2Image Os2Colour(uint32_t side, uint16_t bitCount, uint32_t seed) {
    fixture::Os2Image img;
    img.type = BFT_COLORICON;
    img.cx = img.cy = side;
    img.colourBitCount = bitCount;
    img.seed = seed;
    return img;
}

// File i of the collection: its name (in a folder of 100) and its bytes. Of every 20 files: 9
// Windows icons of 16 and 32 at 4 or 8 bits, 3 of one 32 x 32 image, 2 cursors, 2 with 16 to 48
// at 8 bits and a 32-bit 48 x 48, 1 with a 32-bit 256 x 256 bitmap or PNG, 2 OS/2 2.x arrays
// and 1 OS/2 1.x pointer.
inline std::pair<std::string, Bytes> CollectionFile(uint32_t i) {
    const std::string folder = "set" + std::to_string(i / 100) + "/";
    const std::string stem = folder + "icon" + std::to_string(i);
    const uint16_t bits = i % 2 ? 4 : 8;
    switch (i % 20) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 8: return {stem + ".ico", fixture::WinFile(1, {Indexed(16, bits, i), Indexed(32, bits, i + 1)})};
        case 9:
        case 10:
        case 11: return {stem + ".ico", fixture::WinFile(1, {Indexed(32, bits, i)})};
        case 12:
        case 13: {
            fixture::WinImage img = Indexed(32, i % 2 ? 1 : 4, i);
            img.word4 = 3;
            img.word6 = 5;
            return {stem + ".cur", fixture::WinFile(2, {img})};
        }
        case 14:
        case 15: {
            std::vector<fixture::WinImage> images = Small8BitImages();
            images.push_back(Bitmap32(48));
            return {stem + ".ico", fixture::WinFile(1, images)};
        }
        case 16: return {stem + ".ico", i % 40 == 16 ? WinIconBitmap256() : WinIconPng256()};
        case 17:
        case 18:
            return {stem + ".ico", fixture::Os2Array(fixture::Os2::V2, {Os2Colour(16, 4, i), Os2Colour(32, 4, i + 1),
                                                                        Os2Colour(32, 8, i + 2)})};
        default: {
            fixture::Os2Image img;
            img.type = BFT_POINTER;
            img.seed = i;
            return {stem + ".ptr", fixture::Os2Single(fixture::Os2::V1, img)};
        }
    }
}

}  // namespace benchfiles

#endif
