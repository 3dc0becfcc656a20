// The plain PNG reader against libpng: every filter, both truecolour kinds and image data over
// several chunks give libpng's pels; every other kind of PNG, and damaged ones, are left to the
// decoder's PNG reader, which reads 16-bit and interlaced pictures pel for pel.
#include <gtest/gtest.h>
#include <zlib.h>
#include <png.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "iconwrite/iconwrite_internal.h"

namespace {

// Makes small PNG files in memory, reads them back and compares pels as 0xAARRGGBB words. WritePng
// turns a row of the fixture table into file bytes, which go to LibpngPels for the reference and
// to ReadPlainPng and ReadPictures for the check. The wide and interlaced test works out its
// expected pels by formula instead, so it doesn't depend on libpng's decoding. The damage test
// alters the bytes of one table entry, finding its place in the file with FindChunk.
struct Fixture {
    const char* what;
    int colourType;
    int bitDepth;
    int filters;
    int interlace;
    bool fGamma;    // a gAMA chunk that libpng corrects the pels by
    size_t cbIdat;  // at most this much image data in one chunk
    bool fPlain;    // read without libpng
};

// The order matters: LeavesDamagedFilesToLibpng takes entry 4, the RGB Paeth one, by its index.
const Fixture kFixtures[] = {
    {"RGB, no filter", PNG_COLOR_TYPE_RGB, 8, PNG_FILTER_NONE, PNG_INTERLACE_NONE, false, 8192, true},
    {"RGB, sub", PNG_COLOR_TYPE_RGB, 8, PNG_FILTER_SUB, PNG_INTERLACE_NONE, false, 8192, true},
    {"RGB, up", PNG_COLOR_TYPE_RGB, 8, PNG_FILTER_UP, PNG_INTERLACE_NONE, false, 8192, true},
    {"RGB, average", PNG_COLOR_TYPE_RGB, 8, PNG_FILTER_AVG, PNG_INTERLACE_NONE, false, 8192, true},
    {"RGB, Paeth", PNG_COLOR_TYPE_RGB, 8, PNG_FILTER_PAETH, PNG_INTERLACE_NONE, false, 8192, true},
    {"RGBA, every filter", PNG_COLOR_TYPE_RGBA, 8, PNG_ALL_FILTERS, PNG_INTERLACE_NONE, false, 8192, true},
    {"RGBA, Paeth", PNG_COLOR_TYPE_RGBA, 8, PNG_FILTER_PAETH, PNG_INTERLACE_NONE, false, 8192, true},
    {"RGBA, average, data in many chunks", PNG_COLOR_TYPE_RGBA, 8, PNG_FILTER_AVG, PNG_INTERLACE_NONE, false, 100,
     true},
    {"RGB, interlaced", PNG_COLOR_TYPE_RGB, 8, PNG_ALL_FILTERS, PNG_INTERLACE_ADAM7, false, 8192, false},
    {"RGBA, 16 bits", PNG_COLOR_TYPE_RGBA, 16, PNG_ALL_FILTERS, PNG_INTERLACE_NONE, false, 8192, false},
    {"grey", PNG_COLOR_TYPE_GRAY, 8, PNG_ALL_FILTERS, PNG_INTERLACE_NONE, false, 8192, false},
    {"palette", PNG_COLOR_TYPE_PALETTE, 8, PNG_FILTER_NONE, PNG_INTERLACE_NONE, false, 8192, false},
    {"RGB with a gamma of 1", PNG_COLOR_TYPE_RGB, 8, PNG_ALL_FILTERS, PNG_INTERLACE_NONE, true, 8192, false},
};

// Neither size is a multiple of 8, so the 8 by 8 interlace pattern is cut off at the right and
// bottom edges.
constexpr int CX = 37, CY = 23;

// libpng calls this many times for one file, in file order; the io pointer is the vector given to
// png_set_write_fn.
void Append(png_structp png, png_bytep data, png_size_t cb) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + cb);
}

