// The Windows converters: the OS/2 2.x buffers they write, byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "iconfile/iconfile.h"
#include "support/amplifying_files.h"
#include "support/icon_builder.h"

using fixture::Bytes;
using fixture::Get16;
using fixture::Get32;
using fixture::WinFile;
using fixture::WinImage;

namespace {

// These are the type words given to WinFile. They do not choose the converter: Convert's second
// argument does, so a test can feed an icon file to the cursor converter.
constexpr uint16_t kIcon = 1, kCursor = 2;

// cb goes in as the file's length and comes back as the length of the new buffer, which the caller
// owns and releases with std::free. The range is built from cb alone, so a conversion that yields
// nothing has to set it to 0 to give an empty result here.
Bytes Convert(const Bytes& win, bool icon) {
    ULONG cb = static_cast<ULONG>(win.size());
    PBYTE pbNew = icon ? ConvertWinIcon(win.data(), &cb) : ConvertWinCursor(win.data(), &cb);
    Bytes out(pbNew, pbNew + cb);
    std::free(pbNew);
    return out;
}

// off + n must not pass the end of b. The tests therefore check the total size with ASSERT_EQ
// first, which ends the test before a slice of a shorter result is taken.
Bytes Slice(const Bytes& b, size_t off, size_t n) { return Bytes(b.begin() + off, b.begin() + off + n); }

bool AllZero(const Bytes& b, size_t off, size_t n) {
    for (size_t i = off; i < off + n; ++i)
        if (b[i]) return false;
    return true;
}

// The expected values that differ from header to header, in the order the tests' brace lists give
// them. The two sizes that are the same in each header, 78 and 64, are checked by ExpectHeader2
// itself.
struct Header2 {
    uint16_t type;
    uint16_t xHotspot, yHotspot;
    uint32_t offBits;
    uint32_t cx, cy;
    uint16_t planes, bitCount;
    uint32_t clrImportant;
};

// Checks all 78 bytes of a BITMAPFILEHEADER2: the named fields, and zero everywhere else.
void ExpectHeader2(const Bytes& b, size_t off, const Header2& h) {
    SCOPED_TRACE("header at " + std::to_string(off));
    const uint8_t* p = b.data() + off;
    EXPECT_EQ(Get16(p), h.type);
    // 78 is the 14 bytes in front of the information header plus its own 64, which is the length
    // checked at offset 14.
    EXPECT_EQ(Get32(p + 2), 78u);
    EXPECT_EQ(Get16(p + 6), h.xHotspot);
    EXPECT_EQ(Get16(p + 8), h.yHotspot);
    EXPECT_EQ(Get32(p + 10), h.offBits);
    EXPECT_EQ(Get32(p + 14), 64u);
    EXPECT_EQ(Get32(p + 18), h.cx);
    EXPECT_EQ(Get32(p + 22), h.cy);
    EXPECT_EQ(Get16(p + 26), h.planes);
    EXPECT_EQ(Get16(p + 28), h.bitCount);
    EXPECT_EQ(Get32(p + 50), h.clrImportant);
    // The two zero ranges close the gaps between the named fields: 30 to 49 in front of
    // cclrImportant at 50, then 54 to 77, the last byte of the header.
    EXPECT_TRUE(AllZero(b, off + 30, 20)) << "compression to cclrUsed";
    EXPECT_TRUE(AllZero(b, off + 54, 24)) << "fields after cclrImportant";
}

// The colour table expected behind each mask header: entry 0 black, entry 1 white, four bytes
// each.
const Bytes kBlackWhite = {0, 0, 0, 0, 255, 255, 255, 0};

// word4 and word6 are the two directory words that the cursor converter takes as the hotspot and
// the icon converter ignores.
WinImage Mono32(uint16_t hx, uint16_t hy) {
    WinImage img;
    img.word4 = hx;
    img.word6 = hy;
    img.palette = Bytes{0x10, 0x20, 0x30, 0, 0x40, 0x50, 0x60, 0};  // two other colours
    return img;
}

// 32 x 32 at 4 bits: 64 bytes of palette, 512 of XOR bits (32 rows of 16) and 128 of AND bits (32
// rows of 4).
WinImage Colour16(uint16_t hx, uint16_t hy) {
    WinImage img;
    img.bitCount = 4;
    img.word4 = hx;
    img.word6 = hy;
    img.seed = 2;
    return img;
}

// 16 x 16 at 8 bits: 1024 bytes of palette, 256 of XOR bits and 64 of AND bits, as each 2-byte
// mask row is padded to 4.
WinImage Colour256Small(uint16_t hx, uint16_t hy) {
    WinImage img;
    img.cx = img.cy = 16;
    img.bitCount = 8;
    img.word4 = hx;
    img.word6 = hy;
    img.seed = 3;
    return img;
}

// 356 is 78 of header, 8 of colour table, 256 of bits and 14 zero bytes at the end. The bits thus
// start at 86, and the header's height is 64 because both halves are stacked in one bitmap.
TEST(ConvertWinCursor, OneMonochromeImageIs356Bytes) {
    const WinImage img = Mono32(5, 7);
    ASSERT_EQ(img.XorSize() + img.AndSize(), 256u);
    const Bytes out = Convert(WinFile(kCursor, {img}), false);
    ASSERT_EQ(out.size(), 356u);
    ExpectHeader2(out, 0, {BFT_POINTER, 5, 7, 86, 32, 64, 1, 1, 2});
    EXPECT_EQ(Slice(out, 78, 8), kBlackWhite) << "black and white, whatever the Windows palette holds";
    // Rows run bottom-up, so the XOR bits come first as the lower half and the AND bits follow as
    // the upper half.
    Bytes bits = img.Xor();
    fixture::Append(bits, img.And());
    EXPECT_EQ(Slice(out, 86, 256), bits);
    EXPECT_TRUE(AllZero(out, 342, 14));
}

TEST(ConvertWinIcon, HotspotIsTheCentreAndTheTypeIsIcon) {
    const Bytes out = Convert(WinFile(kIcon, {Mono32(5, 7)}), true);
    ASSERT_EQ(out.size(), 356u);
    ExpectHeader2(out, 0, {BFT_ICON, 16, 16, 86, 32, 64, 1, 1, 2});

    // An odd size shows the rounding: 33 / 2 gives a hotspot of 16. A row of 33 bits needs 5 bytes
    // and is padded to 8, so the mask takes 8 * 66 = 528 bytes.
    WinImage odd;
    odd.cx = 33;
    odd.cy = 33;  // biHeight 66
    const Bytes oddOut = Convert(WinFile(kIcon, {odd}), true);
    ASSERT_EQ(oddOut.size(), 100u + 8 * 66) << "mask rows of 8 bytes";
    ExpectHeader2(oddOut, 0, {BFT_ICON, 16, 16, 86, 33, 66, 1, 1, 2});
}

// A colour image has two headers, each followed by its table, and then the bits of both: 78 + 8 +
// 78 + 64 = 228 is where the mask starts, 228 + 256 = 484 where the colour bits start, and 484 +
// 512 + 14 = 1010 the total.
TEST(ConvertWinCursor, One16ColourImageIs1010Bytes) {
    const WinImage img = Colour16(9, 11);
    ASSERT_EQ(img.XorSize() + img.AndSize(), 640u);
    const Bytes out = Convert(WinFile(kCursor, {img}), false);
    ASSERT_EQ(out.size(), 1010u);
    ExpectHeader2(out, 0, {BFT_COLORPOINTER, 9, 11, 228, 32, 64, 1, 1, 2});
    EXPECT_EQ(Slice(out, 78, 8), kBlackWhite);
    ExpectHeader2(out, 86, {BFT_COLORPOINTER, 9, 11, 484, 32, 32, 1, 4, 16});
    EXPECT_EQ(Slice(out, 164, 64), img.Palette());
    // The XOR bits are in the colour bitmap here, so the mask's lower half stays zero and only its
    // upper half carries the AND bits.
    EXPECT_TRUE(AllZero(out, 228, 128)) << "lower mask half";
    EXPECT_EQ(Slice(out, 356, 128), img.And());
    EXPECT_EQ(Slice(out, 484, 512), img.Xor());
    EXPECT_TRUE(AllZero(out, 996, 14));
}

TEST(ConvertWinCursor, ThreeImagesMakeABitmapArrayOf2952Bytes) {
    const WinImage a = Mono32(5, 7), b = Colour16(9, 11);
    // No pel of the third is transparent, so its palette (which has no black) and bits are
    // copied as they are.
    WinImage c = Colour256Small(3, 2);
    c.andBits = Bytes(c.AndSize(), 0);
    const Bytes out = Convert(WinFile(kCursor, {a, b, c}), false);
    ASSERT_EQ(out.size(), 2952u);
    // Each block is a 14-byte array header, then the image's headers and tables. The first takes
    // 14 + 78 + 8 = 100 bytes, the second 100 + 78 + 64 = 242, which puts the third at 342.
    // Offsets count from the start of the file, and a next offset of 0 ends the chain.
    const size_t blocks[] = {0, 100, 342};
    const uint32_t next[] = {100, 342, 0};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Get16(&out[blocks[i]]), BFT_BITMAPARRAY);
        EXPECT_EQ(Get32(&out[blocks[i] + 2]), 92u);
        EXPECT_EQ(Get32(&out[blocks[i] + 6]), next[i]);
        EXPECT_EQ(Get32(&out[blocks[i] + 10]), 0u) << "cxDisplay, cyDisplay";
        EXPECT_EQ(Slice(out, blocks[i] + 92, 8), kBlackWhite);
    }
    // The bits of all images follow the last block, at 342 + 100 + 78 + 1024 = 1544, in directory
    // order: 256 bytes, then 256 + 512, then 128 + 256, which ends at 2952. Unlike a single image,
    // an array has no 14 zero bytes behind it.
    ExpectHeader2(out, 14, {BFT_POINTER, 5, 7, 1544, 32, 64, 1, 1, 2});
    ExpectHeader2(out, 114, {BFT_COLORPOINTER, 9, 11, 1800, 32, 64, 1, 1, 2});
    ExpectHeader2(out, 200, {BFT_COLORPOINTER, 9, 11, 2056, 32, 32, 1, 4, 16});
    ExpectHeader2(out, 356, {BFT_COLORPOINTER, 3, 2, 2568, 16, 32, 1, 1, 2});
    ExpectHeader2(out, 442, {BFT_COLORPOINTER, 3, 2, 2696, 16, 16, 1, 8, 256});
    EXPECT_EQ(Slice(out, 278, 64), b.Palette());
    EXPECT_EQ(Slice(out, 520, 1024), c.Palette());

    Bytes monoBits = a.Xor();
    fixture::Append(monoBits, a.And());
    EXPECT_EQ(Slice(out, 1544, 256), monoBits);
    EXPECT_TRUE(AllZero(out, 1800, 128));
    EXPECT_EQ(Slice(out, 1928, 128), b.And());
    EXPECT_EQ(Slice(out, 2056, 512), b.Xor());
    EXPECT_TRUE(AllZero(out, 2568, 64));
    EXPECT_EQ(Slice(out, 2632, 64), c.And());
    EXPECT_EQ(Slice(out, 2696, 256), c.Xor());
}

