// ComposeImage: the per-pel rule over the reset colour, the AND and XOR halves, the size, and what
// it leaves behind.
#include <gtest/gtest.h>

#include <cstring>

#include "gpi/gpi_testing.h"
#include "gpi/reset_colour.h"
#include "iconfile/iconfile.h"
#include "support/icon_builder.h"

using fixture::Bytes;
using fixture::RowBytes;

namespace {

namespace gt = platform::gpi::testing;

class ComposeImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (hab == NULLHANDLE) hab = WinInitialize(0);
        hps_ = WinGetPS(HWND_DESKTOP);
    }
    void TearDown() override {
        WinReleasePS(hps_);
        ReleaseIconFile();
        platform::gpi::SetResetColour(0xFFFFFF);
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

uint32_t Bit(const Bytes& mask, LONG cx, LONG x, LONG y) {
    return (mask[y * RowBytes(cx, 1) + x / 8] >> (7 - x % 8)) & 1;
}

uint32_t Rgb24(const Bytes& bits, LONG cx, LONG x, LONG y) {
    const uint8_t* p = &bits[y * RowBytes(cx, 24) + 3 * x];
    return (p[2] << 16) | (p[1] << 8) | p[0];
}

TEST_F(ComposeImageTest, EachPelIsResetAndLowerHalfOrColourXorUpperHalf) {
    const LONG cx = 7, cy = 5;  // rows padded, halves unlike each other
    const Bytes mask = fixture::Pattern(RowBytes(cx, 1) * 2 * cy, 11);
    const Bytes colours = fixture::Pattern(RowBytes(cx, 24) * cy, 12);
    for (bool colour : {false, true}) {
        for (uint32_t reset : {0xFFFFFFu, 0x123456u}) {
            SCOPED_TRACE(std::string(colour ? "colour" : "mono") + " over " + std::to_string(reset));
            platform::gpi::SetResetColour(reset);
            HBITMAP hbmMask = Make(cx, 2 * cy, 1, kBlackWhite, mask);
            HBITMAP hbmColor = colour ? Make(cx, cy, 24, {}, colours) : NULLHANDLE;
            ComposeImage(hbmMask, hbmColor, cx, cy, 0);
            cImages = 1;
            DecodedImage image;
            ASSERT_TRUE(QueryImagePels(0, image));
            ASSERT_EQ(image.cx, cx);
            ASSERT_EQ(image.cy, cy);
            for (LONG y = 0; y < cy; ++y) {
                for (LONG x = 0; x < cx; ++x) {
                    const uint32_t lower = Bit(mask, cx, x, y) ? 0xFFFFFF : 0;
                    const uint32_t upper = Bit(mask, cx, x, y + cy) ? 0xFFFFFF : 0;
                    const uint32_t c = colour ? Rgb24(colours, cx, x, y) : 0;
                    ASSERT_EQ(image.pels[y * cx + x], ((reset & lower) | c) ^ upper) << x << "," << y;
                }
            }
            ReleaseIconFile();
        }
    }
}

TEST_F(ComposeImageTest, TheEntryOwnsUnselectedBitmapsOfExactlyTheImageSize) {
    const size_t bitmaps = gt::LiveBitmaps(), spaces = gt::LivePresentationSpaces(), dcs = gt::LiveDeviceContexts();
    const LONG cx = 9, cy = 3;
    HBITMAP hbmMask = Make(cx, 2 * cy, 1, kBlackWhite, Bytes(RowBytes(cx, 1) * 2 * cy, 0x5A));
    HBITMAP hbmColor = Make(cx, cy, 24, {}, Bytes(RowBytes(cx, 24) * cy, 0x33));
    ComposeImage(hbmMask, hbmColor, cx, cy, 4);
    const IMAGEENTRY& e = aImages[4];
    EXPECT_EQ(e.hbmMask, hbmMask);
    EXPECT_EQ(e.hbmColor, hbmColor);
    EXPECT_EQ(e.cx, cx);
    EXPECT_EQ(e.cy, cy);
    EXPECT_EQ(cImages, 0) << "the loader keeps the count";
    BITMAPINFOHEADER bmp{};
    ASSERT_TRUE(GpiQueryBitmapParameters(e.hbmImage, &bmp));
    EXPECT_EQ(bmp.cx, cx);
    EXPECT_EQ(bmp.cy, cy);
    EXPECT_EQ(gt::LivePresentationSpaces(), spaces);
    EXPECT_EQ(gt::LiveDeviceContexts(), dcs);
    EXPECT_EQ(gt::LiveBitmaps(), bitmaps + 3);

    // Selected nowhere: another memory PS can take each of them.
    HDC hdc = DevOpenDC(hab, OD_MEMORY, "*", 0, nullptr, NULLHANDLE);
    SIZEL sizl = {cx, cy};
    HPS hps = GpiCreatePS(hab, hdc, &sizl, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
    for (HBITMAP hbm : {e.hbmImage, e.hbmMask, e.hbmColor}) EXPECT_NE(GpiSetBitmap(hps, hbm), HBM_ERROR);
    GpiSetBitmap(hps, NULLHANDLE);
    GpiAssociate(hps, NULLHANDLE);
    DevCloseDC(hdc);
    GpiDestroyPS(hps);

    cImages = 5;
    std::memset(&aImages[0], 0, 4 * sizeof(IMAGEENTRY));
    ReleaseIconFile();
    EXPECT_EQ(gt::LiveBitmaps(), bitmaps);
}

TEST_F(ComposeImageTest, AMonochromeImageKeepsNoColourBitmap) {
    const size_t bitmaps = gt::LiveBitmaps();
    HBITMAP hbmMask = Make(4, 8, 1, kBlackWhite, Bytes(RowBytes(4, 1) * 8, 0xF0));
    ComposeImage(hbmMask, NULLHANDLE, 4, 4, 0);
    cImages = 1;
    EXPECT_EQ(aImages[0].hbmColor, NULLHANDLE);
    EXPECT_EQ(gt::LiveBitmaps(), bitmaps + 2);
    ReleaseIconFile();
    EXPECT_EQ(gt::LiveBitmaps(), bitmaps);
}

}  // namespace