// A picture of gradients, noise and partial alpha, written by libpng as the fixture says.
std::vector<uint8_t> WritePng(const Fixture& fixture) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        // Empty means failure: bytes written before the error are dropped, and the tests' ASSERTs
        // stop on the empty file.
        return {};
    }
    png_set_write_fn(png, &out, Append, nullptr);
    png_set_IHDR(png, info, CX, CY, fixture.bitDepth, fixture.colourType, fixture.interlace,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[256];
    // Red is the index itself, so no two entries are alike and a wrong index shows up as a wrong
    // pel.
    for (int i = 0; i < 256; ++i) palette[i] = {(png_byte)i, (png_byte)(255 - i), (png_byte)(i * 7)};
    if (fixture.colourType == PNG_COLOR_TYPE_PALETTE) png_set_PLTE(png, info, palette, 256);
    if (fixture.fGamma) png_set_gAMA_fixed(png, info, PNG_FP_1);
    // A single filter bit forces that filter on the rows; given several, libpng chooses for each
    // row, so the single-filter fixtures are what pin down each kind.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, fixture.filters);
    // libpng writes out an IDAT chunk whenever this buffer fills. The largest raw picture here is
    // 23 rows of 1 + 37 * 8 bytes, 6831 in all, so 8192 keeps the data in one chunk while 100
    // splits it.
    png_set_compression_buffer_size(png, fixture.cbIdat);
    png_write_info(png, info);
    const int cChannels = fixture.colourType == PNG_COLOR_TYPE_RGBA  ? 4
                          : fixture.colourType == PNG_COLOR_TYPE_RGB ? 3
                                                                     : 1;
    const int cbSample = fixture.bitDepth / 8;
    std::vector<std::vector<png_byte>> rows(CY, std::vector<png_byte>((size_t)CX * cChannels * cbSample));
    uint32_t seed = 26;
    for (int y = 0; y < CY; ++y)
        for (int x = 0; x < CX; ++x)
            for (int c = 0; c < cChannels * cbSample; ++c) {
                // A fixed seed and wrapping 32-bit arithmetic give the same picture on every run.
                // The noise is the top four bits, 0 to 15.
                seed = seed * 1103515245 + 12345;
                // c counts bytes, not samples, so at 16 bits a sample's two bytes come from
                // different gradients. At x = 2, y = 3 the four values are 14, 33, 25 and 127
                // before noise. Sums over 255 wrap in the cast; 8-bit alpha stays within 106 to
                // 179, never opaque or clear.
                const int smooth = c % 4 == 0 ? x * 7 : c % 4 == 1 ? y * 11 : c % 4 == 2 ? (x + y) * 5 : 128 + x - y;
                rows[y][(size_t)(x * cChannels * cbSample + c)] = (png_byte)(smooth + (seed >> 28));
            }
    std::vector<png_bytep> pointers;
    for (auto& row : rows) pointers.push_back(row.data());
    // Takes the whole picture and runs the interlace passes itself, so interlaced fixtures need no
    // loop of their own.
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// libpng's pels of the file as 0xAARRGGBB, or none when it cannot read it.
std::vector<uint32_t> LibpngPels(const std::vector<uint8_t>& bytes) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {};
    // The format names bytes in memory order, so it depends on the host: 0x80112233 lies as 33 22
    // 11 80 on a little-endian one, which is BGRA.
    image.format = std::endian::native == std::endian::little ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    std::vector<uint32_t> pels((size_t)image.width * image.height);
    // A row stride of 0 means tightly packed rows, top row first, matching the size of pels.
    if (!png_image_finish_read(&image, nullptr, pels.data(), 0, nullptr)) {
        png_image_free(&image);
        return {};
    }
    return pels;
}

void PutBe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = (uint8_t)(v >> (24 - 8 * i));
}

// The offset of the first chunk of the type.
size_t FindChunk(const std::vector<uint8_t>& bytes, const char* type) {
    // Chunks start after the 8-byte signature, and each takes 12 bytes besides its data: length,
    // type and CRC. IHDR holds 13, so the next chunk is at 8 + 25 = 33. The bound keeps the length
    // and type reads inside the file, and a length running past the end finishes the search.
    for (size_t off = 8; off + 12 <= bytes.size();) {
        const uint32_t cb =
            (uint32_t)bytes[off] << 24 | (uint32_t)bytes[off + 1] << 16 | bytes[off + 2] << 8 | bytes[off + 3];
        if (std::memcmp(&bytes[off + 4], type, 4) == 0) return off;
        off += (size_t)cb + 12;
    }
    return std::string::npos;
}

TEST(PlainPngTest, ReadsThePlainOnesAsLibpngDoesAndLeavesTheRest) {
    for (const Fixture& fixture : kFixtures) {
        const std::vector<uint8_t> bytes = WritePng(fixture);
        ASSERT_FALSE(bytes.empty()) << fixture.what;
        const std::vector<uint32_t> expected = LibpngPels(bytes);
        // Without this, a failed reference would be an empty list that an empty result could
        // match.
        ASSERT_EQ(expected.size(), (size_t)CX * CY) << fixture.what;
        IconPicture picture;
        EXPECT_EQ(ReadPlainPng(bytes.data(), bytes.size(), picture), fixture.fPlain) << fixture.what;
        if (fixture.fPlain) {
            EXPECT_EQ(picture.cx, CX) << fixture.what;
            EXPECT_EQ(picture.cy, CY) << fixture.what;
            EXPECT_EQ(picture.argb, expected) << fixture.what;
        }
        // The way every PNG is read, plain or not.
        std::vector<IconPicture> pictures;
        std::string error;
        ASSERT_TRUE(ReadPictures(bytes.data(), bytes.size(), false, pictures, error)) << fixture.what << error;
        EXPECT_EQ(pictures.at(0).argb, expected) << fixture.what;
    }
}

