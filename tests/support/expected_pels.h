// The pels images must show, as other people's tools drew them: expected/<file>/<backdrop>/NN.png
// beside the real files, and the comparison of decoded images with them.
#ifndef TARVELO_TESTS_SUPPORT_EXPECTED_PELS_H
#define TARVELO_TESTS_SUPPORT_EXPECTED_PELS_H

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "iconfile/iconfile.h"
#include "support/read_rgba.h"

// One image as it must look: cx x cy pels 0xRRGGBB, top row first.
struct ExpectedImage {
    uint32_t cx = 0;
    uint32_t cy = 0;
    std::vector<uint32_t> pels;
};

// <folder>/00.png, 01.png, ... up to the first number missing.
inline std::vector<ExpectedImage> ReadExpected(const std::filesystem::path& folder) {
    std::vector<ExpectedImage> images;
    for (int i = 0;; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%02d.png", i);
        ExpectedImage image;
        image.pels = ReadRgba(folder / name, &image.cx, &image.cy);
        if (image.pels.empty()) return images;
        for (uint32_t& pel : image.pels) pel &= 0xFFFFFF;
        images.push_back(std::move(image));
    }
}

// "" when the decoded images are the expected ones; else the first image that differs, how many
// of its pels do and the first of them (decoded pels run bottom row first, expected ones top
// first).
inline std::string Difference(const DecodedFile& decoded, const std::vector<ExpectedImage>& expected) {
    char text[160];
    if (decoded.images.size() != expected.size()) {
        std::snprintf(text, sizeof text, "%zu images, expected %zu", decoded.images.size(), expected.size());
        return text;
    }
    for (size_t i = 0; i < expected.size(); ++i) {
        const DecodedImage& got = decoded.images[i];
        const ExpectedImage& want = expected[i];
        if (static_cast<uint32_t>(got.cx) != want.cx || static_cast<uint32_t>(got.cy) != want.cy) {
            std::snprintf(text, sizeof text, "image %zu is %dx%d, expected %ux%u", i, static_cast<int>(got.cx),
                          static_cast<int>(got.cy), want.cx, want.cy);
            return text;
        }
        size_t cDiffer = 0;
        for (uint32_t y = 0; y < want.cy; ++y) {
            for (uint32_t x = 0; x < want.cx; ++x) {
                const size_t iGot = static_cast<size_t>(want.cy - 1 - y) * want.cx + x;
                const size_t iWant = static_cast<size_t>(y) * want.cx + x;
                const uint32_t g = got.pels[iGot], w = want.pels[iWant];
                if (g != w && cDiffer++ == 0)
                    std::snprintf(text, sizeof text, "at (%u, %u) from the top left 0x%06X, expected 0x%06X", x, y, g,
                                  w);
            }
        }
        if (cDiffer) return "image " + std::to_string(i) + ": " + std::to_string(cDiffer) + " pels differ, " + text;
    }
    return "";
}

#endif
