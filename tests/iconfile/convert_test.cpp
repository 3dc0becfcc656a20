// Windows icons and cursors as the decoder shows them once converted: every entry's pels against
// what its own XOR and AND rows say, its size, depth and hotspot, and which entries are taken.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "iconfile/iconfile.h"
#include "support/amplifying_files.h"
#include "support/icon_builder.h"

using fixture::Bytes;
using fixture::WinFile;
using fixture::WinImage;

namespace {

constexpr uint16_t kIcon = 1, kCursor = 2;
constexpr BACKDROP kWhite = {0xFFFFFF, 0xFFFFFF, 0};
constexpr BACKDROP kBlack = {0x000000, 0x000000, 0};

DecodedFile Decode(const Bytes& file, bool fIconFile, const BACKDROP& backdrop = kWhite) {
    if (WinQueryAnchorBlock(HWND_DESKTOP) == NULLHANDLE) WinInitialize(0);
    DecodedFile decoded;
    DecodeIconImages(file.data(), static_cast<ULONG>(file.size()), fIconFile, backdrop, decoded);
    return decoded;
}

bool Bit(const Bytes& rows, size_t cbRow, uint32_t x, uint32_t y) {
    return (rows[y * cbRow + x / 8] >> (7 - x % 8)) & 1;
}

// Pel (x, y) of the entry's colour rows (y from the bottom), 0x00RRGGBB; a palette index past the
// palette the file holds is black.
uint32_t ColourPel(const WinImage& img, uint32_t x, uint32_t y) {
    const Bytes bits = img.Xor(), palette = img.Palette();
    const uint8_t* row = bits.data() + y * fixture::RowBytes(img.cx, img.bitCount);
    auto fromPalette = [&](uint32_t i) {
        if (4 * i + 3 > palette.size()) return 0u;
        return uint32_t{palette[4 * i + 2]} << 16 | uint32_t{palette[4 * i + 1]} << 8 | palette[4 * i];
    };
    switch (img.bitCount) {
        case 4: return fromPalette((row[x / 2] >> (x % 2 ? 0 : 4)) & 15);
        case 8: return fromPalette(row[x]);
        case 16: {
            const uint32_t v = row[2 * x] | (row[2 * x + 1] << 8);
            auto expand = [](uint32_t c) { return (c << 3) | (c >> 2); };
            return expand((v >> 10) & 31) << 16 | expand((v >> 5) & 31) << 8 | expand(v & 31);
        }
        default: {
            const uint8_t* p = row + x * (img.bitCount / 8);
            return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
        }
    }
}

// The entry over a solid backdrop, bottom row first, as Windows draws it: (backdrop AND mask) XOR
// colour, for the colours an OS/2 image can say under its AND mask (white inverts, black keeps
// the backdrop); a monochrome entry's XOR rows are its colour, black or white, whatever its
// palette says.
std::vector<uint32_t> WindowsPels(const WinImage& img, uint32_t backdrop) {
    const size_t cbMaskRow = fixture::RowBytes(img.cx, 1);
    const Bytes xorRows = img.Xor(), andRows = img.And();
    std::vector<uint32_t> pels;
    for (uint32_t y = 0; y < img.cy; ++y) {
        for (uint32_t x = 0; x < img.cx; ++x) {
            const uint32_t colour =
                img.bitCount == 1 ? (Bit(xorRows, cbMaskRow, x, y) ? 0xFFFFFF : 0) : ColourPel(img, x, y);
            if (!Bit(andRows, cbMaskRow, x, y))
                pels.push_back(colour);
            else
                pels.push_back(colour == 0xFFFFFF ? backdrop ^ 0xFFFFFF : backdrop);
        }
    }
    return pels;
}

// A palette of 2^bits entries that has black and white (the colours an AND mask can keep), the
// rest a pattern.
Bytes PaletteWithBlackAndWhite(uint16_t bits, uint32_t seed) {
    Bytes palette = fixture::Pattern(4u << bits, seed);
    for (int c = 0; c < 4; ++c) {
        palette[c] = 0;
        palette[4 + c] = c < 3 ? 0xFF : 0;
    }
    return palette;
}

WinImage Entry(uint32_t side, uint16_t bits, uint32_t seed, uint16_t hx = 0, uint16_t hy = 0) {
    WinImage img;
    img.cx = img.cy = side;
    img.bitCount = bits;
    img.seed = seed;
    img.word4 = hx;
    img.word6 = hy;
    if (bits == 1) img.palette = Bytes{0x10, 0x20, 0x30, 0, 0x40, 0x50, 0x60, 0};  // two other colours, not read
    if (bits == 4 || bits == 8) {
        img.palette = PaletteWithBlackAndWhite(bits, seed + 7);
        // Indices 0 to 5 only, so that black, white and other colours all lie under the mask and
        // outside it, and a short palette's missing entries are used.
        Bytes indices = fixture::Pattern(img.XorSize(), seed);
        for (uint8_t& b : indices) b = bits == 8 ? b % 6 : static_cast<uint8_t>((b >> 4) % 6 << 4 | (b & 15) % 6);
        img.xorBits = indices;
    }
    return img;
}

// "x, y" or "none".
std::string Hotspot(const ICONIMAGEINFO& info) {
    return info.fHotspot ? std::to_string(info.xHotspot) + ", " + std::to_string(info.yHotspot) : "none";
}

// Every entry of the file shown in its order, over white and over black, with the entries' own
// size, depth, table and hotspot: monochrome (its Windows palette not read), 4, 8, 16, 24 and 32
// bits per pel, odd widths, short palettes, a biSizeImage that says anything.
TEST(WindowsConversion, EveryEntryShowsWhatItsRowsSay) {
    WinImage odd = Entry(33, 1, 5);
    WinImage shortPalette = Entry(16, 8, 6);
    shortPalette.clrUsed = 3;
    shortPalette.palette = PaletteWithBlackAndWhite(8, 8);
    shortPalette.palette->resize(12);
    WinImage noAlpha = Entry(16, 32, 4);
    Bytes pels = fixture::Pattern(noAlpha.XorSize(), 4);
    for (size_t i = 3; i < pels.size(); i += 4) pels[i] = 0;  // no alpha: the AND mask stands
    noAlpha.xorBits = pels;
    WinImage sixteen = Entry(8, 16, 9), twentyFour = Entry(8, 24, 10);
    sixteen.clrUsed = twentyFour.clrUsed = 5;  // an optional palette in front of the bits, not read
    WinImage wrongSizeImage = Entry(32, 4, 11);
    wrongSizeImage.sizeImage = 1;

    struct Case {
        const char* name;
        uint16_t type;
        bool fIconFile;
        std::vector<WinImage> entries;
        std::vector<std::string> hotspots;
        std::vector<ULONG> colours;
    } cases[] = {
        {"a monochrome cursor", kCursor, false, {Entry(32, 1, 1, 5, 7)}, {"5, 7"}, {2}},
        {"three cursor entries",
         kCursor,
         false,
         {Entry(32, 1, 1, 5, 7), Entry(32, 4, 2, 9, 11), Entry(16, 8, 3, 3, 2)},
         {"5, 7", "9, 11", "3, 2"},
         {2, 16, 256}},
        {"the same as icons",
         kIcon,
         true,
         {Entry(32, 1, 1, 5, 7), Entry(32, 4, 2, 9, 11), Entry(16, 8, 3, 3, 2)},
         {"none", "none", "none"},
         {2, 16, 256}},
        {"an odd width", kIcon, true, {odd}, {"none"}, {2}},
        {"a short palette, missing entries black", kIcon, true, {shortPalette}, {"none"}, {3}},
        {"true colour", kIcon, true, {sixteen, twentyFour, noAlpha}, {"none", "none", "none"}, {0, 0, 0}},
        {"biSizeImage 1", kIcon, true, {wrongSizeImage}, {"none"}, {16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = WinFile(c.type, c.entries);
        for (const BACKDROP& backdrop : {kWhite, kBlack}) {
            const DecodedFile decoded = Decode(file, c.fIconFile, backdrop);
            EXPECT_EQ(decoded.format, ICONFORMAT_WINDOWS);
            ASSERT_EQ(decoded.images.size(), c.entries.size());
            for (size_t i = 0; i < c.entries.size(); ++i) {
                SCOPED_TRACE(i);
                const DecodedImage& image = decoded.images[i];
                const WinImage& entry = c.entries[i];
                EXPECT_EQ(image.cx, static_cast<LONG>(entry.cx));
                EXPECT_EQ(image.cy, static_cast<LONG>(entry.cy));
                EXPECT_EQ(image.info.cBitCount, entry.bitCount);
                EXPECT_EQ(image.info.cColors, c.colours[i]);
                EXPECT_EQ(image.info.type, c.type == kCursor ? IMAGETYPE_WINCURSOR : IMAGETYPE_WINICON);
                EXPECT_EQ(Hotspot(image.info), c.hotspots[i]);
                EXPECT_EQ(image.pels, WindowsPels(entry, backdrop.rgbLight));
            }
        }
    }
}

// Where the data lie in the file plays no part; directory order does.
TEST(WindowsConversion, DataInAnotherOrderShowInDirectoryOrder) {
    const std::vector<WinImage> images = {Entry(32, 1, 1), Entry(32, 4, 2), Entry(16, 8, 3)};
    const DecodedFile inOrder = Decode(WinFile(kIcon, images), true),
                      reversed = Decode(WinFile(kIcon, images, true), true);
    ASSERT_EQ(reversed.images.size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(reversed.images[i].pels, inOrder.images[i].pels) << i;
}

// The viewer shows 32 images at most: no more are converted, 32 entries that cannot be end the
// walk, entries that cannot be are left out, and entries sharing one large image stop where the
// converted form reaches its cap (8 MiB and twice the file's length).
TEST(WindowsConversion, EntriesStopAtThirtyTwoEitherWayAndAtTheSizeCap) {
    WinImage bad = Entry(32, 1, 1), twoBits = Entry(32, 4, 2);
    bad.compression = 1;
    twoBits.bitCount = 2;
    auto badThenGood = [&](size_t cBad) {
        std::vector<WinImage> images(cBad, bad);
        images.push_back(Entry(32, 1, 1));
        return WinFile(kIcon, images);
    };
    // 2048 x 2048 monochrome: 100 header bytes and 1 MiB of mask each once converted. Padding the
    // file makes ten of them fill the cap exactly.
    WinImage large;
    large.cx = large.cy = 2048;
    const uint64_t cbLarge = 100 + 2ull * fixture::RowBytes(2048, 1) * 2048;
    Bytes capped = fixture::WinFileSharingOneImage(kIcon, large, 11);
    const uint64_t cbFile = (10 * cbLarge - (8u << 20)) / 2;
    ASSERT_GE(cbFile, capped.size());
    capped.resize(cbFile);

    const std::string kPastCap = "would take the converted file past its memory limit";

    struct Case {
        const char* name;
        Bytes file;
        size_t images;
        ICONSTATUS status;
        std::vector<LONG> pastCap;  // the entries left out for the cap
    } cases[] = {
        {"40 good entries", WinFile(kIcon, std::vector<WinImage>(40, Entry(32, 1, 1))), 32, ICON_OK, {}},
        {"31 bad entries, then a good one", badThenGood(31), 1, ICON_OK, {}},
        {"32 bad entries, then a good one", badThenGood(32), 0, ICON_NOIMAGES, {}},
        {"compressed and 2-bit entries about a good one",
         WinFile(kIcon, {bad, Entry(32, 1, 1), twoBits}),
         1,
         ICON_OK,
         {}},
        {"no entry", WinFile(kIcon, {}), 0, ICON_NOTICONFILE, {}},
        // Each is converted, and then too large for the viewer's budget.
        {"11 entries of 1 MiB sharing their data, 10 fill the cap", capped, 0, ICON_NOIMAGES, {10}},
    };
    for (const Case& c : cases) {
        const DecodedFile decoded = Decode(c.file, true);
        EXPECT_EQ(decoded.images.size(), c.images) << c.name;
        EXPECT_EQ(decoded.status, c.status) << c.name;
        std::vector<LONG> pastCap;
        for (const SKIPPEDIMAGE& skipped : decoded.skipped)
            if (skipped.pszReason == kPastCap) pastCap.push_back(skipped.iElement);
        EXPECT_EQ(pastCap, c.pastCap) << c.name;
    }
}

}  // namespace