// 16-bit and interlaced pictures, marked as sRGB so that their samples are taken as they are: every
// pel in its row and column, each 16-bit sample v * 257 read as v.
TEST(PlainPngTest, ReadsWideAndInterlacedPicturesPelForPel) {
    const struct {
        const char* what;
        int colourType;
        int bitDepth;
        int interlace;
    } layouts[] = {
        {"RGBA, 16 bits, interlaced", PNG_COLOR_TYPE_RGBA, 16, PNG_INTERLACE_ADAM7},
        {"RGB, 16 bits, interlaced", PNG_COLOR_TYPE_RGB, 16, PNG_INTERLACE_ADAM7},
        {"RGBA, 16 bits", PNG_COLOR_TYPE_RGBA, 16, PNG_INTERLACE_NONE},
        {"RGBA, interlaced", PNG_COLOR_TYPE_RGBA, 8, PNG_INTERLACE_ADAM7},
    };
    for (const auto& layout : layouts) {
        const bool fAlpha = layout.colourType == PNG_COLOR_TYPE_RGBA;
        const int cChannels = fAlpha ? 4 : 3, cbSample = layout.bitDepth / 8;
        std::vector<uint32_t> expected;
        std::vector<std::vector<png_byte>> rows(CY);
        for (int y = 0; y < CY; ++y)
            for (int x = 0; x < CX; ++x) {
                // At x = 2, y = 3 this is 0xEA210C0C. Red depends only on the row and green only
                // on the column, and neither wraps at this size, so any misplaced pel differs from
                // the one expected.
                const uint32_t argb = (fAlpha ? 255u - 7u * (uint32_t)y : 255u) << 24 | (uint32_t)(11 * y) << 16 |
                                      (uint32_t)(6 * x) << 8 | (uint32_t)((x * y + 3 * x) & 0xFF);
                expected.push_back(argb);
                for (int c = 0; c < cChannels; ++c) {
                    const png_byte v = (png_byte)(argb >> (c == 3 ? 24 : 16 - 8 * c));
                    // Repeating the byte makes the 16-bit sample: 0x21 becomes 0x2121, which is 33
                    // * 257.
                    rows[y].insert(rows[y].end(), (size_t)cbSample, v);
                }
            }
        std::vector<uint8_t> bytes;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_set_write_fn(png, &bytes, Append, nullptr);
        png_set_IHDR(png, info, CX, CY, layout.bitDepth, layout.colourType, layout.interlace,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
        png_write_info(png, info);
        std::vector<png_bytep> pointers;
        for (auto& row : rows) pointers.push_back(row.data());
        png_write_image(png, pointers.data());
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        std::vector<IconPicture> pictures;
        std::string error;
        ASSERT_TRUE(ReadPictures(bytes.data(), bytes.size(), false, pictures, error)) << layout.what << error;
        EXPECT_EQ(pictures.at(0).cx, CX) << layout.what;
        EXPECT_EQ(pictures.at(0).cy, CY) << layout.what;
        EXPECT_EQ(pictures.at(0).argb, expected) << layout.what;
    }
}

// A fault in a plain file leaves it to libpng, which says what is wrong with it.
TEST(PlainPngTest, LeavesDamagedFilesToLibpng) {
    const std::vector<uint8_t> plain = WritePng(kFixtures[4]);
    const size_t iIdat = FindChunk(plain, "IDAT");
    ASSERT_NE(iIdat, std::string::npos);
    // Works on a copy. The CRC covers the type and data but not the length, hence the start at
    // offset 4 and the cb + 4 bytes; it is stored straight after the data.
    auto withCrcRedone = [&](std::vector<uint8_t> bytes) {
        const uint32_t cb =
            (uint32_t)bytes[iIdat] << 24 | (uint32_t)bytes[iIdat + 1] << 16 | bytes[iIdat + 2] << 8 | bytes[iIdat + 3];
        PutBe32(&bytes[iIdat + 8 + cb], (uint32_t)crc32(0, &bytes[iIdat + 4], cb + 4));
        return bytes;
    };
    std::vector<uint8_t> badCrc = plain, badData = plain, badFilter = plain;
    // Offset 20 is byte 12 of the chunk's data, past the 8 bytes of length and type and the zlib
    // header, so the length stays intact for withCrcRedone.
    badCrc[iIdat + 20] ^= 0x55;
    badData[iIdat + 20] ^= 0x55;
    // With the CRC made to match again, only the image data itself can give the damage away.
    badData = withCrcRedone(badData);
    // Cutting 20 bytes takes the 12 of IEND, the IDAT chunk's CRC and the last 4 bytes of its
    // data, the zlib checksum; the last case loses IEND alone.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } damaged[] = {
        {"a wrong CRC", badCrc},
        {"damaged image data", badData},
        {"cut short", std::vector<uint8_t>(plain.begin(), plain.begin() + (long)plain.size() - 20)},
        {"no IEND", std::vector<uint8_t>(plain.begin(), plain.begin() + (long)FindChunk(plain, "IEND"))},
    };
    for (const auto& file : damaged) {
        IconPicture picture;
        EXPECT_FALSE(ReadPlainPng(file.bytes.data(), file.bytes.size(), picture)) << file.what;
        std::vector<IconPicture> pictures;
        std::string error;
        // The general reader need not fail on each of these: it has to succeed exactly when libpng
        // does on the same bytes.
        EXPECT_EQ(ReadPictures(file.bytes.data(), file.bytes.size(), false, pictures, error),
                  !LibpngPels(file.bytes).empty())
            << file.what;
    }
}

}  // namespace
