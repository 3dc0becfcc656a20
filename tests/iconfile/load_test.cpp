// LoadIconFile: every layout, colour by type, the array walk, the flags, what a failed or an
// empty load leaves behind, the Windows variants, hostile files and leaks.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

#include "dos/temp_dir.h"
#include "gpi/gpi_testing.h"
#include "iconfile/iconfile.h"
#include "program/handles.h"
#include "program/images.h"
#include "support/amplifying_files.h"
#include "support/icon_builder.h"
#include "support/peak_memory.h"

using fixture::Bytes;
using fixture::Os2;
using fixture::Os2Image;
using fixture::RowBytes;
using fixture::WinFile;
using fixture::WinImage;

namespace {

namespace gt = platform::gpi::testing;
constexpr uint16_t kIcon = 1;
// Both colours are white, so the size of the squares makes no difference. Decode and WinPels
// compose over this backdrop by default, and Expected has white built into its formula, so
// changing it here would break the comparisons with Expected.
constexpr BACKDROP kWhite = {0xFFFFFF, 0xFFFFFF, 0};

// Channel k (0 red, ... 3 alpha) of each pel of the image's picture, in the order of its
// composed pels: bottom row first.
std::vector<uint32_t> PictureChannel(const DecodedImage& image, int k) {
    // The picture's rows lie top first while the composed pels lie bottom first, so y runs down
    // from cy - 1. In a 2 x 2 image the first value read for k = 3 is rgba[4 * (1 * 2 + 0) + 3],
    // the alpha of the lower-left pel. The result can therefore be compared index by index with a
    // list of pels.
    std::vector<uint32_t> values;
    for (LONG y = image.cy; y-- > 0;)
        for (LONG x = 0; x < image.cx; ++x)
            values.push_back(image.rgba[4 * (static_cast<size_t>(y) * image.cx + x) + k]);
    return values;
}

// The picture's colours, 0x00RRGGBB, in the same order.
std::vector<uint32_t> PictureColours(const DecodedImage& image) {
    // The three calls walk the picture in the same order, so index i names one pel in each of
    // them. Alpha is left out, which makes the result directly comparable with DecodedImage::pels.
    const std::vector<uint32_t> r = PictureChannel(image, 0), g = PictureChannel(image, 1),
                                b = PictureChannel(image, 2);
    std::vector<uint32_t> colours;
    for (size_t i = 0; i < r.size(); ++i) colours.push_back(r[i] << 16 | g[i] << 8 | b[i]);
    return colours;
}

// The tests read the viewer's table through the globals cImages, aImages and fmtFile, which
// outlive a single test. SetUp counts the live bitmaps and TearDown empties the table and counts
// again, so each test also checks for leaked bitmaps. Load and LoadIconFile fill that table, while
// Decode hands back a result of its own.
class LoadIconFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // hab is global too, so the anchor block made for the first test serves the later ones.
        if (hab == NULLHANDLE) hab = WinInitialize(0);
        bitmaps_ = gt::LiveBitmaps();
    }
    void TearDown() override {
        // The table has to be emptied before the count, or the bitmaps of the images a test left
        // loaded would look like leaks. Anything else a test had bitmaps made for it must delete
        // itself.
        ReleaseIconFile();
        EXPECT_EQ(gt::LiveBitmaps(), bitmaps_);
    }

    // Gives back the full path, so the file is found whatever the current directory is.
    std::string Write(const std::string& name, const Bytes& bytes) {
        dir_.WriteFile(name, fixture::AsString(bytes));
        return dir_ / name;
    }
    // The status is dropped. As a failed load leaves the table as it was, a test that loads
    // several files this way and looks at cImages has to call ReleaseIconFile in between, or it
    // may see the count of the file before.
    void Load(const Bytes& bytes, BOOL fIconFile) {
        LoadIconBuffer(bytes.data(), static_cast<ULONG>(bytes.size()), fIconFile);
    }
    // Composes over white and does not touch the viewer's table, so it can be called while a file
    // is loaded.
    static DecodedFile Decode(const Bytes& bytes, BOOL fIconFile) {
        DecodedFile decoded;
        DecodeIconImages(bytes.data(), static_cast<ULONG>(bytes.size()), fIconFile, kWhite, decoded);
        return decoded;
    }
    // Reads image i of the viewer's table, so a load must have come first. A failed query is
    // reported but does not end the test; the pel comparison that follows then fails as well.
    DecodedImage Pels(LONG i) {
        DecodedImage image;
        EXPECT_TRUE(QueryImagePels(i, image));
        return image;
    }

    TempDir dir_;
    size_t bitmaps_ = 0;
};

// What an OS/2 image looks like over white, worked out from its bits.
std::vector<uint32_t> Expected(Os2 v, const Os2Image& img, bool colour) {
    // The mask has 2 * cy rows. Row y, in the half stored first, holds the XOR bit of a pel and
    // row y + cy its AND bit. Over white a set AND bit gives white whatever the colour is, a clear
    // one gives the colour, and a set XOR bit then inverts the outcome.
    const Bytes mask = img.Mask(), bits = img.Colours(), table = fixture::detail::ColourTable(img);
    std::vector<uint32_t> pels;
    for (uint32_t y = 0; y < img.cy; ++y) {
        for (uint32_t x = 0; x < img.cx; ++x) {
            auto bit = [&](uint32_t row) { return (mask[row * RowBytes(img.cx, 1) + x / 8] >> (7 - x % 8)) & 1; };
            // Stays black for an image without colour, so the two mask bits alone decide: AND 0 is
            // black, AND 1 white, and XOR 1 swaps them.
            uint32_t c = 0;
            if (colour) {
                const uint32_t n = img.colourBitCount;
                const uint8_t* row = &bits[y * RowBytes(img.cx, n)];
                if (n == 24) {
                    c = (row[3 * x + 2] << 16) | (row[3 * x + 1] << 8) | row[3 * x];
                } else {
                    // Picks an index of n bits, the leftmost pel in the highest bits. With n = 4
                    // and x = 3 the byte is 3 * 4 / 8 = 1 and the shift 8 - 4 - 12 % 8 = 0, which
                    // is the low half of the second byte. The table has four bytes per colour,
                    // blue first.
                    const uint32_t index = (row[x * n / 8] >> (8 - n - (x * n) % 8)) & ((1u << n) - 1);
                    const uint8_t* e = &table[4 * index];
                    c = (e[2] << 16) | (e[1] << 8) | e[0];
                }
            }
            // The upper mask half is ANDed, the lower half XORed.
            pels.push_back(((bit(y + img.cy) ? 0xFFFFFFu : 0) | c) ^ (bit(y) ? 0xFFFFFFu : 0));
        }
    }
    (void)v;
    return pels;
}

// The same arguments give the same image bits, so a test may build an image a second time to work
// out what to expect instead of keeping the first.
Os2Image Colour(uint16_t type, uint16_t bits, uint32_t cx, uint32_t cy, uint32_t seed) {
    Os2Image img;
    img.type = type;
    img.colourBitCount = bits;
    img.cx = cx;
    img.cy = cy;
    img.seed = seed;
    return img;
}

// A colour depth of 0 stands for an image that has a mask and no colour bitmap. cy is the height
// of the image, and its mask is twice as high.
Os2Image Mono(uint16_t type, uint32_t cx, uint32_t cy, uint32_t seed) { return Colour(type, 0, cx, cy, seed); }

