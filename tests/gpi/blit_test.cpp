// GpiWCBitBlt: raster operations bit by bit, monochrome sources, the corner rule, nearest-pel
// stretching and clipping to both bitmaps.
#include <gtest/gtest.h>

#include <climits>

#include "gpi_fixture.h"

namespace {

using namespace gpitest;

// A target bitmap selected into its own memory PS.
struct Target {
    MemoryPS ps;
    HBITMAP hbm;
    LONG cx, cy;

    Target(LONG w, LONG h, uint32_t fill) : cx(w), cy(h) {
        hbm = ColourBitmap(ps.hps, w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, fill));
        GpiSetBitmap(ps.hps, hbm);
    }
    ~Target() {
        GpiSetBitmap(ps.hps, NULLHANDLE);
        GpiDeleteBitmap(hbm);
    }
    std::vector<uint32_t> Pels() { return SelectedPels(ps.hps, cx, cy); }
    LONG Blit(HBITMAP source, std::vector<POINTL> points, LONG rop = ROP_SRCCOPY) {
        return GpiWCBitBlt(ps.hps, source, static_cast<LONG>(points.size()), points.data(), rop, BBO_OR);
    }
};

// Each result bit is bit (P << 2 | S << 1 | D) of the code.
uint32_t Reference(uint32_t rop, uint32_t p, uint32_t s, uint32_t d) {
    uint32_t r = 0;
    for (int bit = 0; bit < 24; ++bit) {
        const uint32_t index = (((p >> bit) & 1) << 2) | (((s >> bit) & 1) << 1) | ((d >> bit) & 1);
        r |= ((rop >> index) & 1) << bit;
    }
    return r;
}

class RasterOperation : public ::testing::TestWithParam<LONG> {};

TEST_P(RasterOperation, AppliesTheCodeBitwise) {
    const uint32_t d = 0x0F33C5, s = 0x5A0FF0, p = 0x3C55AA;
    Target target(2, 1, d);
    MemoryPS other;
    HBITMAP source = ColourBitmap(other.hps, 2, 1, {s, s});
    ASSERT_TRUE(GpiCreateLogColorTable(target.ps.hps, 0, LCOLF_RGB, 0, 0, nullptr));
    ASSERT_TRUE(GpiSetColor(target.ps.hps, static_cast<LONG>(p)));
    EXPECT_EQ(target.Blit(source, {{0, 0}, {1, 0}, {0, 0}, {2, 1}}, GetParam()), GPI_OK);
    const uint32_t expected = Reference(static_cast<uint32_t>(GetParam()), p, s, d);
    EXPECT_EQ(target.Pels(), (std::vector<uint32_t>{expected, expected}));
    GpiDeleteBitmap(source);
}

INSTANTIATE_TEST_SUITE_P(Codes, RasterOperation,
                         ::testing::Values(ROP_SRCCOPY, ROP_SRCAND, ROP_SRCPAINT, ROP_SRCINVERT, ROP_PATCOPY,
                                           ROP_DSTINVERT, ROP_ZERO, ROP_ONE, 0x1BL, 0xB8L));

TEST(Blit, RefusesBadArguments) {
    Target target(2, 2, 0);
    MemoryPS other;
    HBITMAP source = ColourBitmap(other.hps, 2, 2, std::vector<uint32_t>(4, 0xFFFFFF));
    EXPECT_EQ(target.Blit(source, {{0, 0}, {1, 1}, {0, 0}}), GPI_ERROR) << "three points";
    EXPECT_EQ(target.Blit(source, {{0, 0}, {1, 1}, {0, 0}, {2, 2}}, 0x100), GPI_ERROR);
    EXPECT_EQ(target.Blit(source, {{1, 1}, {0, 0}, {0, 0}, {2, 2}}), GPI_ERROR) << "reversed target";
    EXPECT_EQ(target.Blit(source, {{0, 0}, {1, 1}, {2, 2}, {2, 2}}), GPI_ERROR) << "empty source";
    EXPECT_EQ(target.Blit(target.hbm, {{0, 0}, {1, 1}, {0, 0}, {2, 2}}), GPI_ERROR) << "its own bitmap";
    EXPECT_EQ(target.Pels(), std::vector<uint32_t>(4, 0));
    GpiDeleteBitmap(source);
}

