// ComposeImage: the per-pel rule over the backdrop, the AND and XOR halves, the checkerboard, the
// size, and what it leaves behind.
#include <gtest/gtest.h>

#include "gpi/gpi_testing.h"
#include "iconfile/iconfile_internal.h"
#include "support/icon_builder.h"

using fixture::Bytes;
using fixture::RowBytes;

namespace {

namespace gt = platform::gpi::testing;
HAB hab = NULLHANDLE;

class ComposeImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (hab == NULLHANDLE) hab = WinInitialize(0);
        hps_ = WinGetPS(HWND_DESKTOP);
    }
    void TearDown() override { WinReleasePS(hps_); }

    // The pels ComposeImage makes (or its general path alone), read back as the decoder reads
    // them; the bitmaps then go.
    std::vector<uint32_t> Composed(HBITMAP hbmMask, HBITMAP hbmColor, LONG cx, LONG cy, const BACKDROP& bd,
                                   bool fByBlits = false) {
        const HBITMAP hbmImage = fByBlits ? ComposeImageByBlits(hbmMask, hbmColor, cx, cy, &bd)
                                          : ComposeImage(hbmMask, hbmColor, cx, cy, &bd);
        const ICONBITMAPS entry = {hbmImage, hbmMask, hbmColor, cx, cy, {}, nullptr};
        DecodedImage image;
        EXPECT_TRUE(QueryBitmapPels(entry, image));
        DeleteImageBitmaps(entry);
        return image.pels;
    }

    // A bitmap from a 2.x header, a table of 4-byte entries and bottom-up rows.
    HBITMAP Make(LONG cx, LONG cy, USHORT bitCount, const Bytes& table, const Bytes& bits) {
        Bytes info(64, 0);
        fixture::Set32(info, 0, 64);
        fixture::Set32(info, 4, cx);
        fixture::Set32(info, 8, cy);
        info[12] = 1;
        info[14] = static_cast<uint8_t>(bitCount);
        fixture::Append(info, table);
        Bytes pels = bits;
        return GpiCreateBitmap(hps_, reinterpret_cast<PBITMAPINFOHEADER2>(info.data()), CBM_INIT, pels.data(),
                               reinterpret_cast<PBITMAPINFO2>(info.data()));
    }

    HPS hps_ = NULLHANDLE;
};

const Bytes kBlackWhite = {0, 0, 0, 0, 255, 255, 255, 0};

// Four pels, one of each (AND, XOR) pair: the AND bits are the upper mask row, the XOR bits the
// lower one. Over white, halves taken the other way round would look the same; over another colour
// the transparent pel shows that colour and the inverting pel its inverse.
TEST_F(ComposeImageTest, TheUpperHalfIsAndedAndTheLowerHalfXored) {
    const LONG cx = 4, cy = 1;
    const Bytes mask = {0x50, 0, 0, 0, 0x30, 0, 0, 0};  // XOR 0 1 0 1 below, AND 0 0 1 1 above
    // The colour of the two opaque pels; a real file keeps colour 0 where AND is 1.
    const Bytes colours = {0x80, 0x40, 0x20, 0x80, 0x40, 0x20, 0, 0, 0, 0, 0, 0};
    const struct {
        bool colour;
        uint32_t reset;
        std::vector<uint32_t> pels;
    } cases[] = {
        {false, 0xFFFFFF, {0x000000, 0xFFFFFF, 0xFFFFFF, 0x000000}},
        {false, 0x123456, {0x000000, 0xFFFFFF, 0x123456, 0xEDCBA9}},
        {true, 0xFFFFFF, {0x204080, 0xDFBF7F, 0xFFFFFF, 0x000000}},
        {true, 0x123456, {0x204080, 0xDFBF7F, 0x123456, 0xEDCBA9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.colour ? "colour" : "mono") + " over " + std::to_string(c.reset));
        HBITMAP hbmMask = Make(cx, 2 * cy, 1, kBlackWhite, mask);
        HBITMAP hbmColor = c.colour ? Make(cx, cy, 24, {}, colours) : NULLHANDLE;
        EXPECT_EQ(Composed(hbmMask, hbmColor, cx, cy, BACKDROP{c.reset, c.reset, 0}), c.pels);
    }
}

// A 5 x 3 image that is transparent but for one inverting pel, over squares of 2 pels.
TEST_F(ComposeImageTest, ACheckerboardShowsBothColoursAndInvertsUnderTheInvertingPel) {
    const LONG cx = 5, cy = 3;
    Bytes mask(4 * 2 * cy, 0);
    mask[0] = 0x80;                                         // XOR 1 at (0, 0)
    for (LONG y = cy; y < 2 * cy; ++y) mask[4 * y] = 0xF8;  // AND 1 everywhere
    const uint32_t L = 0xCCCCCC, D = 0x666666;
    const std::vector<uint32_t> expected = {
        L ^ 0xFFFFFF,
        L,
        D,
        D,
        L,  // bottom row first; light in the lower-left corner
        L,
        L,
        D,
        D,
        L,  //
        D,
        D,
        L,
        L,
        D,
    };
    EXPECT_EQ(Composed(Make(cx, 2 * cy, 1, kBlackWhite, mask), NULLHANDLE, cx, cy, BACKDROP{L, D, 2}), expected);
}

