// The PNG decoder: the pels it gives against libpng's own simplified reader, what it makes of
// chunks that claim more than the entry holds, and how often the PNG entries of a file are
// decoded. libpng's first step of a decoding is wrapped at link time and counted, so that work is
// measured by what is done, not by the clock.
#include <gtest/gtest.h>
#include <png.h>

#include <atomic>
#include <cstring>
#include <string>

#include "iconfile/iconfile.h"
#include "iconfile/winpng.h"
#include "support/amplifying_files.h"
#include "support/png_writer.h"

namespace {

std::atomic<int> cDecodings{0};

constexpr BACKDROP kWhite = {0xFFFFFF, 0xFFFFFF, 0};

struct Outcome {
    int cDecodings;
    size_t cImages;
    std::vector<std::string> reasons;  // why PNG entries were skipped, in order
};

Outcome Decode(const fixture::Bytes& file) {
    cDecodings = 0;
    DecodedFile decoded;
    DecodeIconImages(file.data(), static_cast<ULONG>(file.size()), TRUE, kWhite, decoded);
    Outcome outcome{cDecodings, decoded.images.size(), {}};
    for (const SKIPPEDIMAGE& skipped : decoded.skipped)
        if (std::string(skipped.pszReason).starts_with("is a PNG")) outcome.reasons.push_back(skipped.pszReason);
    return outcome;
}

fixture::WinImage PngEntry(const fixture::Bytes& png) {
    fixture::WinImage img;
    img.png = png;
    return img;
}

const std::string kBudget = "is a PNG that would take the decoding of the file's PNGs past its budget";
const std::string kBroken = "is a PNG whose data cannot be decoded";

// The hostile file as found: 21 entries naming one 1024 x 1024 PNG of 16 bits per channel,
// interlaced, one naming a copy cut short, and 45 MiB of padding that raises the converter's
// limit so far that all 22 fit. The PNG is decoded once; the cut copy would go past the budget.
TEST(PngDecoding, ManyEntriesNamingOneLargePngDecodeItOnce) {
    const fixture::Bytes png = fixture::Interlaced16BitPng(1024);
    const Outcome outcome = Decode(fixture::PngCopiesAndATruncatedOne(png, 21, 45u << 20));
    EXPECT_EQ(outcome.cDecodings, 1);
    EXPECT_GE(outcome.cImages, 1u);
    EXPECT_EQ(outcome.reasons.back(), kBudget);
}

TEST(PngDecoding, EachDistinctPngOnceAndNoneAgainAfterAFailure) {
    std::vector<uint32_t> argb(16 * 16, 0x80FF8000);
    const fixture::Bytes a = fixture::EncodePng(16, 16, argb);
    argb.assign(argb.size(), 0xFF0000FF);
    const fixture::Bytes b = fixture::EncodePng(16, 16, argb);
    const fixture::Bytes cut(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(a.size() - 20));
    const fixture::Bytes large = fixture::Interlaced16BitPng(1024);
    // Padding lets the converter make both large images.
    fixture::Bytes twoLarge = fixture::WinFile(1, {PngEntry(large), PngEntry(a), PngEntry(large)});
    twoLarge.resize(twoLarge.size() + (8u << 20));
    const struct {
        const char* name;
        fixture::Bytes file;
        Outcome expected;
    } cases[] = {
        {"a broken PNG between good ones",
         fixture::WinFile(1, {PngEntry(a), PngEntry(cut), PngEntry(b)}),
         {3, 2, {kBroken}}},
        {"a failed PNG named twice is tried once",
         fixture::WinFileSharingOneImage(1, PngEntry(cut), 5),
         {1, 0, {kBroken, kBroken, kBroken, kBroken, kBroken}}},
        // Two copies of one large PNG at two offsets are two PNGs: the second, by its header
        // alone, would take more than is left.
        {"a second large PNG past the budget is not decoded", twoLarge, {2, 2, {kBudget}}},
        // Each PNG ends where its text chunk would begin, before its data: each is tried once.
        {"32 PNGs whose text chunks claim 2 GiB",
         fixture::WinFileOfPngsClaimingHugeTextChunks(32),
         {32, 0, std::vector<std::string>(32, kBroken)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = Decode(c.file);
        EXPECT_EQ(outcome.cDecodings, c.expected.cDecodings);
        EXPECT_EQ(outcome.cImages, c.expected.cImages);
        EXPECT_EQ(outcome.reasons, c.expected.reasons);
    }
}

// The pels libpng's simplified reader gives, as DecodePngImage stores them: B, G, R, A, bottom
// row first; empty when it refuses the PNG.
fixture::Bytes SimplifiedReaderPels(const fixture::Bytes& png) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return {};
    image.format = PNG_FORMAT_BGRA;
    fixture::Bytes pels(PNG_IMAGE_SIZE(image));
    const png_int_32 stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
    if (!png_image_finish_read(&image, nullptr, pels.data(), stride, nullptr)) return {};
    return pels;
}

fixture::Bytes DecodedPels(const fixture::Bytes& png, uint32_t cx, uint32_t cy) {
    fixture::Bytes pels(4 * static_cast<size_t>(cx) * cy, 0xEE);
    if (!DecodePngImage(png.data(), static_cast<ULONG>(png.size()), cx, cy, pels.data())) return {};
    return pels;
}

// Every colour type and depth, interlaced or not, with transparency, a gamma of their own or
// sRGB, and with chunks that the pels do not need: the pels are those libpng's own simplified
// reader gives for the picture stored without interlacing. (That reader gets interlaced pictures
// of 16 bits per sample wrong.)
TEST(PngDecoding, GivesThePelsOfLibpngsSimplifiedReader) {
    constexpr png_fixed_point kLinear = PNG_FP_1, kDark = 70000;
    const fixture::PngLayout layouts[] = {
        {"grey 1", PNG_COLOR_TYPE_GRAY, 1},
        {"grey 2 with transparency", PNG_COLOR_TYPE_GRAY, 2, false, true},
        {"grey 4 interlaced", PNG_COLOR_TYPE_GRAY, 4, true},
        {"grey 8 with gamma 1.0", PNG_COLOR_TYPE_GRAY, 8, false, false, kLinear},
        {"grey 16", PNG_COLOR_TYPE_GRAY, 16},
        {"grey 16 with sRGB", PNG_COLOR_TYPE_GRAY, 16, false, false, 0, true},
        {"grey and alpha 8", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
        {"grey and alpha 16 interlaced", PNG_COLOR_TYPE_GRAY_ALPHA, 16, true},
        {"palette 1", PNG_COLOR_TYPE_PALETTE, 1},
        {"palette 4 with transparency", PNG_COLOR_TYPE_PALETTE, 4, false, true},
        {"palette 8 with transparency, interlaced", PNG_COLOR_TYPE_PALETTE, 8, true, true},
        {"RGB 8", PNG_COLOR_TYPE_RGB, 8},
        {"RGB 8 with transparency and gamma", PNG_COLOR_TYPE_RGB, 8, false, true, kDark},
        {"RGB 16 with gamma 1.0", PNG_COLOR_TYPE_RGB, 16, false, false, kLinear},
        {"RGBA 8", PNG_COLOR_TYPE_RGB_ALPHA, 8},
        {"RGBA 8 interlaced with other chunks", PNG_COLOR_TYPE_RGB_ALPHA, 8, true, false, 0, false, true},
        {"RGBA 8 with gamma and other chunks", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, kDark, false, true},
        {"RGBA 16", PNG_COLOR_TYPE_RGB_ALPHA, 16},
        {"RGBA 16 with sRGB, interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 16, true, false, 0, true},
    };
    for (const fixture::PngLayout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        fixture::PngLayout flat = layout;
        flat.interlaced = false;
        const fixture::Bytes expected = SimplifiedReaderPels(fixture::WritePng(flat, 13, 7));
        ASSERT_EQ(expected.size(), 4u * 13 * 7);
        EXPECT_EQ(DecodedPels(fixture::WritePng(layout, 13, 7), 13, 7), expected);
    }
}

// A chunk whose length runs past the PNG's bytes ends the PNG where it begins: before the data,
// nothing is decoded; behind them, the picture is whole. Bytes behind the end chunk are not read.
// An ancillary chunk the pels do not need is passed over; a critical one no reader knows fails it.
TEST(PngDecoding, AChunkRunningPastTheBytesEndsThePng) {
    const fixture::Bytes png = fixture::EncodePng(5, 3, std::vector<uint32_t>(15, 0x80336699));
    const fixture::Bytes pels = SimplifiedReaderPels(png);
    ASSERT_FALSE(pels.empty());
    constexpr size_t kEndChunk = 12;
    auto withChunkHeader = [&](size_t off, uint32_t cbClaimed, const char* type) {
        fixture::Bytes b(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(off));
        for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<uint8_t>(cbClaimed >> shift));
        b.insert(b.end(), type, type + 4);
        b.insert(b.end(), png.begin() + static_cast<std::ptrdiff_t>(off), png.end());
        return b;
    };
    auto withChunk = [&](size_t off, const char* type) {
        fixture::Bytes b(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(off));
        fixture::PutPngChunk(b, type, fixture::Bytes{1, 2, 3});
        b.insert(b.end(), png.begin() + static_cast<std::ptrdiff_t>(off), png.end());
        return b;
    };
    const size_t kAfterHeader = 8 + 25, kBeforeEnd = png.size() - kEndChunk;
    fixture::Bytes afterEnd = png;
    afterEnd.insert(afterEnd.end(), {0x7F, 0xFF, 0xFF, 0xF0, 't', 'E', 'X', 't'});
    const struct {
        const char* name;
        fixture::Bytes png;
        bool decoded;
    } cases[] = {
        {"a text chunk claiming 2 GiB before the data", withChunkHeader(kAfterHeader, 0x7FFFFFF0, "tEXt"), false},
        {"a profile claiming 2 GiB before the data", withChunkHeader(kAfterHeader, 0x7FFFFFF0, "iCCP"), false},
        {"a length past PNG's limit before the data", withChunkHeader(kAfterHeader, 0x80000000, "tEXt"), false},
        {"the data claiming one byte more than there is", withChunkHeader(kAfterHeader, 0x0000FFFF, "IDAT"), false},
        {"a critical chunk no reader knows before the data", withChunk(kAfterHeader, "CRIT"), false},
        {"a private ancillary chunk before the data", withChunk(kAfterHeader, "prVt"), true},
        {"a text chunk claiming 2 GiB behind the data", withChunkHeader(kBeforeEnd, 0x7FFFFFF0, "tEXt"), true},
        {"a chunk header cut short behind the data",
         fixture::Bytes(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(kBeforeEnd + 5)), true},
        {"a chunk claiming 2 GiB behind the end chunk", afterEnd, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DecodedPels(c.png, 5, 3), c.decoded ? pels : fixture::Bytes{});
    }
    EXPECT_TRUE(DecodedPels(png, 5, 4).empty()) << "a height other than the header's";
}

}  // namespace

// Every decoding the converter starts begins here.
extern "C" void __real_png_read_info(png_structrp png, png_inforp info);
extern "C" void __wrap_png_read_info(png_structrp png, png_inforp info) {
    ++cDecodings;
    __real_png_read_info(png, info);
}