TEST(Blit, MonoSourceTakesForegroundAndBackground) {
    Target target(4, 1, 0x777777);
    HBITMAP mask = MonoBitmap(target.ps.hps, {"1010"});
    // Defaults: foreground black, background white.
    EXPECT_EQ(target.Blit(mask, {{0, 0}, {3, 0}, {0, 0}, {4, 1}}), GPI_OK);
    EXPECT_EQ(target.Pels(), (std::vector<uint32_t>{0x000000, 0xFFFFFF, 0x000000, 0xFFFFFF}));
    GpiSetColor(target.ps.hps, CLR_RED);
    GpiSetBackColor(target.ps.hps, CLR_BLUE);
    EXPECT_EQ(target.Blit(mask, {{0, 0}, {3, 0}, {0, 0}, {4, 1}}), GPI_OK);
    EXPECT_EQ(target.Pels(), (std::vector<uint32_t>{0xFF0000, 0x0000FF, 0xFF0000, 0x0000FF}));
    GpiDeleteBitmap(mask);
}

// An unstretched monochrome source from a column 1 past a byte boundary, as clipping on the left
// makes it or as the points say, and from a byte boundary: each target pel takes its own bit.
TEST(Blit, MonoSourceFromAnyColumnTakesItsOwnBits) {
    const std::string bits = "1101000110111001011100101";  // 25 columns, no two bytes alike
    const struct {
        const char* name;
        std::vector<POINTL> points;
        size_t firstColumn;
    } cases[] = {
        {"clipped on the left", {{-1, 0}, {15, 0}, {0, 0}, {17, 1}}, 1},
        {"from column 9", {{0, 0}, {15, 0}, {9, 0}, {25, 1}}, 9},
        {"from column 8", {{0, 0}, {15, 0}, {8, 0}, {24, 1}}, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Target target(16, 1, 0x777777);
        HBITMAP source = MonoBitmap(target.ps.hps, {bits});
        EXPECT_EQ(target.Blit(source, c.points), GPI_OK);
        std::vector<uint32_t> expected;
        for (size_t x = 0; x < 16; ++x) expected.push_back(bits[c.firstColumn + x] == '1' ? 0x000000 : 0xFFFFFF);
        EXPECT_EQ(target.Pels(), expected);
        GpiDeleteBitmap(source);
    }
}

TEST(Blit, ColourSourceIntoMonoTargetByBackgroundColour) {
    MemoryPS ps;
    HBITMAP mono = MonoBitmap(ps.hps, {"0000"});
    HBITMAP colour = ColourBitmap(ps.hps, 4, 1, {0xFFFFFF, 0x000000, 0x123456, 0xFFFFFF});
    GpiSetBitmap(ps.hps, mono);
    POINTL points[4] = {{0, 0}, {3, 0}, {0, 0}, {4, 1}};
    EXPECT_EQ(GpiWCBitBlt(ps.hps, colour, 4, points, ROP_SRCCOPY, BBO_OR), GPI_OK);
    // Read as colour through the bitmap's table (0 black, 1 white): the background (white) gives 0.
    EXPECT_EQ(SelectedPels(ps.hps, 4, 1), (std::vector<uint32_t>{0x000000, 0xFFFFFF, 0xFFFFFF, 0x000000}));
    GpiSetBitmap(ps.hps, NULLHANDLE);
    GpiDeleteBitmap(mono);
    GpiDeleteBitmap(colour);
}

// ComposeImage's points: target (0, 0), (cx, cy); source (0, 0), (cx + 1, cy + 1), and the same
// moved up by cy. Both rectangles are (cx + 1) x (cy + 1): a 1:1 copy whose row cy and column cx
// are clipped, taking the lower and the upper half of a double-height source.
TEST(Blit, ComposePointsCopyOneToOneAndClip) {
    const LONG cx = 3, cy = 2;
    std::vector<uint32_t> tall(cx * 2 * cy);
    for (size_t i = 0; i < tall.size(); ++i) tall[i] = 0x010000 * static_cast<uint32_t>(i + 1);
    Target target(cx, cy, 0);
    MemoryPS other;
    HBITMAP source = ColourBitmap(other.hps, cx, 2 * cy, tall);

    EXPECT_EQ(target.Blit(source, {{0, 0}, {cx, cy}, {0, 0}, {cx + 1, cy + 1}}), GPI_OK);
    EXPECT_EQ(target.Pels(), std::vector<uint32_t>(tall.begin(), tall.begin() + cx * cy));
    EXPECT_EQ(target.Blit(source, {{0, 0}, {cx, cy}, {0, cy}, {cx + 1, 2 * cy + 1}}), GPI_OK);
    EXPECT_EQ(target.Pels(), std::vector<uint32_t>(tall.begin() + cx * cy, tall.end()));
    GpiDeleteBitmap(source);
}

// Whole rows of equally wide bitmaps, moved up or down: the rows land where the points say.
TEST(Blit, WholeRowsMovedUpAndDown) {
    MemoryPS other;
    HBITMAP source = ColourBitmap(other.hps, 2, 3, {1, 2, 3, 4, 5, 6});
    Target up(2, 3, 0);
    EXPECT_EQ(up.Blit(source, {{0, 1}, {1, 3}, {0, 0}, {2, 3}}), GPI_OK);
    EXPECT_EQ(up.Pels(), (std::vector<uint32_t>{0, 0, 1, 2, 3, 4}));
    Target down(2, 3, 0);
    EXPECT_EQ(down.Blit(source, {{0, -1}, {1, 1}, {0, 0}, {2, 3}}, ROP_SRCINVERT), GPI_OK);
    EXPECT_EQ(down.Pels(), (std::vector<uint32_t>{3, 4, 5, 6, 0, 0}));
    GpiDeleteBitmap(source);
}

// The construction view's points: target (x, y), (x + cx, y + cy) from source (0, 0), (cx, cy)
// stretch a cx-wide source onto cx + 1 columns by nearest pel; shrinking works the same way.
TEST(Blit, StretchesByNearestPel) {
    MemoryPS other;
    HBITMAP source = ColourBitmap(other.hps, 4, 1, {0xA, 0xB, 0xC, 0xD});
    Target wide(5, 1, 0);
    EXPECT_EQ(wide.Blit(source, {{0, 0}, {4, 0}, {0, 0}, {4, 1}}), GPI_OK);
    EXPECT_EQ(wide.Pels(), (std::vector<uint32_t>{0xA, 0xB, 0xC, 0xC, 0xD}));
    Target narrow(2, 1, 0);
    EXPECT_EQ(narrow.Blit(source, {{0, 0}, {1, 0}, {0, 0}, {4, 1}}), GPI_OK);
    EXPECT_EQ(narrow.Pels(), (std::vector<uint32_t>{0xB, 0xD}));
    Target tall(1, 3, 0);
    HBITMAP column = ColourBitmap(other.hps, 1, 2, {0x1, 0x2});
    EXPECT_EQ(tall.Blit(column, {{0, 0}, {0, 2}, {0, 0}, {1, 2}}), GPI_OK);
    EXPECT_EQ(tall.Pels(), (std::vector<uint32_t>{0x1, 0x2, 0x2}));
    GpiDeleteBitmap(source);
    GpiDeleteBitmap(column);
}

struct ClipCase {
    const char* name;
    std::vector<POINTL> points;
    std::vector<uint32_t> pels;  // the 3 x 1 target after blitting source {1, 2, 3} onto 0s
};

class Clipping : public ::testing::TestWithParam<ClipCase> {};

TEST_P(Clipping, KeepsInsideBothBitmaps) {
    MemoryPS other;
    HBITMAP source = ColourBitmap(other.hps, 3, 1, {1, 2, 3});
    Target target(3, 1, 0);
    EXPECT_EQ(target.Blit(source, GetParam().points), GPI_OK);
    EXPECT_EQ(target.Pels(), GetParam().pels);
    GpiDeleteBitmap(source);
}

INSTANTIATE_TEST_SUITE_P(
    Points, Clipping,
    ::testing::Values(ClipCase{"TargetLeftOfTheBitmap", {{-1, 0}, {1, 0}, {0, 0}, {3, 1}}, {2, 3, 0}},
                      ClipCase{"TargetBelowTheBitmap", {{0, -1}, {2, 0}, {0, 0}, {3, 2}}, {0, 0, 0}},
                      ClipCase{"SourceLeftOfItsBitmap", {{0, 0}, {2, 0}, {-1, 0}, {2, 1}}, {0, 1, 2}},
                      ClipCase{"SourceAboveItsBitmap", {{0, 0}, {2, 0}, {0, 1}, {3, 2}}, {0, 0, 0}},
                      ClipCase{"FarOutside", {{INT_MAX - 2, 0}, {INT_MAX, 0}, {0, 0}, {3, 1}}, {0, 0, 0}},
                      ClipCase{
                          "HugeTargetTakesTheFirstSourcePel", {{0, 0}, {INT_MAX, INT_MAX}, {0, 0}, {3, 1}}, {1, 1, 1}},
                      ClipCase{"WholeRangeOfCoordinates",
                               {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}},
                               {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