// The raster core composes bitmaps of the image's own size in one pass over the rows; the result
// must be the general fill and three blits', pel for pel, over every kind of backdrop.
TEST_F(ComposeImageTest, OnePassGivesThePelsOfTheFillAndTheThreeBlits) {
    const Bytes kGreyRamp = [] {
        Bytes table;
        for (uint32_t i = 0; i < 256; ++i) fixture::Put32(table, 0x010101 * i ^ 0x00A050);
        return table;
    }();
    const struct {
        LONG cx, cy;
        USHORT colourBitCount;  // 0 for a monochrome image
    } images[] = {
        {1, 1, 0}, {7, 3, 24}, {9, 5, 0}, {32, 32, 8}, {33, 2, 32}, {48, 17, 1}, {65, 4, 4},
    };
    const BACKDROP backdrops[] = {
        {0xFFFFFF, 0xFFFFFF, 0},  // white, as the viewer starts
        {0x123456, 0xABCDEF, 0},  // one colour; the dark one is not used
        {0xCCCCCC, 0x666666, 1},  // checkerboards of single pels, odd squares, wide squares
        {0xCCCCCC, 0x666666, 3},  {0xF0E0D0, 0x102030, 8},
        {0xF0E0D0, 0x102030, 40}, {0xFFFFFF, 0x000000, 0x7FFFFFFF},
        {0xFFFFFF, 0x000000, -4}, {0xFF123456, 0xEE654321, 2},  // high bytes are not colour
    };
    for (const auto& img : images) {
        for (const BACKDROP& bd : backdrops) {
            SCOPED_TRACE(std::to_string(img.cx) + " x " + std::to_string(img.cy) + ", " +
                         std::to_string(img.colourBitCount) + " bits, squares of " + std::to_string(bd.cxSquare));
            std::vector<uint32_t> pels[2];
            for (bool onePass : {true, false}) {
                const uint32_t seed = static_cast<uint32_t>(img.cx * 7 + img.cy);
                HBITMAP hbmMask =
                    Make(img.cx, 2 * img.cy, 1, kBlackWhite, fixture::Pattern(RowBytes(img.cx, 1) * 2 * img.cy, seed));
                const USHORT bits = img.colourBitCount;
                HBITMAP hbmColor = bits == 0 ? NULLHANDLE
                                             : Make(img.cx, img.cy, bits, bits <= 8 ? kGreyRamp : Bytes{},
                                                    fixture::Pattern(RowBytes(img.cx, bits) * img.cy, seed + 1));
                pels[onePass] = Composed(hbmMask, hbmColor, img.cx, img.cy, bd, !onePass);
            }
            ASSERT_EQ(pels[1].size(), static_cast<size_t>(img.cx * img.cy));
            EXPECT_EQ(pels[1], pels[0]);
        }
    }
}

TEST_F(ComposeImageTest, TheImageIsANewUnselectedBitmapOfTheImageSizeAndNothingElseStays) {
    const size_t bitmaps = gt::LiveBitmaps(), spaces = gt::LivePresentationSpaces(), dcs = gt::LiveDeviceContexts();
    const LONG cx = 9, cy = 3;
    static const BACKDROP white = {0xFFFFFF, 0xFFFFFF, 0};
    for (bool colour : {true, false}) {
        SCOPED_TRACE(colour);
        HBITMAP hbmMask = Make(cx, 2 * cy, 1, kBlackWhite, Bytes(RowBytes(cx, 1) * 2 * cy, 0x5A));
        HBITMAP hbmColor = colour ? Make(cx, cy, 24, {}, Bytes(RowBytes(cx, 24) * cy, 0x33)) : NULLHANDLE;
        HBITMAP hbmImage = ComposeImage(hbmMask, hbmColor, cx, cy, &white);
        ASSERT_NE(hbmImage, NULLHANDLE);
        BITMAPINFOHEADER bmp{};
        ASSERT_TRUE(GpiQueryBitmapParameters(hbmImage, &bmp));
        EXPECT_EQ(bmp.cx, cx);
        EXPECT_EQ(bmp.cy, cy);
        EXPECT_EQ(gt::LivePresentationSpaces(), spaces);
        EXPECT_EQ(gt::LiveDeviceContexts(), dcs);
        EXPECT_EQ(gt::LiveBitmaps(), bitmaps + (colour ? 3 : 2));

        // Selected nowhere: another memory PS can take each of them, and each can be deleted.
        HDC hdc = DevOpenDC(hab, OD_MEMORY, "*", 0, nullptr, NULLHANDLE);
        SIZEL sizl = {cx, cy};
        HPS hps = GpiCreatePS(hab, hdc, &sizl, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
        for (HBITMAP hbm : {hbmImage, hbmMask, hbmColor}) {
            if (hbm != NULLHANDLE) {
                EXPECT_NE(GpiSetBitmap(hps, hbm), HBM_ERROR);
            }
        }
        GpiSetBitmap(hps, NULLHANDLE);
        GpiAssociate(hps, NULLHANDLE);
        DevCloseDC(hdc);
        GpiDestroyPS(hps);
        for (HBITMAP hbm : {hbmImage, hbmMask, hbmColor}) {
            if (hbm != NULLHANDLE) {
                EXPECT_TRUE(GpiDeleteBitmap(hbm));
            }
        }
        EXPECT_EQ(gt::LiveBitmaps(), bitmaps);
    }
}

}  // namespace
