// How often the PNG entries of a file are decoded: libpng's last step of a decoding is wrapped at
// link time and counted, so that work is measured by what is done, not by the clock.
#include <gtest/gtest.h>
#include <png.h>

#include <atomic>
#include <string>

#include "iconfile/iconfile.h"
#include "support/amplifying_files.h"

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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = Decode(c.file);
        EXPECT_EQ(outcome.cDecodings, c.expected.cDecodings);
        EXPECT_EQ(outcome.cImages, c.expected.cImages);
        EXPECT_EQ(outcome.reasons, c.expected.reasons);
    }
}

}  // namespace

// Every decoding the converter starts ends here.
extern "C" int __real_png_image_finish_read(png_imagep image, png_const_colorp background, void* buffer,
                                            png_int_32 row_stride, void* colormap);
extern "C" int __wrap_png_image_finish_read(png_imagep image, png_const_colorp background, void* buffer,
                                            png_int_32 row_stride, void* colormap) {
    ++cDecodings;
    return __real_png_image_finish_read(image, background, buffer, row_stride, colormap);
}