// With no table behind the second header the mask starts at 78 + 8 + 78 = 164 and the pels at 164
// + 128 = 292. The colour header's cclrImportant is 0 for the same reason.
TEST(ConvertWinIcon, A32BitImageHasNoColourTable) {
    WinImage img;
    img.cx = img.cy = 16;
    img.bitCount = 32;
    Bytes pels = fixture::Pattern(img.XorSize(), 4);
    for (size_t i = 3; i < pels.size(); i += 4) pels[i] = 0;  // no alpha: the AND mask stands
    img.xorBits = pels;
    img.andBits = Bytes(img.AndSize(), 0);  // no pel under AND 1, whose colour would change
    const Bytes out = Convert(WinFile(kIcon, {img}), true);
    ASSERT_EQ(out.size(), 1330u);
    ExpectHeader2(out, 0, {BFT_COLORICON, 8, 8, 164, 16, 32, 1, 1, 2});
    ExpectHeader2(out, 86, {BFT_COLORICON, 8, 8, 292, 16, 16, 1, 32, 0});
    EXPECT_EQ(Slice(out, 228, 64), img.And());
    EXPECT_EQ(Slice(out, 292, 1024), pels);
}

TEST(ConvertWinCursor, AnIconFileNamedAsCursorTakesItsPlanesAndBitCountAsHotspot) {
    WinImage img = Colour16(1, 4);  // an icon entry: wPlanes 1, wBitCount 4
    const Bytes out = Convert(WinFile(kIcon, {img}), false);
    ExpectHeader2(out, 0, {BFT_COLORPOINTER, 1, 4, 228, 32, 64, 1, 1, 2});
}