// Whether an image has colour follows its own type, not the flag the file is loaded with, hence
// the colour icon read as a pointer and the colour pointer read as an icon. The array cases mix
// both kinds, so a setting carried over from one element to the next would show.
TEST_F(LoadIconFileTest, EachOS2LayoutLoadsItsImagesColourByTheirType) {
    struct Case {
        const char* name;
        Os2 v;
        std::vector<Os2Image> images;
        bool array;
        BOOL fIconFile;
        std::vector<bool> colour;  // per image, as the reader takes it
    };
    // The sizes 20 x 10 and 5 x 3 bring row padding into play: five pels of 24 bits take 15 bytes
    // in a row of 16. Sizes that differ within an array show that the images keep the file's
    // order.
    const Case cases[] = {
        {"1.x mono pointer", Os2::V1, {Mono(BFT_POINTER, 32, 32, 1)}, false, FALSE, {false}},
        {"1.x colour pointer", Os2::V1, {Colour(BFT_COLORPOINTER, 4, 32, 32, 2)}, false, FALSE, {true}},
        {"2.x colour icon", Os2::V2, {Colour(BFT_COLORICON, 8, 20, 10, 3)}, false, TRUE, {true}},
        {"2.x colour icon in a pointer file", Os2::V2, {Colour(BFT_COLORICON, 8, 20, 10, 3)}, false, FALSE, {true}},
        {"2.x colour pointer in an icon file", Os2::V2, {Colour(BFT_COLORPOINTER, 4, 16, 16, 4)}, false, TRUE, {true}},
        {"2.x true colour icon", Os2::V2, {Colour(BFT_COLORICON, 24, 5, 3, 5)}, false, TRUE, {true}},
        {"1.x array",
         Os2::V1,
         {Colour(BFT_COLORPOINTER, 4, 32, 32, 6), Mono(BFT_POINTER, 16, 16, 7), Colour(BFT_COLORPOINTER, 8, 8, 8, 8)},
         true,
         FALSE,
         {true, false, true}},
        {"2.x array mixing CI and IC",
         Os2::V2,
         {Colour(BFT_COLORICON, 8, 32, 32, 9), Mono(BFT_ICON, 32, 32, 10), Colour(BFT_COLORICON, 4, 16, 16, 11)},
         true,
         TRUE,
         {true, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = c.array ? fixture::Os2Array(c.v, c.images) : fixture::Os2Single(c.v, c.images[0]);
        // Each load replaces the images of the case before, so nothing is released in between.
        LoadIconFile(Write("x", file).c_str(), c.fIconFile);
        ASSERT_EQ(cImages, static_cast<LONG>(c.images.size()));
        EXPECT_EQ(fmtFile, c.v == Os2::V2 ? ICONFORMAT_OS2V2 : ICONFORMAT_OS2V1);
        for (LONG i = 0; i < cImages; ++i) {
            SCOPED_TRACE(i);
            const Os2Image& img = c.images[i];
            EXPECT_EQ(aImages[i].hbmColor != NULLHANDLE, c.colour[i]);
            const DecodedImage image = Pels(i);
            EXPECT_EQ(image.cx, static_cast<LONG>(img.cx));
            EXPECT_EQ(image.cy, static_cast<LONG>(img.cy)) << "a mono image is half its mask high";
            EXPECT_EQ(image.pels, Expected(c.v, img, c.colour[i]));
        }
        // Entries past the count must be zero in every byte, so that no handle or pointer stays
        // behind in an unused entry. The comparison is by bytes to take in fields that this test
        // does not name.
        for (LONG i = cImages; i < MAX_IMAGES; ++i) {
            static const IMAGEENTRY zero{};
            EXPECT_EQ(std::memcmp(&aImages[i], &zero, sizeof zero), 0) << "entry " << i;
        }
    }
}

TEST_F(LoadIconFileTest, AnArrayStopsAfter32ImagesAlsoWhenItsChainLoops) {
    // All forty elements are good, so the limit of 32 is the one thing that can end this walk
    // early.
    std::vector<Os2Image> forty(40, Mono(BFT_ICON, 8, 8, 1));
    Load(fixture::Os2Array(Os2::V2, forty), TRUE);
    EXPECT_EQ(cImages, 32);

    // 1.x mono elements are 46 bytes long; the third leads back to the second.
    const std::vector<Os2Image> three = {Mono(BFT_ICON, 8, 8, 1), Mono(BFT_ICON, 16, 16, 2), Mono(BFT_ICON, 24, 24, 3)};
    // The numbers are the offNext values of the three elements, which lie at 0, 46 and 92. The
    // walk goes 0, 46, 92, 46, 92 and so on, so from index 1 the odd entries are the 16-pel image
    // and the even ones the 24-pel image. That is why entry 30 is 24 wide and entry 31 is 16.
    Load(fixture::Os2Array(Os2::V1, three, {46, 92, 46}), TRUE);
    ASSERT_EQ(cImages, 32);
    EXPECT_EQ(aImages[0].cx, 8);
    EXPECT_EQ(aImages[30].cx, 24);
    EXPECT_EQ(aImages[31].cx, 16);
}

// Two kinds of failure are kept apart. A file whose layout is not recognised gives
// ICON_NOTICONFILE and ICONFORMAT_UNKNOWN; one whose layout is recognised but of which no image
// can be used gives ICON_NOIMAGES and keeps its format.
TEST_F(LoadIconFileTest, TheStatusAndTheFormatFollowWhatIsRecognised) {
    Bytes bm26 = fixture::Os2Single(Os2::V1, Mono(BFT_ICON, 8, 8, 1));
    // The four bytes cover the type word and the low word of cbSize, whose high word stays as
    // built. The rest of the file remains a good icon, so it is the type word that has it
    // rejected.
    fixture::Set32(bm26, 0, 0x4d42 | (26u << 16));  // "BM", cbSize 26
    Bytes bm78 = fixture::Os2Single(Os2::V2, Mono(BFT_ICON, 8, 8, 1));
    bm78[0] = 'B';
    bm78[1] = 'M';
    Os2Image twelve = Mono(BFT_ICON, 8, 8, 1);
    // A header of 12 bytes belongs to the 1.x layout and one of 64 to the 2.x layout. Put into the
    // other kind of file, each leaves the format recognised by the file header but the image
    // unusable.
    twelve.maskCbFix = 12;
    Os2Image sixtyFour = Mono(BFT_ICON, 8, 8, 1);
    sixtyFour.maskCbFix = 64;
    WinImage win, compressed;
    compressed.compression = 1;
    // Takes the file by value and returns the changed copy, low byte first, so the file passed in
    // stays good for other cases.
    auto withWord = [](Bytes b, size_t at, uint16_t w) {
        b[at] = static_cast<uint8_t>(w);
        b[at + 1] = static_cast<uint8_t>(w >> 8);
        return b;
    };
    struct Case {
        const char* name;
        Bytes file;
        ICONSTATUS status;
        size_t images;
        ICONFORMAT format;
    } cases[] = {
        {"1.x", fixture::Os2Single(Os2::V1, Mono(BFT_ICON, 8, 8, 1)), ICON_OK, 1, ICONFORMAT_OS2V1},
        {"2.x", fixture::Os2Single(Os2::V2, Mono(BFT_ICON, 8, 8, 1)), ICON_OK, 1, ICONFORMAT_OS2V2},
        {"Windows", WinFile(kIcon, {win}), ICON_OK, 1, ICONFORMAT_WINDOWS},
        {"1.x bitmap", bm26, ICON_NOTICONFILE, 0, ICONFORMAT_UNKNOWN},
        {"2.x bitmap", bm78, ICON_NOTICONFILE, 0, ICONFORMAT_UNKNOWN},
        {"2.x with cbFix 12", fixture::Os2Single(Os2::V2, twelve), ICON_NOIMAGES, 0, ICONFORMAT_OS2V2},
        {"1.x with cbFix 64", fixture::Os2Single(Os2::V1, sixtyFour), ICON_NOIMAGES, 0, ICONFORMAT_OS2V1},
        {"Windows, every entry compressed", WinFile(kIcon, {compressed}), ICON_NOIMAGES, 0, ICONFORMAT_WINDOWS},
        {"Windows without entries", WinFile(kIcon, {}), ICON_NOTICONFILE, 0, ICONFORMAT_UNKNOWN},
        {"Windows, reserved word 1", withWord(WinFile(kIcon, {win}), 0, 1), ICON_NOTICONFILE, 0, ICONFORMAT_UNKNOWN},
        {"Windows, type 3", withWord(WinFile(kIcon, {win}), 2, 3), ICON_NOTICONFILE, 0, ICONFORMAT_UNKNOWN},
        {"empty", Bytes{}, ICON_NOTICONFILE, 0, ICONFORMAT_UNKNOWN},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o', '\n'}, ICON_NOTICONFILE, 0, ICONFORMAT_UNKNOWN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedFile decoded = Decode(c.file, TRUE);
        EXPECT_EQ(decoded.status, c.status);
        EXPECT_EQ(decoded.images.size(), c.images);
        EXPECT_EQ(decoded.format, c.format);
    }
}

// Each image's type, depth, table, hotspot and display size, and the elements and entries that
// were walked over with their reasons, numbered as the file numbers them.
TEST_F(LoadIconFileTest, EachImageSaysWhatItIsAndSkippedOnesSayWhy) {
    // Begins as a good element; what makes it unusable is the offset written into the finished
    // array below.
    Os2Image broken = Colour(BFT_COLORICON, 4, 16, 16, 4);
    Bytes array = fixture::Os2Array(Os2::V2, {Colour(BFT_COLORICON, 4, 32, 32, 1), Mono(BFT_POINTER, 16, 16, 2),
                                              Colour(BFT_COLORPOINTER, 8, 20, 20, 3), broken});
    // An array element starts with a 14-byte header: offNext is at 6, the display size at 10 and
    // 12, and the mask's own file header at 14. Its hotspot words are at 6 and 8 of that header,
    // so they lie at 20 and 22 of the element.
    const uint32_t offSecond = fixture::Get32(&array[6]);
    auto set16 = [&](size_t at, uint16_t w) {
        array[at] = static_cast<uint8_t>(w);
        array[at + 1] = static_cast<uint8_t>(w >> 8);
    };
    set16(10, 32);             // cxDisplay
    set16(12, 32);             // cyDisplay
    set16(14 + 6, 3);          // xHotspot of the mask header
    // OS/2 counts y from the bottom row, so the row from the top is cy - 1 - y. Here that is 32 -
    // 1 + 1 = 32, one row below the image, and 31 is expected, while the file's own -1 is reported
    // unchanged. The second image has y 0 and height 16, which gives 15.
    set16(14 + 8, 0xFFFF);     // yHotspot -1
    set16(offSecond + 20, 7);  // the pointer's xHotspot
    // Follows offNext from the second element to the third and from there to the fourth, instead
    // of counting on the sizes of the elements between.
    const uint32_t offFourth = fixture::Get32(&array[fixture::Get32(&array[offSecond + 6]) + 6]);
    // Past the 14 bytes of the array header come the mask's headers of 78 bytes and its two table
    // entries of 4 bytes. The colour bitmap's file header follows, with offBits at 10.
    fixture::Set32(array, offFourth + 14 + 78 + 8 + 10, 0x7FFFFFFF);  // colour pels far outside

    WinImage four, compressed, mono, png, cursor;
    four.bitCount = 4;
    four.cx = four.cy = 16;
    // A depth of 4 bits allows 16 colours but the entry says 5, and cColors must be the number the
    // file gives.
    four.clrUsed = 5;
    compressed.compression = 1;
    png.png = fixture::EncodePng(24, 24, std::vector<uint32_t>(24 * 24, 0x80FF0000u));
    cursor.bitCount = 8;
    cursor.word4 = 5;
    cursor.word6 = 9;
    WinImage cursorOutside = cursor;
    // The image is 32 pels wide and high, so this hotspot lies outside. The hotspot in use is held
    // to 31, 31, and 40, 70 is still reported as the file's value.
    cursorOutside.word4 = 40;
    cursorOutside.word6 = 70;
    Bytes single64 = fixture::Os2Single(Os2::V1, Mono(BFT_ICON, 8, 8, 1));
    // In a single 1.x file the information header starts at 14 with cbFix, which this turns from
    // 12 into 64.
    fixture::Set32(single64, 14, 64);

    // The hotspot from the top left, then the file's own values: "x, y (xFile, yFile from the
    // bottom)" or "... from the top)", or "none".
    auto hotspot = [](const ICONIMAGEINFO& info) {
        if (!info.fHotspot) return std::string("none");
        return std::to_string(info.xHotspot) + ", " + std::to_string(info.yHotspot) + " (" +
               std::to_string(info.xFileHotspot) + ", " + std::to_string(info.yFileHotspot) +
               (info.fFileFromBottom ? " from the bottom)" : " from the top)");
    };
    // What is expected of one image. iElement is its place in the file, counting skipped entries:
    // after the compressed entry 1 the PNG is element 2, though it is the second image decoded.
    struct Image {
        ICONIMAGETYPE type;
        LONG iElement;
        USHORT cBitCount;
        ULONG cColors;
        std::string hotspot;
        LONG cxDisplay, cyDisplay;
        BOOL fPng;
    };
    struct Case {
        const char* name;
        Bytes file;
        BOOL fIconFile;
        std::vector<Image> images;
        std::vector<std::pair<LONG, std::string>> skipped;
    } cases[] = {
        {"2.x array, its last element's pels outside",
         array,
         TRUE,
         {{IMAGETYPE_COLORICON, 0, 4, 16, "3, 31 (3, -1 from the bottom)", 32, 32, FALSE},
          {IMAGETYPE_POINTER, 1, 1, 2, "7, 15 (7, 0 from the bottom)", 0, 0, FALSE},
          {IMAGETYPE_COLORPOINTER, 2, 8, 256, "0, 19 (0, 0 from the bottom)", 0, 0, FALSE}},
         {{3, "has a colour table or pels outside the file"}}},
        {"Windows icon, a compressed entry among them",
         WinFile(kIcon, {four, compressed, png, mono}),
         TRUE,
         {{IMAGETYPE_WINICON, 0, 4, 5, "none", 0, 0, FALSE},
          {IMAGETYPE_WINICON, 2, 32, 0, "none", 0, 0, TRUE},
          {IMAGETYPE_WINICON, 3, 1, 2, "none", 0, 0, FALSE}},
         {{1, "is compressed"}}},
        {"Windows icon read as a cursor",
         WinFile(kIcon, {four}),
         FALSE,
         {{IMAGETYPE_WINICON, 0, 4, 5, "none", 0, 0, FALSE}},
         {}},
        {"Windows cursor",
         WinFile(2, {cursor, cursorOutside}),
         FALSE,
         {{IMAGETYPE_WINCURSOR, 0, 8, 256, "5, 9 (5, 9 from the top)", 0, 0, FALSE},
          {IMAGETYPE_WINCURSOR, 1, 8, 256, "31, 31 (40, 70 from the top)", 0, 0, FALSE}},
         {}},
        {"Windows cursor read as an icon",
         WinFile(2, {cursor}),
         TRUE,
         {{IMAGETYPE_WINCURSOR, 0, 8, 256, "5, 9 (5, 9 from the top)", 0, 0, FALSE}},
         {}},
        {"1.x single image with cbFix 64", single64, TRUE, {}, {{0, "has an information header of unknown length"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedFile decoded = Decode(c.file, c.fIconFile);
        ASSERT_EQ(decoded.images.size(), c.images.size());
        for (size_t i = 0; i < c.images.size(); ++i) {
            SCOPED_TRACE(i);
            const ICONIMAGEINFO& got = decoded.images[i].info;
            const Image& want = c.images[i];
            EXPECT_EQ(got.type, want.type);
            EXPECT_EQ(got.iElement, want.iElement);
            EXPECT_EQ(got.cBitCount, want.cBitCount);
            EXPECT_EQ(got.cColors, want.cColors);
            EXPECT_EQ(hotspot(got), want.hotspot);
            EXPECT_EQ(got.cxDisplay, want.cxDisplay);
            EXPECT_EQ(got.cyDisplay, want.cyDisplay);
            EXPECT_EQ(got.fPng, want.fPng);
        }
        // The count comes first as an assertion, since the loop below indexes the decoded list by
        // the expected one.
        ASSERT_EQ(decoded.skipped.size(), c.skipped.size());
        for (size_t i = 0; i < c.skipped.size(); ++i) {
            EXPECT_EQ(decoded.skipped[i].iElement, c.skipped[i].first);
            EXPECT_EQ(std::string(decoded.skipped[i].pszReason), c.skipped[i].second);
        }
    }
}

// A 2.x information header may stop after any of its fields: what it leaves out reads as 0, and
// the image reads as with the whole header.
TEST_F(LoadIconFileTest, ShortenedInfoHeadersReadAsWholeOnes) {
    // 16 bytes end just after cBitCount and 18 in the middle of the compression field that
    // follows, 40 ends after the colour counts and 64 is the whole header. Where the header stops
    // before cclrUsed the count reads as 0, and the table size then comes from the depth: 2 to the
    // 4th is 16.
    for (uint32_t cbFix : {16u, 18u, 40u, 64u}) {
        SCOPED_TRACE(cbFix);
        Os2Image mono = Mono(BFT_ICON, 16, 16, 5), colour = Colour(BFT_COLORICON, 4, 16, 16, 6);
        mono.maskCbFix = colour.maskCbFix = cbFix;
        const DecodedFile decoded = Decode(fixture::Os2Array(Os2::V2, {mono, colour}), TRUE);
        ASSERT_EQ(decoded.images.size(), 2u);
        EXPECT_EQ(decoded.images[0].pels, Expected(Os2::V2, mono, false));
        EXPECT_EQ(decoded.images[1].pels, Expected(Os2::V2, colour, true));
        EXPECT_EQ(decoded.images[1].info.cColors, 16u);
    }
}

// Early OS/2 samples left out cbFix; such a file is read as 1.x when its sizes add up, and not
// at all when they do not.
TEST_F(LoadIconFileTest, AnEarlyLayoutWithoutCbFixReadsWhenItsSizesAddUp) {
    const Os2Image icon = Mono(BFT_ICON, 64, 64, 3), pointer = Mono(BFT_POINTER, 32, 32, 4);
    // An early file has its length in the size field, and the sizes may add up to that length or
    // to the file's own. Here the extra byte spoils the second and leaves the first.
    Bytes longer = fixture::Os2Early(pointer);
    longer.push_back(0);  // the length it gives still adds up
    Bytes wrongLength = longer;
    // Now the field says one byte more than the file has and the file one more than its rows need,
    // so neither length matches.
    fixture::Set32(wrongLength, 2, static_cast<uint32_t>(longer.size()) + 1);
    Bytes truncated = fixture::Os2Early(pointer);
    truncated.pop_back();
    Bytes offBits30 = fixture::Os2Early(pointer);
    // The early headers and the two colours take 14 + 8 + 6 = 28 bytes, the one offset of the pels
    // this layout has.
    fixture::Set32(offBits30, 10, 30);
    Bytes oddHeight = fixture::Os2Early(Mono(BFT_ICON, 32, 32, 4));
    // Without cbFix the height is at 16. Rows of 32 pels take 4 bytes, so 63 of them need 252
    // bytes after the 28 of headers. File and size field are made to agree with that, which leaves
    // the odd row count as the reason for the rejection.
    oddHeight[16] = 63;  // the rows still add up, but not to two halves
    oddHeight.resize(28 + 63 * 4);
    fixture::Set32(oddHeight, 2, static_cast<uint32_t>(oddHeight.size()));

    struct Case {
        const char* name;
        Bytes file;
        const Os2Image* image;  // NULL: rejected
    } cases[] = {
        {"64 x 64 icon", fixture::Os2Early(icon), &icon},
        {"32 x 32 pointer, a byte past the length it gives", longer, &pointer},
        {"neither length adds up", wrongLength, nullptr},
        {"a byte short", truncated, nullptr},
        {"offBits 30", offBits30, nullptr},
        {"an odd number of rows", oddHeight, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedFile decoded = Decode(c.file, TRUE);
        // A rejected file has no image to compare, so the loop goes on to the next case.
        if (!c.image) {
            EXPECT_EQ(decoded.status, ICON_NOTICONFILE);
            continue;
        }
        EXPECT_EQ(decoded.status, ICON_OK);
        EXPECT_EQ(decoded.format, ICONFORMAT_OS2EARLY);
        ASSERT_EQ(decoded.images.size(), 1u);
        EXPECT_EQ(decoded.images[0].cx, static_cast<LONG>(c.image->cx));
        EXPECT_EQ(decoded.images[0].cy, static_cast<LONG>(c.image->cy));
        EXPECT_EQ(decoded.images[0].info.type, c.image->type == BFT_ICON ? IMAGETYPE_ICON : IMAGETYPE_POINTER);
        EXPECT_EQ(decoded.images[0].pels, Expected(Os2::V1, *c.image, false));
    }
    // The first file goes through the viewer's loader as well, to see that the format reaches the
    // global fmtFile and not just DecodedFile.
    ASSERT_EQ(LoadIconBuffer(cases[0].file.data(), static_cast<ULONG>(cases[0].file.size()), TRUE), ICON_OK);
    EXPECT_EQ(fmtFile, ICONFORMAT_OS2EARLY);
}

// Some old OS/2 tools put the file's length where the header's size belongs.
TEST_F(LoadIconFileTest, ASizeFieldHoldingTheFileLengthStillReadsAsOS2) {
    auto withLength = [](Bytes b) {
        fixture::Set32(b, 2, static_cast<uint32_t>(b.size()));
        return b;
    };
    // With the file's length in the size field, the header no longer tells 1.x from 2.x and cbFix
    // has to. 99 fits neither, so the file is not recognised at all, unlike one with a good size
    // field and a wrong cbFix, which keeps its format.
    Os2Image odd = Mono(BFT_ICON, 8, 8, 1);
    odd.maskCbFix = 99;
    struct Case {
        const char* name;
        Bytes file;
        LONG images;
        ICONFORMAT format;
    } cases[] = {
        {"1.x pointer", withLength(fixture::Os2Single(Os2::V1, Mono(BFT_POINTER, 32, 32, 1))), 1, ICONFORMAT_OS2V1},
        {"2.x icon", withLength(fixture::Os2Single(Os2::V2, Colour(BFT_COLORICON, 4, 32, 32, 2))), 1, ICONFORMAT_OS2V2},
        {"1.x array", withLength(fixture::Os2Array(Os2::V1, {Mono(BFT_ICON, 8, 8, 1), Mono(BFT_ICON, 16, 16, 2)})), 2,
         ICONFORMAT_OS2V1},
        {"cbFix 99", withLength(fixture::Os2Single(Os2::V2, odd)), 0, ICONFORMAT_UNKNOWN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Makes sure the length does not happen to be 26, the proper header size in a 1.x file,
        // since the case would then show nothing about files that hold a length there.
        ASSERT_NE(fixture::Get32(&c.file[2]), 26u);
        const DecodedFile decoded = Decode(c.file, TRUE);
        EXPECT_EQ(decoded.status, c.images ? ICON_OK : ICON_NOTICONFILE);
        EXPECT_EQ(static_cast<LONG>(decoded.images.size()), c.images);
        EXPECT_EQ(decoded.format, c.format);
    }
}

// From the first bytes alone, as the modules see a file: the early layout by the length it gives
// when the file's own length is not known (a pipe), by either when it is; a head too short for the
// field that decides says nothing.
TEST(RecognizeIconFile, TellsTheLayoutFromTheFirstBytes) {
    // cbFix takes bytes 14 to 17 and decides the layout here, so a head of 17 bytes lacks its last
    // byte and the answer must be unknown.
    Bytes withLength = fixture::Os2Single(Os2::V2, Mono(BFT_POINTER, 32, 32, 1));
    fixture::Set32(withLength, 2, static_cast<uint32_t>(withLength.size()));
    const Bytes early = fixture::Os2Early(Mono(BFT_ICON, 32, 32, 1));
    Bytes earlyOtherLength = early;
    // The file has 28 bytes of headers and 64 mask rows of 4 bytes, 284 in all, so 1000 is wrong.
    // The layout can then be told from the file's own length alone, and the two cases with this
    // file differ just in whether that length is passed.
    fixture::Set32(earlyOtherLength, 2, 1000);
    fixture::WinImage win;
    const struct {
        const char* name;
        Bytes file;
        size_t cbHead;
        bool fLengthKnown;
        ICONFORMAT format;
    } cases[] = {
        {"2.x, size field = length", withLength, CB_ICONFILEHEAD, false, ICONFORMAT_OS2V2},
        {"2.x, size field = length, cut before cbFix", withLength, 17, false, ICONFORMAT_UNKNOWN},
        {"early, length unknown", early, CB_ICONFILEHEAD, false, ICONFORMAT_OS2EARLY},
        {"early, another length given, length unknown", earlyOtherLength, CB_ICONFILEHEAD, false, ICONFORMAT_UNKNOWN},
        {"early, another length given, length known", earlyOtherLength, CB_ICONFILEHEAD, true, ICONFORMAT_OS2EARLY},
        {"Windows", WinFile(1, {win}), CB_ICONFILEHEAD, false, ICONFORMAT_WINDOWS},
        {"Windows, cut", WinFile(1, {win}), 5, false, ICONFORMAT_UNKNOWN},
        {"a type word alone", Bytes{'C', 'I'}, 2, true, ICONFORMAT_UNKNOWN},
    };
    for (const auto& c : cases) {
        // The head is never longer than the file, so no case reads past its bytes. A length of 0
        // as the third argument means that the length is not known.
        const ULONG cbHead = static_cast<ULONG>(std::min(c.cbHead, c.file.size()));
        EXPECT_EQ(RecognizeIconFile(c.file.data(), cbHead, c.fLengthKnown ? c.file.size() : 0), c.format) << c.name;
    }
}

TEST_F(LoadIconFileTest, AFileThatCannotBeReadChangesNothing) {
    ASSERT_EQ(LoadIconFile(Write("good.ico", fixture::Os2Single(Os2::V1, Mono(BFT_ICON, 8, 8, 1))).c_str(), TRUE),
              ICON_OK);
    ASSERT_EQ(cImages, 1);
    // A byte copy of the entry, handles included. If a failing load released the image and made an
    // equal one, the comparison could still tell by the handles.
    const IMAGEENTRY before = aImages[0];

    dir_.MakeDir("folder.ico");
    const std::string big = dir_ / "big.ico";
    dir_.WriteFile("big.ico", "");
    ASSERT_EQ(truncate(big.c_str(), 65 << 20), 0);  // sparse: larger than any icon file is read
    const std::string pipe = dir_ / "pipe.ico";
    // Nothing ever writes to this pipe, and an ordinary open for reading would wait for a writer.
    // The load has to answer ICON_NOTAFILE without waiting.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    Bytes bm = fixture::Os2Single(Os2::V2, Mono(BFT_ICON, 8, 8, 1));
    bm[0] = 'B';
    bm[1] = 'M';
    Os2Image twelve = Mono(BFT_ICON, 8, 8, 1);
    twelve.maskCbFix = 12;
    // The failures come at different stages: finding the file, its kind, its length, its layout
    // and its images. The last two are reached after the file has been read, and the images shown
    // must survive those as well.
    const struct {
        std::string name;
        ICONSTATUS status;
    } cases[] = {
        {dir_ / "missing.ico", ICON_NOTFOUND},
        {dir_ / "nowhere/x.ico", ICON_NOTFOUND},
        {dir_ / "folder.ico", ICON_NOTAFILE},
        {pipe, ICON_NOTAFILE},
        {big, ICON_TOOLARGE},
        {Write("bm.ico", bm), ICON_NOTICONFILE},
        {Write("twelve.ico", fixture::Os2Single(Os2::V2, twelve)), ICON_NOIMAGES},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The good file loaded at the start stays current through all the cases, so the format
        // expected after each is its 1.x one, whatever the failing file was.
        EXPECT_EQ(LoadIconFile(c.name.c_str(), TRUE), c.status);
        EXPECT_NE(std::string(DescribeIconStatus(c.status)), "");
        EXPECT_EQ(cImages, 1);
        EXPECT_EQ(std::memcmp(&aImages[0], &before, sizeof before), 0);
        EXPECT_EQ(fmtFile, ICONFORMAT_OS2V1);
    }

    // Relative to the current directory, as the Open dialog leaves it.
    char cwd[4096];
    // The current directory belongs to the whole process, so it is saved here and set back at the
    // end. The checks in between do not end the test when they fail, which lets the last chdir
    // run.
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    Write("two.ico", fixture::Os2Array(Os2::V2, {Mono(BFT_ICON, 8, 8, 1), Mono(BFT_ICON, 8, 8, 2)}));
    EXPECT_EQ(LoadIconFile("two.ico", TRUE), ICON_OK);
    EXPECT_EQ(cImages, 2);
    EXPECT_EQ(fmtFile, ICONFORMAT_OS2V2);
    ASSERT_EQ(chdir(cwd), 0);
}

// The pels of image i of a Windows file.
std::vector<uint32_t> WinPels(const Bytes& file, BOOL fIconFile, LONG i, const BACKDROP& backdrop = kWhite) {
    DecodedFile decoded;
    DecodeIconImages(file.data(), static_cast<ULONG>(file.size()), fIconFile, backdrop, decoded);
    // A missing image gives an empty list, so the caller's comparison fails instead of reading
    // past the images. Two missing images would compare equal, so a reference made this way needs
    // its size checked.
    return static_cast<LONG>(decoded.images.size()) > i ? decoded.images[i].pels : std::vector<uint32_t>{};
}

TEST_F(LoadIconFileTest, WindowsImagesLookTheSameWhateverBiSizeImageHolds) {
    WinImage img;
    img.bitCount = 4;
    const std::vector<uint32_t> expected = WinPels(WinFile(kIcon, {img}), TRUE, 0);
    // Guards the reference: were the image skipped, the list would be empty and the comparisons
    // below would hold for nothing.
    ASSERT_EQ(expected.size(), 32u * 32);
    // 0 is allowed for uncompressed bitmaps, and the other value is the true size of the colour
    // rows.
    for (uint32_t s : {0u, img.XorSize()}) {
        WinImage variant = img;
        variant.sizeImage = s;
        EXPECT_EQ(WinPels(WinFile(kIcon, {variant}), TRUE, 0), expected) << s;
    }
}

// A 2 x 2 picture: alpha 0, 127 (below half), 128, 255, in a row pair.
const uint8_t kAlphas[4] = {0, 127, 128, 255};
const uint32_t kColours[4] = {0x102030, 0x405060, 0x708090, 0xA0B0C0};

// The colour blended over white by the alpha, each channel rounded to the nearest.
uint32_t OverWhite(uint32_t colour, uint32_t alpha) {
    // Adding 127 before the division rounds to the nearest. For a channel of 0x40 with alpha 127
    // the sum is 64 * 127 + 255 * 128 = 40768, or 159.87 after division, and the result is 160;
    // without the 127 it would be 159.
    uint32_t pel = 0;
    for (int shift : {0, 8, 16}) {
        const uint32_t c = (colour >> shift) & 0xFF;
        pel |= ((c * alpha + 255 * (255 - alpha) + 127) / 255) << shift;
    }
    return pel;
}

// Five pels of one colour (R 0x20, G 0x60, B 0xA0) with the alphas 0, 64, 128, 200 and 255, over
// white and over 0x008000. Alpha 64 over white: red 0x20 x 64/255 + 0xFF x 191/255 = 199.03, so
// 0xC7; over 0x008000, green 0x60 x 64/255 + 0x80 x 191/255 = 119.97, so 0x78.
TEST_F(LoadIconFileTest, ThirtyTwoBitEntriesWithAlphaAreBlendedByIt) {
    WinImage img;
    img.cx = 5;
    img.cy = 1;
    img.bitCount = 32;
    Bytes pels;
    // Put32 writes the colour low byte first, which leaves the fourth byte, the alpha, to be
    // replaced through back().
    for (uint8_t alpha : {0, 64, 128, 200, 255}) {
        fixture::Put32(pels, 0x2060A0);
        pels.back() = alpha;
    }
    pels.resize(img.XorSize());
    img.xorBits = pels;
    // AND bits saying the opposite of alpha: they play no part once the entry has alpha.
    img.andBits = Bytes{0x18, 0, 0, 0};
    const Bytes file = WinFile(kIcon, {img});
    const BACKDROP green = {0x008000, 0x008000, 0};
    // With alpha 128, red is 0x20 * 128 / 255 + 0xFF * 127 / 255 = 143.06, which gives the 0x8F of
    // the third pel. Alpha 0 leaves the backdrop and alpha 255 the plain colour, though the AND
    // bits mark the last two pels as transparent.
    EXPECT_EQ(WinPels(file, TRUE, 0), (std::vector<uint32_t>{0xFFFFFF, 0xC7D7E7, 0x8FAFCF, 0x5082B4, 0x2060A0}));
    EXPECT_EQ(WinPels(file, TRUE, 0, green), (std::vector<uint32_t>{0x008000, 0x087828, 0x107050, 0x19677D, 0x2060A0}));
    // A checkerboard of 1-pel squares, white in the lower-left corner: white and green by turns.
    const BACKDROP checkers = {0xFFFFFF, 0x008000, 1};
    EXPECT_EQ(WinPels(file, TRUE, 0, checkers),
              (std::vector<uint32_t>{0xFFFFFF, 0x087828, 0x8FAFCF, 0x19677D, 0x2060A0}));
    DecodedFile decoded;
    DecodeIconImages(file.data(), static_cast<ULONG>(file.size()), TRUE, kWhite, decoded);
    ASSERT_EQ(decoded.images.size(), 1u);
    // The picture has the file's own colours and alpha, not blended.
    EXPECT_EQ(PictureChannel(decoded.images[0], 3), (std::vector<uint32_t>{0, 64, 128, 200, 255}));
    EXPECT_EQ(PictureColours(decoded.images[0]), std::vector<uint32_t>(5, 0x2060A0));

    for (size_t i = 0; i < 5; ++i) pels[4 * i + 3] = 0;
    img.xorBits = pels;
    // No alpha at all: the AND mask stands, in the upper (AND) half, as for every converted image;
    // the colour of the pels it marks is neither white nor black, so they show the backdrop.
    const Bytes noAlpha = WinFile(kIcon, {img});
    EXPECT_EQ(WinPels(noAlpha, TRUE, 0), (std::vector<uint32_t>{0x2060A0, 0x2060A0, 0x2060A0, 0xFFFFFF, 0xFFFFFF}));
    // The same DecodedFile is used again. The one image asserted next also shows that a decode
    // replaces what the result held before and does not add to it.
    DecodeIconImages(noAlpha.data(), static_cast<ULONG>(noAlpha.size()), TRUE, kWhite, decoded);
    ASSERT_EQ(decoded.images.size(), 1u);
    // Its picture is its composed pels, transparent where the mask is.
    EXPECT_EQ(PictureChannel(decoded.images[0], 3), (std::vector<uint32_t>{255, 255, 255, 0, 0}));
    EXPECT_EQ(PictureColours(decoded.images[0]), decoded.images[0].pels);
}

// A cx x cx 32-bit entry as Pillow's ICO writer makes it: colour rows with alpha, no AND rows.
// Pel i has the alpha kAlphas[i % 4] and a colour of its own; `alpha` false zeroes every alpha.
WinImage AlphaWithoutAnd(uint32_t cx, bool alpha = true) {
    // AlphaPels works out the same colours by the same formula, so the two have to be changed
    // together. The index shifted by 4 sets pels that share an alpha apart, which makes a swapped
    // row or column show.
    WinImage img;
    img.cx = img.cy = cx;
    img.bitCount = 32;
    Bytes pels;
    for (uint32_t i = 0; i < cx * cx; ++i) {
        fixture::Put32(pels, kColours[i % 4] ^ (i << 4));
        pels.back() = alpha ? kAlphas[i % 4] : 0;
    }
    img.xorBits = pels;
    // An explicitly empty list, so the entry ends right after its colour rows.
    img.andBits = Bytes{};
    return img;
}

// What such an entry shows over white.
std::vector<uint32_t> AlphaPels(uint32_t cx) {
    std::vector<uint32_t> pels;
    for (uint32_t i = 0; i < cx * cx; ++i)
        pels.push_back(OverWhite((kColours[i % 4] ^ (i << 4)) & 0xFFFFFF, kAlphas[i % 4]));
    return pels;
}

TEST_F(LoadIconFileTest, ThirtyTwoBitEntriesWithAlphaNeedNoAndRows) {
    // Four rows of 4 bytes would be whole; this entry has two of them, with all bits set. Were
    // those read they would mark pels as transparent, but the expected pels come from alpha alone.
    WinImage halfAnd = AlphaWithoutAnd(4);
    halfAnd.andBits = Bytes(halfAnd.AndSize() / 2, 0xFF);
    const struct {
        const char* name;
        std::vector<WinImage> entries;
        std::vector<uint32_t> sides;  // of the images expected
    } cases[] = {
        {"three entries, none with AND rows",
         {AlphaWithoutAnd(16), AlphaWithoutAnd(4), AlphaWithoutAnd(2)},
         {16, 4, 2}},
        {"one entry without AND rows", {AlphaWithoutAnd(8)}, {8}},
        {"one entry with half its AND rows", {halfAnd}, {4}},
        {"all alpha zero and no AND rows: skipped", {AlphaWithoutAnd(8, false)}, {}},
    };
    for (const auto& c : cases) {
        // An entry with no alpha and no AND rows has nothing that says which pels are transparent.
        // It is left out, hence the empty list of sides in the last case.
        SCOPED_TRACE(c.name);
        const Bytes file = WinFile(kIcon, c.entries);
        DecodedFile decoded;
        DecodeIconImages(file.data(), static_cast<ULONG>(file.size()), TRUE, kWhite, decoded);
        const std::vector<DecodedImage>& images = decoded.images;
        ASSERT_EQ(images.size(), c.sides.size());
        for (size_t i = 0; i < images.size(); ++i) {
            EXPECT_EQ(images[i].cx, static_cast<LONG>(c.sides[i]));
            EXPECT_EQ(images[i].pels, AlphaPels(c.sides[i])) << "image " << i;
        }
    }
}

TEST_F(LoadIconFileTest, APngEntryBetweenBitmapEntriesIsBlendedByItsAlpha) {
    WinImage png;
    png.cx = png.cy = 2;
    // Top row first in the PNG; the bitmap rows are bottom first.
    std::vector<uint32_t> argb;
    // The PNG's first row is the top one, so it gets pels 2 and 3 and the second row pels 0 and 1.
    // Read back from the bottom, the pels come out as 0, 1, 2, 3, which is the order of kColours
    // and kAlphas.
    for (int i : {2, 3, 0, 1}) argb.push_back((uint32_t{kAlphas[i]} << 24) | kColours[i]);
    png.png = fixture::EncodePng(2, 2, argb);
    WinImage before, after;
    before.bitCount = 4;
    after.bitCount = 8;
    after.cx = after.cy = 16;
    const Bytes file = WinFile(kIcon, {before, png, after});
    Load(file, TRUE);
    ASSERT_EQ(cImages, 3);
    EXPECT_EQ(aImages[1].cx, 2);
    EXPECT_EQ(aImages[1].cy, 2);
    EXPECT_NE(aImages[1].hbmColor, NULLHANDLE);
    // An image with alpha keeps its unblended pels in the table, because blending over another
    // backdrop needs them. The bitmap entry after it has none, so the pointer must not carry over.
    EXPECT_NE(aImages[1].pbAlphaPels, nullptr);
    EXPECT_EQ(aImages[2].pbAlphaPels, nullptr);
    std::vector<uint32_t> expected;
    for (int i = 0; i < 4; ++i) expected.push_back(OverWhite(kColours[i], kAlphas[i]));
    EXPECT_EQ(Pels(1).pels, expected);
    EXPECT_EQ(aImages[2].cx, 16);
    // Another backdrop blends the same alpha pels again.
    const BACKDROP black = {0, 0, 0};
    SetImageBackdrop(&black);
    // Over black each channel is just scaled by alpha: 0x40 * 127 / 255 = 31.87 gives 0x20. Had
    // the pels already blended over white been used, the first one would not come out black.
    EXPECT_EQ(Pels(1).pels, (std::vector<uint32_t>{0, 0x202830, 0x384048, kColours[3]}));
    // The backdrop is not part of the loaded file, so it is set back to white, which the tests
    // that read the viewer's table count on.
    SetImageBackdrop(&kWhite);
}

// Windows draws (screen AND mask) XOR colour. A 2 x 2 icon, bottom row first: transparent (AND 1,
// black, or grey where the palette has no black), white, black (or grey), inverting (AND 1,
// white), composed over a colour that is not white.
TEST_F(LoadIconFileTest, ConvertedWindowsPelsShowTheBackdropAndItsInverse) {
    // Each row takes 4 bytes. 0x80 marks the left pel of the bottom row and 0x40 the right pel of
    // the top row, so each of the four pels has its own pairing of colour and AND bit.
    const Bytes andBits = {0x80, 0, 0, 0, 0x40, 0, 0, 0};
    // Sixteen entries of 4 bytes, grey unless set. The colour rows use index 0 for the left pels
    // and 1 for the right ones, so changing entry 0 from black to grey changes both the
    // transparent and the opaque pel on the left.
    Bytes palette(64, 0x55), paletteWithoutBlack(64, 0x55);
    for (int i = 0; i < 4; ++i) palette[i] = 0, palette[4 + i] = i < 3 ? 0xFF : 0;
    for (int i = 0; i < 3; ++i) paletteWithoutBlack[4 + i] = 0xFF;
    const struct {
        uint16_t bitCount;
        Bytes palette;
        Bytes xorBits;
        uint32_t opaque;  // the pel that is neither white nor transparent
    } cases[] = {
        {4, palette, {0x01, 0, 0, 0, 0x01, 0, 0, 0}, 0x000000},
        {4, paletteWithoutBlack, {0x01, 0, 0, 0, 0x01, 0, 0, 0}, 0x555555},
        {24, {}, {0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0}, 0x000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bitCount);
        SCOPED_TRACE(c.opaque);
        WinImage img;
        img.cx = img.cy = 2;
        img.bitCount = c.bitCount;
        if (c.bitCount == 4) img.palette = c.palette;
        img.xorBits = c.xorBits;
        img.andBits = andBits;
        // The last pel is the backdrop inverted: 0x123456 XOR 0xFFFFFF is 0xEDCBA9. A backdrop
        // other than white or black keeps it apart from the white and black pels.
        const std::vector<uint32_t> expected = {0x123456, 0xFFFFFF, c.opaque, 0xEDCBA9};
        const Bytes file = WinFile(kIcon, {img});
        EXPECT_EQ(WinPels(file, TRUE, 0, BACKDROP{0x123456, 0x123456, 0}), expected);
        const DecodedFile decoded = Decode(file, TRUE);
        ASSERT_EQ(decoded.images.size(), 1u);
        // Just the pel that shows the backdrop as it is counts as transparent. The inverted one is
        // opaque in the picture, since alpha cannot express an inversion, and is counted in
        // cInverted.
        EXPECT_EQ(PictureChannel(decoded.images[0], 3), (std::vector<uint32_t>{0, 255, 255, 255}));
        EXPECT_EQ(decoded.images[0].cInverted, 1u);
        EXPECT_EQ(decoded.images[0].cTransparent, 1u);
    }
}

// DecodeIconImages composes its pels in memory, without the composed bitmap the viewer draws:
// they must be that bitmap's pels, read back, for every kind of image and backdrop; an image whose
// mask has another size goes the viewer's way.
TEST_F(LoadIconFileTest, DecodedPelsAreThoseOfTheViewersComposedBitmaps) {
    WinImage png, alpha, palette, mono;
    png.cx = png.cy = 20;
    std::vector<uint32_t> argb(20 * 20);
    for (size_t i = 0; i < argb.size(); ++i)
        argb[i] = static_cast<uint32_t>(i * 37 % 256) << 24 | static_cast<uint32_t>(i * 2654435761u >> 8);
    png.png = fixture::EncodePng(20, 20, argb);
    alpha.bitCount = 32;
    alpha.cx = alpha.cy = 17;
    palette.bitCount = 4;
    // The mask is 24 pels wide over an image of 16, the case of a mask that has another size.
    Os2Image wideMask = Colour(BFT_COLORICON, 8, 16, 16, 5);
    wideMask.maskCx = 24;
    const std::vector<Bytes> files = {
        fixture::Os2Array(Os2::V2, {Colour(BFT_COLORICON, 8, 32, 32, 1), Mono(BFT_ICON, 9, 5, 2), wideMask}),
        fixture::Os2Single(Os2::V1, Colour(BFT_COLORICON, 24, 7, 3, 3)),
        WinFile(kIcon, {mono, palette, png, alpha}),
    };
    // Besides plain colours and squares of 1 and 3 pels these have a huge and a negative square
    // size, and colours with bits above the low 24. The test does not say what such values should
    // look like, but both ways must treat them alike.
    const BACKDROP backdrops[] = {
        kWhite,
        {0x123456, 0xABCDEF, 0},
        {0xCCCCCC, 0x666666, 1},
        {0xF0E0D0, 0x102030, 3},
        {0xFFFFFF, 0x000000, 0x7FFFFFFF},
        {0xFFFFFF, 0x000000, -4},
        {0xFF123456, 0xEE654321, 2},
    };
    for (size_t f = 0; f < files.size(); ++f) {
        const Bytes& file = files[f];
        for (const BACKDROP& bd : backdrops) {
            SCOPED_TRACE("file " + std::to_string(f) + ", squares of " + std::to_string(bd.cxSquare));
            DecodedFile decoded;
            DecodeIconImages(file.data(), static_cast<ULONG>(file.size()), TRUE, bd, decoded);
            ICONTABLE tbl;
            DecodeIconBitmaps(file.data(), static_cast<ULONG>(file.size()), TRUE, &bd, &tbl);
            // Both ways have to accept the same images before they can be compared by index.
            ASSERT_EQ(decoded.images.size(), static_cast<size_t>(tbl.cEntries));
            for (LONG i = 0; i < tbl.cEntries; ++i) {
                DecodedImage viewer;
                ASSERT_TRUE(QueryBitmapPels(tbl.aEntries[i], viewer));
                const DecodedImage& image = decoded.images[static_cast<size_t>(i)];
                EXPECT_EQ(image.pels, viewer.pels) << "image " << i;
                EXPECT_EQ(image.rgba, viewer.rgba) << "image " << i;
                EXPECT_EQ(image.cInverted, viewer.cInverted) << "image " << i;
                EXPECT_EQ(image.cTransparent, viewer.cTransparent) << "image " << i;
            }
            // These bitmaps belong to the local table, not to the viewer's, so ReleaseIconFile
            // does not reach them. Without this call the count in TearDown would not match.
            DeleteIconBitmaps(&tbl);
        }
    }
}

// Files of every kind decoded on 8 threads at once, each many times over, give what one thread
// gives: nothing the decoder uses is shared between calls.
TEST_F(LoadIconFileTest, EightThreadsDecodeTheSameFilesAsOne) {
    WinImage png, alpha, palette;
    png.cx = png.cy = 24;
    std::vector<uint32_t> argb(24 * 24);
    for (size_t i = 0; i < argb.size(); ++i)
        argb[i] = (i % 3 ? 0xFF000000u : 0u) | static_cast<uint32_t>(i * 2654435761u >> 8);
    png.png = fixture::EncodePng(24, 24, argb);
    alpha.bitCount = 32;
    palette.bitCount = 8;
    const std::vector<Bytes> files = {
        fixture::Os2Array(Os2::V2, {Colour(BFT_COLORICON, 8, 32, 32, 1), Mono(BFT_ICON, 16, 16, 2)}),
        fixture::Os2Array(Os2::V1, {Colour(BFT_COLORPOINTER, 4, 20, 20, 3), Mono(BFT_POINTER, 32, 32, 4)}),
        WinFile(kIcon, {palette, png, alpha}),
    };
    const BACKDROP backdrops[] = {kWhite, {0xCCCCCC, 0x666666, 4}};
    // Three files over two backdrops give six results, in the order of the files. Index 4 is
    // therefore the Windows file over plain white, the one asserted below to have three images.
    auto decodeAll = [&] {
        std::vector<DecodedFile> all;
        for (const Bytes& file : files)
            for (const BACKDROP& bd : backdrops) {
                all.emplace_back();
                DecodeIconImages(file.data(), static_cast<ULONG>(file.size()), TRUE, bd, all.back());
            }
        return all;
    };
    // Returns a bool instead of using test macros, so the threads can call it and leave the
    // reporting to the main thread. Lengths are compared before anything is indexed.
    auto same = [](const std::vector<DecodedFile>& a, const std::vector<DecodedFile>& b) {
        if (a.size() != b.size()) return false;
        for (size_t f = 0; f < a.size(); ++f) {
            if (a[f].status != b[f].status || a[f].images.size() != b[f].images.size()) return false;
            for (size_t i = 0; i < a[f].images.size(); ++i) {
                const DecodedImage &x = a[f].images[i], &y = b[f].images[i];
                if (x.cx != y.cx || x.cy != y.cy || x.fColor != y.fColor || x.pels != y.pels || x.rgba != y.rgba ||
                    x.cInverted != y.cInverted)
                    return false;
            }
        }
        return true;
    };
    const std::vector<DecodedFile> reference = decodeAll();
    ASSERT_EQ(reference[4].images.size(), 3u);
    // The threads add to this counter and nothing else that they share; the result is checked once
    // they have ended. Together they make 8 * 10 * 6 = 480 decodes.
    std::atomic<int> cDiffering{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int round = 0; round < 10; ++round)
                if (!same(decodeAll(), reference)) ++cDiffering;
        });
    // The threads hold references to the locals of this test, so they have to end before it does.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(cDiffering.load(), 0);
}

TEST_F(LoadIconFileTest, ShortPalettesAndSixteenAndTwentyFourBitEntriesShowTheirColours) {
    // 2 x 2 pels, AND mask all 0: the colours show as they are.
    const Bytes noMask(8, 0);
    WinImage pal;
    pal.cx = pal.cy = 2;
    pal.bitCount = 8;
    pal.clrUsed = 2;
    // Palette entries are blue, green, red and an unused byte, so entry 0 is 0x102030 and entry 1
    // is 0x405060. The indices are 1, 0 in the bottom row and 0, 1 in the top one.
    pal.palette = Bytes{0x30, 0x20, 0x10, 0, 0x60, 0x50, 0x40, 0};
    pal.xorBits = Bytes{1, 0, 0, 0, 0, 1, 0, 0};
    pal.andBits = noMask;
    WinImage rgb16 = pal, rgb24 = pal;
    rgb16.bitCount = 16;
    rgb16.clrUsed = 0;
    rgb16.palette = Bytes{};
    // Five bits per channel with red highest, low byte first: 0x7C00, 0x03E0, 0x001F and 0x7FFF. A
    // full channel of 31 must widen to 255, not to 248.
    rgb16.xorBits = Bytes{0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0xFF, 0x7F};  // red, green / blue, white
    rgb24.bitCount = 24;
    rgb24.clrUsed = 0;
    rgb24.palette = Bytes{};
    // Two pels take 6 bytes and the row is padded to 8. The fourth pel is black here, not white as
    // in the 16-bit entry, so the expected list is changed before the last comparison.
    rgb24.xorBits = Bytes{0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<uint32_t> palette = {0x405060, 0x102030, 0x102030, 0x405060};
    std::vector<uint32_t> rgb = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
    EXPECT_EQ(WinPels(WinFile(kIcon, {pal}), TRUE, 0), palette);
    EXPECT_EQ(WinPels(WinFile(kIcon, {rgb16}), TRUE, 0), rgb);
    rgb[3] = 0x000000;
    EXPECT_EQ(WinPels(WinFile(kIcon, {rgb24}), TRUE, 0), rgb);
}

TEST_F(LoadIconFileTest, DecodingAnIconLeavesTheCurrentFileAlone) {
    LoadIconFile(Write("cur.ptr", fixture::Os2Single(Os2::V1, Mono(BFT_POINTER, 8, 8, 1))).c_str(), FALSE);
    // The whole table is copied, not just the entry in use, to catch a decode that writes to an
    // unused one.
    IMAGEENTRY before[MAX_IMAGES];
    std::memcpy(before, aImages, sizeof before);

    const Bytes other = fixture::Os2Array(Os2::V2, {Colour(BFT_COLORICON, 4, 32, 32, 1), Mono(BFT_ICON, 16, 16, 2)});
    const DecodedFile decoded = Decode(other, TRUE);
    EXPECT_EQ(decoded.status, ICON_OK);
    ASSERT_EQ(decoded.images.size(), 2u);
    EXPECT_EQ(decoded.images[0].pels, Expected(Os2::V2, Colour(BFT_COLORICON, 4, 32, 32, 1), true));
    EXPECT_EQ(decoded.images[1].cx, 16);
    EXPECT_EQ(cImages, 1);
    EXPECT_EQ(std::memcmp(before, aImages, sizeof before), 0);
    EXPECT_EQ(fmtFile, ICONFORMAT_OS2V1);
    // A mono image accounts for two bitmaps, the composed image and the mask. The count also shows
    // that the decode left none of its own alive.
    EXPECT_EQ(gt::LiveBitmaps(), bitmaps_ + 2);
}

// Every file here is malformed in one way; none may crash or read outside its bytes (the
// sanitizer build checks that), and each loads the number of images stated.
TEST_F(LoadIconFileTest, HostileFilesLoadWhatTheyCanAndNothingElse) {
    // The offsets patched below follow from these layouts. In the 2.x file the colour file header
    // is at 86, after 78 bytes of headers and 8 of table, so its offBits is at 96, its cx at 104
    // and its cy at 108. In the 1.x file the colour header is at 32 and its cx at 50.
    const Bytes single = fixture::Os2Single(Os2::V2, Colour(BFT_COLORICON, 4, 32, 32, 1));
    const Bytes single1 = fixture::Os2Single(Os2::V1, Colour(BFT_COLORICON, 8, 16, 16, 1));
    const Bytes array = fixture::Os2Array(Os2::V2, {Mono(BFT_ICON, 8, 8, 1), Colour(BFT_COLORICON, 4, 16, 16, 2)});
    WinImage colour16;
    colour16.bitCount = 4;
    const Bytes win = WinFile(kIcon, {colour16});
    WinImage png;
    png.cx = png.cy = 4;
    png.png = fixture::EncodePng(4, 4, std::vector<uint32_t>(16, 0xFF00FF00));
    const Bytes winPng = WinFile(kIcon, {png});
    WinImage garbled = png;
    // The signature and the image header stay whole, so the failure comes when the pels are
    // unpacked. The bitmap entries on both sides of it must load all the same, which makes two
    // images.
    for (size_t i = 45; i < 53; ++i) garbled.png[i] ^= 0xFF;  // inside the image data chunk

    auto privateChunk = [&](uint32_t cb) {
        WinImage withChunk = png;
        withChunk.png = fixture::WithPrivatePngChunk(png.png, cb);
        return withChunk;
    };
    // n must not be greater than the length of b, as the end iterator is not checked.
    auto cut = [](const Bytes& b, size_t n) { return Bytes(b.begin(), b.begin() + n); };
    auto set32 = [](Bytes b, size_t off, uint32_t v) {
        fixture::Set32(b, off, v);
        return b;
    };
    auto set16 = [](Bytes b, size_t off, uint16_t v) {
        b[off] = static_cast<uint8_t>(v);
        b[off + 1] = static_cast<uint8_t>(v >> 8);
        return b;
    };
    Os2Image wideMask = Colour(BFT_COLORICON, 4, 32, 32, 1);
    wideMask.maskCx = 64;  // read at its own width, the pels past the image's unused
    // A mask of 4 bits per pel, with bits and a table enough for it.
    Os2Image fourBitMask = Mono(BFT_ICON, 8, 8, 1);
    // Eight pels of 4 bits take 4 bytes, and the mask has 16 rows. With enough bits for that
    // depth, the image is turned away for the depth and not for its length.
    fourBitMask.maskBits = fixture::Pattern(RowBytes(8, 4) * 16, 1);
    WinImage sixteen = colour16;
    sixteen.bitCount = 16;
    WinImage oneEntry = colour16;
    struct Case {
        std::string name;
        Bytes file;
        LONG images;
    };
    // A wrong value costs an image when the pels cannot be found by it, as with a wrong offset,
    // size or depth. A huge colour count or a wrong biSizeImage does not, and a bad offNext loses
    // the elements after it but keeps the one before.
    std::vector<Case> cases = {
        {"empty", {}, 0},
        {"2.x offBits past the end", set32(single, 10, 0xFFFFFFF0), 0},
        {"2.x colour offBits past the end", set32(single, 96, static_cast<uint32_t>(single.size())), 0},
        {"2.x cx 0", set32(single, 104, 0), 0},
        {"2.x cx 0xFFFFFFFF", set32(single, 104, 0xFFFFFFFF), 0},
        {"2.x cy 0xFFFFFFFF", set32(single, 108, 0xFFFFFFFF), 0},
        {"2.x mask cy 1 of a mono image", set32(set16(single, 0, BFT_ICON), 22, 1), 0},
        {"2.x colour cclrUsed huge", set32(single, 100 + 32, 0xFFFFFFFF), 1},
        {"1.x colour cx 0", set16(single1, 50, 0), 0},
        {"2.x colour image with a mask twice as wide", fixture::Os2Single(Os2::V2, wideMask), 1},
        {"2.x mask of 4 bits per pel", set16(fixture::Os2Single(Os2::V2, fourBitMask), 14 + 14, 4), 0},
        {"array offNext past the end", set32(array, 6, 0xFFFFFFFF), 1},
        {"array offNext into the middle of the file", set32(array, 6, static_cast<uint32_t>(array.size()) - 3), 1},
        {"array second element's pels cut", cut(array, array.size() - 1), 1},
        {"Windows idCount 0", set16(win, 4, 0), 0},
        {"Windows idCount 65535", set16(win, 4, 65535), 1},
        {"Windows image offset past the end", set32(win, 18, 0xFFFFFFF0), 0},
        {"Windows biWidth 0", set32(win, 22 + 4, 0), 0},
        {"Windows biWidth 0xFFFFFFFF", set32(win, 22 + 4, 0xFFFFFFFF), 0},
        {"Windows biHeight 0xFFFFFFFF", set32(win, 22 + 8, 0xFFFFFFFF), 0},
        {"Windows biHeight odd", set32(win, 22 + 8, 63), 0},
        {"Windows biSize 0xFFFFFFFF", set32(win, 22, 0xFFFFFFFF), 0},
        {"Windows biSizeImage 0", set32(win, 22 + 20, 0), 1},
        {"Windows biSizeImage too small", set32(win, 22 + 20, 1), 1},
        {"Windows biSizeImage too large", set32(win, 22 + 20, 0xFFFFFFFF), 1},
        {"Windows biBitCount 7", set16(win, 22 + 14, 7), 0},
        {"Windows biCompression 1", set32(win, 22 + 16, 1), 0},
        {"Windows biClrUsed huge", set32(win, 22 + 32, 0xFFFFFFF0), 1},
        {"Windows 16-bit entry", WinFile(kIcon, {sixteen}), 1},
        {"Windows 16-bit entry cut", cut(WinFile(kIcon, {sixteen}), 22 + 40 + 100), 0},
        {"Windows PNG entry cut short", cut(winPng, winPng.size() - 20), 0},
        {"Windows PNG signature alone", cut(winPng, 22 + 8), 0},
        {"Windows PNG entry garbled after its header", WinFile(kIcon, {colour16, garbled, colour16}), 2},
        {"Windows PNG entry with a private chunk of 1 MiB", WinFile(kIcon, {privateChunk(1u << 20)}), 1},
        {"Windows PNG entry whose data go past 8 MiB", WinFile(kIcon, {privateChunk(8u << 20)}), 0},
    };
    for (size_t n = 1; n <= 5; ++n) cases.push_back({std::to_string(n) + " bytes", cut(single, n), 0});
    // The lengths fall on or near the ends of the parts. In the 2.x file the colour header ends at
    // 100 + 64 = 164 and its 16 colours at 228, and 256 bytes more bring it to 484, so there the
    // 512 bytes of colour rows are still lacking.
    for (size_t n : {6, 10, 14, 18, 22, 26, 30, 78, 86, 100, 164, 228, 229, 484})
        cases.push_back({"2.x cut at " + std::to_string(n), cut(single, n), 0});
    for (size_t n : {26, 32, 46, 58, 64}) cases.push_back({"1.x cut at " + std::to_string(n), cut(single1, n), 0});
    // The headers end at 22 + 40 = 62, the 16 colours take 64 bytes and the colour rows 512. The
    // longest cut is therefore an entry that lacks just its AND rows, which a 4-bit entry cannot
    // do without.
    for (size_t n : {6, 14, 22, 30, 62, 62 + 64, 62 + 64 + 512})
        cases.push_back({"Windows cut at " + std::to_string(n), cut(win, n), 0});
    for (size_t n : {14, 22, 28, 40, 92, 100}) cases.push_back({"array cut at " + std::to_string(n), cut(array, n), 0});

    for (const Case& c : cases) {
        for (BOOL fIconFile : {TRUE, FALSE}) {
            SCOPED_TRACE(c.name + (fIconFile ? " as icon" : " as pointer"));
            EXPECT_EQ(static_cast<LONG>(Decode(c.file, fIconFile).images.size()), c.images);
            // Needed because a load that fails keeps the old table: without it, a case that
            // expects 0 would see the images of the case before.
            ReleaseIconFile();
            Load(c.file, fIconFile);
            EXPECT_EQ(cImages, c.images) << "in the viewer's table";
        }
    }
}

// Files that would cost far more than their size: each loads the images stated, every image
// counted has its bitmaps, and the bitmaps of all of them stay within the budget.
TEST_F(LoadIconFileTest, AmplifyingFilesStayWithinTheBudgetAndCountOnlyImagesMade) {
    constexpr uint32_t kSide = 1024;
    // What one image costs in the first two files: the composed picture at 4 bytes per pel, a
    // colour bitmap of 1 bit per pel and a mask one pel wide and two rows high. For a side of 1024
    // that is 4194304 + 131072 + 8 bytes. The division drops the fraction, as an image that does
    // not fit whole is not made.
    const uint64_t cbShared = 4ull * kSide * kSide + RowBytes(kSide, 1) * kSide + RowBytes(1, 1) * 2;
    const LONG cShared = static_cast<LONG>(CB_MAXIMAGEBITMAPS / cbShared);
    const std::vector<fixture::AmplifyingFile> files = fixture::AmplifyingFiles(kSide, 1u << 20);
    const LONG expected[] = {cShared, cShared, 0, 3};
    ASSERT_EQ(files.size(), std::size(expected));
    // Taken before any load, so that just the bitmaps made here are held against the budget.
    const size_t cbBefore = gt::LiveBitmapBytes();
    // The table is emptied at the start of a round and not at its end, so the last file is still
    // loaded for the checks after the loop.
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].name);
        ReleaseIconFile();
        Load(files[i].bytes, TRUE);
        EXPECT_EQ(cImages, expected[i]);
        EXPECT_LE(gt::LiveBitmapBytes() - cbBefore, CB_MAXIMAGEBITMAPS);
        for (LONG j = 0; j < cImages; ++j) {
            EXPECT_NE(aImages[j].hbmImage, NULLHANDLE);
            EXPECT_NE(aImages[j].hbmMask, NULLHANDLE);
        }
        EXPECT_EQ(static_cast<LONG>(Decode(files[i].bytes, TRUE).images.size()), expected[i]);
    }
    // The element laid out the 1.x way shows at its own size, between the two others.
    EXPECT_EQ(aImages[1].cx, 8);
    EXPECT_EQ(aImages[1].cy, 8);
    EXPECT_EQ(aImages[2].cx, 16);
}

// A PNG entry whose text chunk claims 2 GiB that the file does not hold, and 32 of them: the
// viewer's loader leaves each out, and its peak memory stays small while it does.
TEST_F(LoadIconFileTest, PngEntriesClaimingHugeChunksAreLeftOutWithinBounds) {
    for (uint32_t cEntries : {1u, 32u}) {
        SCOPED_TRACE(std::to_string(cEntries) + " entries");
        const std::string path = Write("huge-chunks.ico", fixture::WinFileOfPngsClaimingHugeTextChunks(cEntries));
        // Starts as a value other than the expected one, so the check below also fails if the load
        // never ran.
        ICONSTATUS status = ICON_OK;
        const std::optional<long long> growth =
            fixture::PeakGrowthOf([&] { status = LoadIconFile(path.c_str(), TRUE); });
        ASSERT_TRUE(growth) << "the peak cannot be measured";
        // The limit is far below the 2 GiB that a single chunk claims, so memory taken on the
        // strength of the claimed length would exceed it. It is the same for 1 entry and for 32,
        // so the cost may not add up over the entries either.
        EXPECT_LT(*growth, 64 * fixture::kMiB);
        EXPECT_EQ(status, ICON_NOIMAGES);
        EXPECT_EQ(cImages, 0);
        ReleaseIconFile();
    }
}

// Two colour images whose bitmaps take the budget to the byte: the second's mask, the last bitmap
// made, is as tall as what is left allows. Both load; with one mask row more, the second is skipped.
TEST_F(LoadIconFileTest, BitmapsThatFillTheBudgetExactlyAllLoad) {
    auto cost = [](const Os2Image& img) {  // composed image, colour bitmap and mask, as the loader counts them
        return 4ull * img.cx * img.cy + RowBytes(img.cx, 1) * img.cy + RowBytes(img.maskCx, 1) * img.maskCy;
    };
    Os2Image large = fixture::LargeColourImage(2048);
    large.cy = 1900;
    Os2Image last = fixture::LargeColourImage(416);
    last.maskCx = 32;
    // With no mask rows yet, cost(last) covers its picture and colour bitmap alone. What the
    // budget has left after that goes to the mask, whose rows of 32 pels take 4 bytes each.
    last.maskCy = 0;
    const uint64_t cbMaskRows = CB_MAXIMAGEBITMAPS - cost(large) - cost(last);
    // If the rest were not a whole number of rows, the division would round down and the budget
    // would not be met to the byte.
    ASSERT_EQ(cbMaskRows % 4, 0u);
    last.maskCy = static_cast<uint32_t>(cbMaskRows / 4);
    ASSERT_EQ(cost(large) + cost(last), CB_MAXIMAGEBITMAPS);
    EXPECT_EQ(Decode(fixture::Os2Array(Os2::V2, {large, last}), TRUE).images.size(), 2u) << "exactly the budget";
    // One more mask row takes the total 4 bytes past the budget. The first image still loads, as
    // the budget is used up in the order of the file.
    ++last.maskCy;
    EXPECT_EQ(Decode(fixture::Os2Array(Os2::V2, {large, last}), TRUE).images.size(), 1u) << "4 bytes over";
}

// Skipped elements end a chain after 32 of them, however many good ones may follow.
TEST_F(LoadIconFileTest, ALoopOfSkippedElementsEndsAtThirtyTwo) {
    Os2Image bad = Mono(BFT_ICON, 8, 8, 1);
    bad.maskCbFix = 13;
    // The limit counts elements walked, used or not. After 31 bad ones the good one is the 32nd
    // and is still reached; after 32 the walk has ended before it.
    for (const auto& [cBad, cImagesExpected] : {std::pair{31u, 1}, std::pair{32u, 0}}) {
        std::vector<Os2Image> images(cBad, bad);
        images.push_back(Mono(BFT_ICON, 8, 8, 2));
        EXPECT_EQ(static_cast<LONG>(Decode(fixture::Os2Array(Os2::V2, images), TRUE).images.size()), cImagesExpected)
            << cBad << " skipped first";
    }
}

TEST_F(LoadIconFileTest, AThousandLoadsLeakNothing) {
    // Counted before the first load and compared with the counts at the end, as these objects may
    // exist before the test begins.
    const size_t spaces = gt::LivePresentationSpaces(), dcs = gt::LiveDeviceContexts();
    WinImage png;
    png.cx = png.cy = 8;
    png.png = fixture::EncodePng(8, 8, std::vector<uint32_t>(64, 0x80FF0000));
    WinImage c8;
    c8.bitCount = 8;
    const std::string files[] = {
        Write("a.ico", fixture::Os2Single(Os2::V1, Colour(BFT_COLORICON, 4, 32, 32, 1))),
        Write("b.ico", fixture::Os2Array(Os2::V2, {Colour(BFT_COLORICON, 8, 16, 16, 2), Mono(BFT_ICON, 8, 8, 3)})),
        Write("c.ico", WinFile(kIcon, {c8, png})),
        Write("d.ico", Bytes{'B', 'M', 26, 0, 0, 0}),
    };
    // The file changes with i % 4 and the flag with i % 3, so within 12 rounds each file is loaded
    // both as an icon and as a pointer. The fourth file fails each time, which brings the failing
    // path and the images it leaves in place into the leak check.
    for (int i = 0; i < 1000; ++i) LoadIconFile(files[i % 4].c_str(), i % 3 != 0);
    ReleaseIconFile();
    EXPECT_EQ(gt::LiveBitmaps(), bitmaps_);
    EXPECT_EQ(gt::LivePresentationSpaces(), spaces);
    EXPECT_EQ(gt::LiveDeviceContexts(), dcs);
}

TEST(IsIconFileName, TheTextFromTheLastDotIsDotIcoInAnyCase) {
    // The bytes C4 B1 are the dotless i in UTF-8, whose capital is a plain I, so a comparison by
    // Unicode case rules could take it for an i. The literal is split after them because the c
    // that follows would otherwise be read as part of the hex escape.
    const struct {
        const char* name;
        BOOL icon;
    } cases[] = {
        {"a.ico", TRUE},
        {"A.ICO", TRUE},
        {"x.cur.IcO", TRUE},
        {".ico", TRUE},
        {"a.icon", FALSE},
        {"a.ic", FALSE},
        {"ico", FALSE},
        {"a.ico.cur", FALSE},
        {"a.", FALSE},
        {"", FALSE},
        {"a.ico ", FALSE},
        {"a.\xC4\xB1"
         "co",
         FALSE},
    };
    for (const auto& c : cases) EXPECT_EQ(IsIconFileName(c.name), c.icon) << c.name;
}

}  // namespace
