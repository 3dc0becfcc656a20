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

// Four pels, one of each (AND, XOR) pair: the AND bits are the upper mask row, the XOR bits the
// lower one. Over white the old order (lower half ANDed) looks the same; over another colour the
// transparent pel shows that colour and the inverting pel its inverse.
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
        platform::gpi::SetResetColour(c.reset);
        HBITMAP hbmMask = Make(cx, 2 * cy, 1, kBlackWhite, mask);
        HBITMAP hbmColor = c.colour ? Make(cx, cy, 24, {}, colours) : NULLHANDLE;
        ComposeImage(hbmMask, hbmColor, cx, cy, 0);
        cImages = 1;
        DecodedImage image;
        ASSERT_TRUE(QueryImagePels(0, image));
        EXPECT_EQ(image.pels, c.pels);
        ReleaseIconFile();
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