TEST(ConvertWinCursor, DataInAnotherOrderIsConvertedInDirectoryOrder) {
    const std::vector<WinImage> images = {Mono32(5, 7), Colour16(9, 11), Colour256Small(3, 2)};
    EXPECT_EQ(Convert(WinFile(kCursor, images, true), false), Convert(WinFile(kCursor, images), false));
}

// The elements of a converted file: 0 for an empty result, 1 for a single image.
size_t Elements(const Bytes& out) {
    if (out.empty()) return 0;
    if (Get16(&out[0]) != 0x4142) return 1;  // "BA"
    size_t off = 0, count = 1;
    // The offset at byte 6 of an array header leads to the next one. The three-image file above
    // goes 0, 100, 342 and stops there with a count of 3.
    while (Get32(&out[off + 6]) != 0) {
        off = Get32(&out[off + 6]);
        ++count;
    }
    return count;
}

// The loader shows 32 images at most: no more are converted, 32 entries that cannot be end the
// walk, and entries sharing one large image stop where the result reaches its cap.
TEST(ConvertWinIcon, EntriesStopAtThirtyTwoEitherWayAndAtTheSizeCap) {
    WinImage bad = Mono32(0, 0);
    bad.compression = 1;
    auto badThenGood = [&](size_t cBad) {
        std::vector<WinImage> images(cBad, bad);
        images.push_back(Mono32(0, 0));
        return WinFile(kIcon, images);
    };
    // 2048 x 2048 monochrome: 100 header bytes and 1 MiB of mask each once converted. Padding the
    // file makes ten of them fill the cap of 8 MiB and twice the file's length exactly.
    WinImage large;
    large.cx = large.cy = 2048;
    const uint64_t cbLarge = 100 + 2ull * fixture::RowBytes(2048, 1) * 2048, cEntries = 11;
    Bytes capped = fixture::WinFileSharingOneImage(kIcon, large, cEntries);
    // Solves 8 MiB + 2 * cbFile = 10 * cbLarge for the file length. cbLarge is 1048676, so cbFile
    // is 1049076 and the cap 10486760; the eleventh entry would exceed it.
    const uint64_t cbFile = (10 * cbLarge - (8u << 20)) / 2;
    // Makes sure that the resize below only appends bytes and does not cut into the shared image.
    ASSERT_GE(cbFile, capped.size());
    capped.resize(cbFile);
    ASSERT_EQ(MaxConvertedBytes(static_cast<ULONG>(cbFile)), 10 * cbLarge);

    struct Case {
        const char* name;
        Bytes file;
        size_t elements;
    } cases[] = {
        {"40 good entries", WinFile(kIcon, std::vector<WinImage>(40, Mono32(0, 0))), 32},
        {"31 bad entries, then a good one", badThenGood(31), 1},
        {"32 bad entries, then a good one", badThenGood(32), 0},
        {"11 entries of 1 MiB sharing their data, 10 fill the cap", capped, 10},
    };
    for (const Case& c : cases) {
        const Bytes out = Convert(c.file, true);
        EXPECT_EQ(Elements(out), c.elements) << c.name;
        EXPECT_LE(out.size(), MaxConvertedBytes(static_cast<ULONG>(c.file.size()))) << c.name;
    }
}

