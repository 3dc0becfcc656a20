// PNGs of every layout for the tests and the fuzzers' seeds, written by libpng: each colour type,
// depth and interlacing, with or without transparency, gamma, sRGB and chunks the pels do not need.
#ifndef TARVELO_TESTS_SUPPORT_PNG_WRITER_H
#define TARVELO_TESTS_SUPPORT_PNG_WRITER_H

#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "support/icon_builder.h"

namespace fixture {

// How a test PNG is laid out: its colour type, depth and interlacing, and the chunks beside the
// image's own.
struct PngLayout {
    const char* name;
    int colorType;
    int bitDepth;
    bool interlaced = false;
    bool transparency = false;  // a tRNS chunk
    png_fixed_point gamma = 0;  // a gAMA chunk when not 0
    bool srgb = false;          // an sRGB chunk
    bool otherChunks = false;   // text, time, a colour profile that cannot be read, a private chunk
};

// Appends a chunk of that type and data, with its checksum.
inline void PutPngChunk(Bytes& b, const char* type, const Bytes& data) {
    auto put32be = [&](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<uint8_t>(v >> shift));
    };
    put32be(static_cast<uint32_t>(data.size()));
    const size_t offType = b.size();
    b.insert(b.end(), type, type + 4);
    Append(b, data);
    put32be(static_cast<uint32_t>(crc32(0, &b[offType], static_cast<uInt>(4 + data.size()))));
}

// libpng's writer with its output in `out`, for the fixtures that set chunks libpng's simplified
// writer does not.
struct PngWriter {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Bytes out;

    PngWriter() {
        png_set_write_fn(
            png, &out,
            [](png_structp p, png_bytep data, png_size_t n) {
                Bytes& b = *static_cast<Bytes*>(png_get_io_ptr(p));
                b.insert(b.end(), data, data + n);
            },
            nullptr);
    }
    PngWriter(const PngWriter&) = delete;
    PngWriter& operator=(const PngWriter&) = delete;
    ~PngWriter() { png_destroy_write_struct(&png, &info); }
};

// A cx x cy PNG of that layout, written by libpng, its samples a pattern.
inline Bytes WritePng(const PngLayout& layout, uint32_t cx, uint32_t cy) {
    PngWriter writer;
    png_structp png = writer.png;
    png_infop info = writer.info;
    png_set_IHDR(png, info, cx, cy, layout.bitDepth, layout.colorType,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    const int cEntries = 1 << layout.bitDepth;
    std::vector<png_color> palette(static_cast<size_t>(cEntries));
    std::vector<png_byte> alphas(static_cast<size_t>(cEntries));
    for (int i = 0; i < cEntries; ++i) {
        palette[i] = {static_cast<png_byte>(i * 37), static_cast<png_byte>(255 - i * 11),
                      static_cast<png_byte>(i * 97)};
        alphas[i] = static_cast<png_byte>(i * 53);
    }
    if (layout.colorType == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette.data(), cEntries);
    png_color_16 transparent{};
    transparent.red = transparent.green = transparent.blue = transparent.gray = 1;
    if (layout.transparency)
        png_set_tRNS(png, info, alphas.data(), layout.colorType == PNG_COLOR_TYPE_PALETTE ? cEntries : 0, &transparent);
    if (layout.gamma) png_set_gAMA_fixed(png, info, layout.gamma);
    if (layout.srgb) png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
    png_text text{};
    text.compression = PNG_TEXT_COMPRESSION_NONE;
    text.key = const_cast<char*>("Comment");
    text.text = const_cast<char*>("a comment");
    png_time time{2024, 5, 6, 7, 8, 9};
    if (layout.otherChunks) {
        png_set_text(png, info, &text, 1);
        png_set_tIME(png, info, &time);
    }
    png_write_info(png, info);
    const int cChannels = png_get_channels(png, info);
    const size_t cbRow = (static_cast<size_t>(cx) * cChannels * layout.bitDepth + 7) / 8;
    const Bytes rows = Pattern(cbRow * cy, 7);
    std::vector<png_bytep> apRows(cy);
    for (uint32_t y = 0; y < cy; ++y) apRows[y] = const_cast<png_bytep>(&rows[y * cbRow]);
    png_write_image(png, apRows.data());
    png_write_end(png, info);
    Bytes out = std::move(writer.out);
    if (layout.otherChunks) {
        // A colour profile that does not inflate and a private chunk, right behind the header.
        constexpr size_t kAfterHeader = 8 + 25;
        Bytes b(out.begin(), out.begin() + kAfterHeader);
        PutPngChunk(b, "iCCP", Bytes{'p', 0, 0, 1, 2, 3});
        PutPngChunk(b, "prVt", Pattern(300, 1));
        b.insert(b.end(), out.begin() + kAfterHeader, out.end());
        out = b;
    }
    return out;
}

}  // namespace fixture

#endif
