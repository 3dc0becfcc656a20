// Bitmaps: headers of every size, palettes, formats, monochrome bits, queries, ownership by
// presentation spaces, stale handles and the live counters.
#include <gtest/gtest.h>

#include "gpi/gpi_testing.h"
#include "gpi_fixture.h"

namespace {

using namespace gpitest;
namespace counters = platform::gpi::testing;

// One row of the creation table. An empty pels list is the marker for an expected refusal, so a
// case that should succeed must list at least one pel.
struct CreateCase {
    const char* name;
    // The header followed directly by its colour table, as one block of bytes; the tests cast its
    // start to the header types.
    std::vector<BYTE> info;
    // Rows in the order of pels, each padded to a multiple of four bytes: a row of two 4-bit pels
    // fills one byte and is followed by three zeros.
    std::vector<BYTE> bits;
    std::vector<uint32_t> pels;  // expected, row 0 first; empty: creation fails
};

// Sixteen greys with the index added to the lowest byte, so that no two are equal. Entry 3 is
// 0x303030 + 3 = 0x303033; from entry 1 on the blue byte differs from the red one, so a table read
// in the wrong byte order gives other colours.
std::vector<uint32_t> Sixteen() {
    std::vector<uint32_t> t(16);
    for (uint32_t i = 0; i < 16; ++i) t[i] = 0x010101 * (i * 16) + i;
    return t;
}

// The high bits of a byte are the leftmost pels. In the first case 0x3F gives indexes 3 and 15 for
// row 0, and 0x12 gives 1 and 2 for row 1. Pels of 24 and 32 bits store blue first, so the bytes
// 01 02 03 become 0x030201. Five-bit parts are widened to eight: 31 becomes 0xFF and 16 becomes
// 0x84. The cases with no pels each give a header that must be refused; their four zero bytes are
// never compared.
std::vector<CreateCase> CreateCases() {
    return {
        {"Header12With3ByteTable",
         InfoHeader(12, 2, 2, 4, Sixteen()),
         {0x3F, 0, 0, 0, 0x12, 0, 0, 0},
         {Sixteen()[3], Sixteen()[15], Sixteen()[1], Sixteen()[2]}},
        {"Header64With4ByteTable", InfoHeader(64, 2, 1, 4, Sixteen()), {0xE4, 0, 0, 0}, {Sixteen()[14], Sixteen()[4]}},
        {"ShortHeader16Has2PowNEntries",
         InfoHeader(16, 3, 1, 4, Sixteen()),
         {0x1F, 0xA0, 0, 0},
         {Sixteen()[1], Sixteen()[15], Sixteen()[10]}},
        // cclrUsed 2: only two entries follow the header; indexes past them are black.
        {"ClrUsedShortensTheTable",
         InfoHeader(64, 3, 1, 8, {0x111111, 0x222222}, 2),
         {1, 0, 7, 0},
         {0x222222, 0x111111, 0x000000}},
        {"OneBitIntoADisplayBitmapTakesTheTable",
         InfoHeader(40, 3, 1, 1, {0x0000FF, 0xFF0000}, 2),
         {0xA0, 0, 0, 0},
         {0xFF0000, 0x0000FF, 0xFF0000}},
        {"TwentyFourBitsBgr",
         InfoHeader(64, 2, 1, 24),
         {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0, 0},
         {0x030201, 0x060504}},
        {"ThirtyTwoBitsIgnoreTheFourthByte",
         InfoHeader(64, 1, 2, 32),
         {0x01, 0x02, 0x03, 0xFF, 0x04, 0x05, 0x06, 0x77},
         {0x030201, 0x060504}},
        // 5-5-5: red 31, green 0, blue 16 -> 0x7C10; green 31 -> 0x03E0.
        {"SixteenBits555", InfoHeader(64, 2, 1, 16), {0x10, 0x7C, 0xE0, 0x03}, {0xFF0084, 0x00FF00}},
        {"HeaderSize13", InfoHeader(13, 1, 1, 24), {0, 0, 0, 0}, {}},
        {"HeaderSize8", InfoHeader(8, 1, 1, 24), {0, 0, 0, 0}, {}},
        {"HeaderSize65", InfoHeader(65, 1, 1, 24), {0, 0, 0, 0}, {}},
        {"TwoPlanes", InfoHeader(64, 1, 1, 24, {}, 0, 2), {0, 0, 0, 0}, {}},
        {"TwoBitsPerPel", InfoHeader(64, 1, 1, 2, {0, 0, 0, 0}), {0, 0, 0, 0}, {}},
        {"Compressed", InfoHeader(64, 1, 1, 24, {}, 0, 1, 1), {0, 0, 0, 0}, {}},
        {"ZeroWidth", InfoHeader(64, 0, 1, 24), {0, 0, 0, 0}, {}},
        {"ZeroHeight", InfoHeader(12, 1, 0, 24), {0, 0, 0, 0}, {}},
        {"HugeWidth", InfoHeader(64, 0xFFFFFFFF, 1, 24), {0, 0, 0, 0}, {}},
        {"TooManyPels", InfoHeader(64, 0xFFFF, 0xFFFF, 1), {0, 0, 0, 0}, {}},
    };
}

// Runs each CreateCase as a test of its own. The instantiation's prefix makes this suite
// Headers/CreateBitmap, which keeps it apart from the plain CreateBitmap test below.
class CreateBitmap : public ::testing::TestWithParam<CreateCase> {};

TEST_P(CreateBitmap, GivesThePelsOrFails) {
    CreateCase c = GetParam();
    MemoryPS ps;
    HBITMAP hbm = CreateInit(ps.hps, c.info, c.bits);
    // A refusal must show as NULLHANDLE, and the test ends here because there is no bitmap to read
    // or delete.
    if (c.pels.empty()) {
        EXPECT_EQ(hbm, NULLHANDLE);
        return;
    }
    ASSERT_NE(hbm, NULLHANDLE);
    EXPECT_EQ(PelsOf(hbm), c.pels);
    // A bitmap that is still selected cannot be deleted, so success here also shows that PelsOf
    // left it free.
    EXPECT_TRUE(GpiDeleteBitmap(hbm));
}

// The case name becomes part of the test name, so googletest needs it to be unique and made of
// letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Headers, CreateBitmap, ::testing::ValuesIn(CreateCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Each refused call has one thing wrong and the rest in order, so a refusal points to a single
// rule.
TEST(CreateBitmap, InitNeedsMatchingDataHeaderAndBits) {
    MemoryPS ps;
    std::vector<BYTE> target = InfoHeader(64, 2, 2, 24);
    // Differs from target in its height only, 3 rows against 2.
    std::vector<BYTE> other = InfoHeader(64, 2, 3, 24);
    // Enough for the largest picture described here: two 24-bit pels take 6 bytes, padded to 8,
    // and three rows make 24.
    std::vector<BYTE> bits(64);
    PBITMAPINFOHEADER2 header = reinterpret_cast<PBITMAPINFOHEADER2>(target.data());
    EXPECT_EQ(GpiCreateBitmap(ps.hps, header, CBM_INIT, bits.data(), reinterpret_cast<PBITMAPINFO2>(other.data())),
              NULLHANDLE);
    EXPECT_EQ(GpiCreateBitmap(ps.hps, header, CBM_INIT, nullptr, reinterpret_cast<PBITMAPINFO2>(target.data())),
              NULLHANDLE);
    EXPECT_EQ(GpiCreateBitmap(ps.hps, header, CBM_INIT, bits.data(), nullptr), NULLHANDLE);
    std::vector<BYTE> mono = InfoHeader(64, 2, 2, 1);
    EXPECT_EQ(GpiCreateBitmap(ps.hps, reinterpret_cast<PBITMAPINFOHEADER2>(mono.data()), CBM_INIT, bits.data(),
                              reinterpret_cast<PBITMAPINFO2>(target.data())),
              NULLHANDLE)
        << "a monochrome bitmap takes 1-bit data only";
    EXPECT_EQ(GpiCreateBitmap(NULLHANDLE, header, 0, nullptr, nullptr), NULLHANDLE);

    // Without CBM_INIT neither bits nor an info block is needed, and the pels start as black.
    HBITMAP blank = GpiCreateBitmap(ps.hps, header, 0, nullptr, nullptr);
    EXPECT_EQ(PelsOf(blank), std::vector<uint32_t>(4, 0x000000));
    GpiDeleteBitmap(blank);
}

TEST(MonoBitmap, KeepsItsRawBitsAndTable) {
    MemoryPS ps;
    // A 12-byte header has table entries of three bytes; the query below uses a 64-byte header,
    // whose entries have four, so the table has to be converted and not just copied.
    std::vector<BYTE> info = InfoHeader(12, 10, 2, 1, {0x123456, 0xABCDEF});
    // Ten pels take two bytes, padded to four. The last six bits of the second byte lie past the
    // width and are zero here, so the whole buffer can be compared after the query.
    std::vector<BYTE> bits = {0xA5, 0xC0, 0x00, 0x00, 0x5A, 0x40, 0x00, 0x00};
    HBITMAP hbm = CreateInit(ps.hps, info, bits);
    ASSERT_NE(hbm, NULLHANDLE);
    BITMAPINFOHEADER params{};
    ASSERT_TRUE(GpiQueryBitmapParameters(hbm, &params));
    EXPECT_EQ(params.cBitCount, 1);
    EXPECT_EQ(params.cx, 10);
    EXPECT_EQ(params.cy, 2);

    // GpiQueryBitmapBits reads the bitmap selected in the presentation space, so it has to be
    // selected first.
    ASSERT_NE(GpiSetBitmap(ps.hps, hbm), HBM_ERROR);
    std::vector<BYTE> query = InfoHeader(64, 10, 2, 1, {0, 0});
    // Filled with 0xEE so that a padding byte the query leaves unwritten shows up in the
    // comparison.
    std::vector<BYTE> out(8, 0xEE);
    EXPECT_EQ(GpiQueryBitmapBits(ps.hps, 0, 2, out.data(), reinterpret_cast<PBITMAPINFO2>(query.data())), 2);
    EXPECT_EQ(out, bits);
    // The two zero entries the query started with are replaced by the bitmap's own colours, blue
    // first with a zero fourth byte: 0x123456 becomes 56 34 12 00.
    EXPECT_EQ(std::vector<BYTE>(query.begin() + 64, query.end()),
              (std::vector<BYTE>{0x56, 0x34, 0x12, 0, 0xEF, 0xCD, 0xAB, 0}));
    // As colour the same bits read through the table.
    std::vector<uint32_t> pels = SelectedPels(ps.hps, 10, 2);
    // The first byte, 0xA5, begins with the bits 1 and 0, so pel 0 takes table entry 1 and pel 1
    // takes entry 0.
    EXPECT_EQ(pels[0], 0xABCDEFu);
    EXPECT_EQ(pels[1], 0x123456u);
    // Deselected first, since a selected bitmap is not deleted.
    GpiSetBitmap(ps.hps, NULLHANDLE);
    GpiDeleteBitmap(hbm);
}

TEST(QueryBitmapBits, RowsPaddedAndRangesChecked) {
    MemoryPS ps;
    HBITMAP hbm = ColourBitmap(ps.hps, 3, 2, {0x010203, 0x040506, 0x070809, 0x0A0B0C, 0x0D0E0F, 0x101112});
    GpiSetBitmap(ps.hps, hbm);
    std::vector<BYTE> info = InfoHeader(64, 3, 2, 24);
    PBITMAPINFO2 pbmi = reinterpret_cast<PBITMAPINFO2>(info.data());
    // Room for exactly one row: three pels of three bytes are 9 bytes, padded to 12.
    std::vector<BYTE> out(12, 0xEE);
    // Five rows are asked for from row 1 of a bitmap with two, so one is written and the count
    // returned is 1.
    EXPECT_EQ(GpiQueryBitmapBits(ps.hps, 1, 5, out.data(), pbmi), 1) << "only the rows that exist";
    EXPECT_EQ(out, (std::vector<BYTE>{0x0C, 0x0B, 0x0A, 0x0F, 0x0E, 0x0D, 0x12, 0x11, 0x10, 0, 0, 0}));
    // Row 2 is the first past the end. A start outside the bitmap is an error, unlike a count that
    // runs too far.
    EXPECT_EQ(GpiQueryBitmapBits(ps.hps, 2, 1, out.data(), pbmi), GPI_ALTERROR);
    EXPECT_EQ(GpiQueryBitmapBits(ps.hps, -1, 1, out.data(), pbmi), GPI_ALTERROR);
    std::vector<BYTE> mono = InfoHeader(64, 3, 2, 1);
    EXPECT_EQ(GpiQueryBitmapBits(ps.hps, 0, 1, out.data(), reinterpret_cast<PBITMAPINFO2>(mono.data())), GPI_ALTERROR)
        << "a colour bitmap is not read as 1 bit";
    GpiSetBitmap(ps.hps, NULLHANDLE);
    EXPECT_EQ(GpiQueryBitmapBits(ps.hps, 0, 1, out.data(), pbmi), GPI_ALTERROR) << "nothing selected";
    GpiDeleteBitmap(hbm);
}

TEST(QueryBitmap, ParametersInfoHeaderAndDeviceFormats) {
    MemoryPS ps;
    // Formats come as pairs of planes and bits per pel; room for two values asks for the first
    // pair only.
    LONG formats[2] = {};
    ASSERT_TRUE(GpiQueryDeviceBitmapFormats(ps.hps, 2, formats));
    EXPECT_EQ(formats[0], 1);
    EXPECT_EQ(formats[1], 24);

    // Eight bits are asked for, but a colour bitmap is kept in the display's 24-bit format, as the
    // query below reports. The width is over 255 so that it needs more than one byte.
    std::vector<BYTE> info = InfoHeader(64, 300, 200, 8);
    HBITMAP hbm = GpiCreateBitmap(ps.hps, reinterpret_cast<PBITMAPINFOHEADER2>(info.data()), 0, nullptr, nullptr);
    BITMAPINFOHEADER params{};
    ASSERT_TRUE(GpiQueryBitmapParameters(hbm, &params));
    EXPECT_EQ(params.cbFix, 12u);
    EXPECT_EQ(params.cx, 300);
    EXPECT_EQ(params.cy, 200);
    EXPECT_EQ(params.cPlanes, 1);
    EXPECT_EQ(params.cBitCount, 24) << "display format";

    std::vector<BYTE> header(64, 0xEE);
    // The caller's cbFix says how much of the header may be filled in. With 16 the last field is
    // the bit count at offset 14, and byte 16 must keep its 0xEE.
    Put32(header, 0, 16);
    ASSERT_TRUE(GpiQueryBitmapInfoHeader(hbm, reinterpret_cast<PBITMAPINFOHEADER2>(header.data())));
    EXPECT_EQ(header[4] | (header[5] << 8), 300);
    EXPECT_EQ(header[14], 24);
    EXPECT_EQ(header[16], 0xEE) << "nothing written past cbFix";
    // 13 is no valid header size, for a query as for creation.
    Put32(header, 0, 13);
    EXPECT_FALSE(GpiQueryBitmapInfoHeader(hbm, reinterpret_cast<PBITMAPINFOHEADER2>(header.data())));
    GpiDeleteBitmap(hbm);
}

TEST(SetBitmap, ABitmapBelongsToOnePresentationSpace) {
    MemoryPS a, b;
    HBITMAP first = ColourBitmap(a.hps, 1, 1, {0});
    HBITMAP second = ColourBitmap(a.hps, 1, 1, {0});
    // NULLHANDLE means here that nothing was selected before; failure is HBM_ERROR.
    EXPECT_EQ(GpiSetBitmap(a.hps, first), NULLHANDLE);
    EXPECT_EQ(GpiSetBitmap(b.hps, first), HBM_ERROR) << "selected in a";
    EXPECT_FALSE(GpiDeleteBitmap(first)) << "selected bitmaps stay";
    EXPECT_EQ(GpiSetBitmap(a.hps, second), first) << "returns the previous one";
    EXPECT_EQ(GpiSetBitmap(b.hps, first), NULLHANDLE) << "free again";
    EXPECT_EQ(GpiSetBitmap(b.hps, NULLHANDLE), first);
    EXPECT_TRUE(GpiDeleteBitmap(first));

    // Destroying the PS (or detaching its DC) deselects its bitmap.
    HDC hdc = DevOpenDC(NULLHANDLE, OD_MEMORY, "*", 0, nullptr, NULLHANDLE);
    SIZEL size{1, 1};
    HPS hps = GpiCreatePS(NULLHANDLE, hdc, &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
    // Frees second from the first space, or the new one could not take it.
    GpiSetBitmap(a.hps, NULLHANDLE);
    EXPECT_EQ(GpiSetBitmap(hps, second), NULLHANDLE);
    EXPECT_EQ(DevCloseDC(hdc), DEV_ERROR) << "still associated";
    // Detaching the device context also lets go of the bitmap, which the later selection into a
    // confirms.
    EXPECT_TRUE(GpiAssociate(hps, NULLHANDLE));
    EXPECT_EQ(GpiSetBitmap(hps, second), HBM_ERROR) << "no DC, no bitmap";
    EXPECT_EQ(GpiSetBitmap(a.hps, second), NULLHANDLE);
    EXPECT_EQ(DevCloseDC(hdc), DEV_OK);
    EXPECT_TRUE(GpiDestroyPS(hps));
    GpiSetBitmap(a.hps, NULLHANDLE);
    EXPECT_TRUE(GpiDeleteBitmap(second));
}

TEST(Handles, StaleAndForeignHandlesFail) {
    HDC hdc = DevOpenDC(NULLHANDLE, OD_MEMORY, "*", 0, nullptr, NULLHANDLE);
    SIZEL size{1, 1};
    HPS hps = GpiCreatePS(NULLHANDLE, hdc, &size, PU_PELS | GPIT_MICRO | GPIA_ASSOC);
    HBITMAP hbm = ColourBitmap(hps, 1, 1, {0});
    // Stays alive to the end, so that calls pairing it with the destroyed space can only fail
    // because of the space.
    HBITMAP other = ColourBitmap(hps, 1, 1, {0});
    ASSERT_TRUE(hdc && hps && hbm && other);
    // The context must be detached before it can be closed. The space itself stays valid until it
    // is destroyed further down.
    GpiAssociate(hps, NULLHANDLE);
    ASSERT_EQ(DevCloseDC(hdc), DEV_OK);
    ASSERT_TRUE(GpiDeleteBitmap(hbm));
    POINTL points[4] = {{0, 0}, {0, 0}, {0, 0}, {1, 1}};
    BITMAPINFOHEADER params{};
    RECTL rect{0, 0, 1, 1};

    EXPECT_EQ(DevCloseDC(hdc), DEV_ERROR);
    EXPECT_FALSE(GpiAssociate(hps, hdc));
    EXPECT_EQ(GpiCreatePS(NULLHANDLE, hdc, &size, PU_PELS | GPIA_ASSOC), NULLHANDLE);
    EXPECT_FALSE(GpiDeleteBitmap(hbm));
    EXPECT_FALSE(GpiQueryBitmapParameters(hbm, &params));
    EXPECT_EQ(GpiWCBitBlt(hps, hbm, 4, points, ROP_SRCCOPY, BBO_OR), GPI_ERROR);
    EXPECT_FALSE(WinDrawBitmap(hps, hbm, nullptr, &points[0], CLR_BLACK, CLR_WHITE, DBM_NORMAL));
    // Foreign: a PS where a bitmap belongs and the other way round.
    EXPECT_FALSE(GpiQueryBitmapParameters(hps, &params));
    EXPECT_FALSE(GpiSetColor(other, CLR_RED));
    EXPECT_EQ(DevCloseDC(hps), DEV_ERROR);

    ASSERT_TRUE(GpiDestroyPS(hps));
    EXPECT_FALSE(GpiDestroyPS(hps));
    EXPECT_FALSE(GpiSetColor(hps, CLR_RED));
    EXPECT_EQ(GpiQueryColor(hps), CLR_ERROR);
    EXPECT_EQ(GpiQueryBackColor(hps), CLR_ERROR);
    EXPECT_FALSE(GpiErase(hps));
    EXPECT_FALSE(GpiMove(hps, &points[0]));
    EXPECT_EQ(GpiPolyLine(hps, 1, points), GPI_ERROR);
    EXPECT_FALSE(WinFillRect(hps, &rect, CLR_RED));
    EXPECT_EQ(GpiSetBitmap(hps, other), HBM_ERROR);
    EXPECT_EQ(GpiWCBitBlt(hps, other, 4, points, ROP_SRCCOPY, BBO_OR), GPI_ERROR);
    EXPECT_FALSE(GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr));
    std::vector<BYTE> info = InfoHeader(64, 1, 1, 24);
    EXPECT_EQ(GpiCreateBitmap(hps, reinterpret_cast<PBITMAPINFOHEADER2>(info.data()), 0, nullptr, nullptr), NULLHANDLE);
    // A bitmap outlives the presentation space it was created with and is deleted on its own.
    EXPECT_TRUE(GpiDeleteBitmap(other));
}

TEST(Counters, BackToZeroAfterCreateAndDestroy) {
    // The counts are taken first and compared relatively, so objects alive before this test do not
    // matter.
    const size_t bitmaps = counters::LiveBitmaps(), spaces = counters::LivePresentationSpaces(),
                 contexts = counters::LiveDeviceContexts();
    {
        MemoryPS ps;
        HBITMAP hbm = ColourBitmap(ps.hps, 4, 4, std::vector<uint32_t>(16, 0));
        EXPECT_EQ(counters::LiveBitmaps(), bitmaps + 1);
        EXPECT_EQ(counters::LivePresentationSpaces(), spaces + 1);
        EXPECT_EQ(counters::LiveDeviceContexts(), contexts + 1);
        // Deleted by hand, because the end of the space does not delete bitmaps; the space and its
        // context go with ps at the closing brace.
        GpiDeleteBitmap(hbm);
    }
    EXPECT_EQ(counters::LiveBitmaps(), bitmaps);
    EXPECT_EQ(counters::LivePresentationSpaces(), spaces);
    EXPECT_EQ(counters::LiveDeviceContexts(), contexts);
}

}  // namespace