TEST(ConvertWinIcon, TheBitsAreFoundByTheSizesWhateverBiSizeImageSays) {
    const WinImage consistent = Colour16(0, 0);
    const Bytes expected = Convert(WinFile(kIcon, {consistent}), true);
    // In turn: not given, correct, too small and far too large. The output has to stay the same,
    // so the position of the AND bits must come from the dimensions and bit count.
    for (uint32_t s : {0u, consistent.XorSize(), 1u, 0xFFFFFFFFu}) {
        WinImage img = consistent;
        img.sizeImage = s;
        EXPECT_EQ(Convert(WinFile(kIcon, {img}), true), expected) << "biSizeImage " << s;
    }
}

TEST(ConvertWinIcon, AShortPaletteLeavesTheMissingEntriesZero) {
    WinImage img = Colour256Small(0, 0);
    img.clrUsed = 3;
    img.andBits = Bytes(img.AndSize(), 0);
    const Bytes out = Convert(WinFile(kIcon, {img}), true);
    ASSERT_EQ(out.size(), 178u + 1024 + 128 + 256);
    EXPECT_EQ(Slice(out, 164, 12), img.Palette());
    // The table keeps its full 256 entries: 12 bytes from the file, then 1024 - 12 = 1012 zero
    // bytes. The offsets of the mask and the colour bits thus do not depend on biClrUsed.
    EXPECT_TRUE(AllZero(out, 176, 1012));
    const size_t mask = 164 + 1024;
    EXPECT_EQ(Slice(out, mask + 64, 64), img.And());
    EXPECT_EQ(Slice(out, mask + 128, 256), img.Xor());
}

TEST(ConvertWinIcon, SixteenAndTwentyFourBitImagesAreTrueColourWithoutTable) {
    for (uint16_t bits : {16, 24}) {
        SCOPED_TRACE(bits);
        WinImage img;
        img.cx = img.cy = 8;
        img.bitCount = bits;
        // The converter has to skip these five entries to find the XOR bits, or the comparison of
        // the colour bits at the end fails.
        img.clrUsed = 5;  // an optional palette in front of the bits, not converted
        img.andBits = Bytes(img.AndSize(), 0);
        const Bytes out = Convert(WinFile(kIcon, {img}), true);
        ASSERT_EQ(out.size(), 178u + 64 + img.XorSize());
        ExpectHeader2(out, 86, {BFT_COLORICON, 4, 4, 164 + 64, 8, 8, 1, bits, 0});
        EXPECT_EQ(Slice(out, 164 + 32, 32), img.And());
        EXPECT_EQ(Slice(out, 164 + 64, img.XorSize()), img.Xor());
    }
}

TEST(ConvertWinIcon, EntriesThatCannotBeConvertedAreLeftOut) {
    WinImage compressed = Colour16(0, 0), twoBits = Colour16(0, 0), good = Mono32(0, 0);
    compressed.compression = 2;
    twoBits.bitCount = 2;
    // Comparing with the file of the good image alone also shows that one remaining image is
    // written as a single image, not as an array of one.
    EXPECT_EQ(Convert(WinFile(kIcon, {compressed, good, twoBits}), true), Convert(WinFile(kIcon, {good}), true));
    EXPECT_TRUE(Convert(WinFile(kIcon, {}), true).empty()) << "idCount 0";
}

}  // namespace
