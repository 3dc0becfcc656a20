// Drawing: filled rectangles and their edges, lines, WinDrawBitmap, WinPtInRect, window
// surfaces and the desktop's presentation space.
#include <gtest/gtest.h>

#include <climits>

#include "gpi/surface.h"
#include "gpi_fixture.h"
#include "pmwin.h"

namespace {

using namespace gpitest;

// In RGB mode these serve both as colours to draw with and as the pels expected back.
constexpr uint32_t W = 0xFFFFFF, K = 0x000000, R = 0xFF0000;

// A white cx x cy canvas in a memory PS, RGB mode.
struct Canvas {
    MemoryPS ps;
    HBITMAP hbm;
    LONG cx, cy;
    // Sets the colour mode but no foreground, so lines come out black until a test calls
    // GpiSetColor.
    Canvas(LONG w, LONG h) : cx(w), cy(h) {
        hbm = ColourBitmap(ps.hps, w, h, std::vector<uint32_t>(static_cast<size_t>(w) * h, W));
        GpiSetBitmap(ps.hps, hbm);
        GpiCreateLogColorTable(ps.hps, 0, LCOLF_RGB, 0, 0, nullptr);
    }
    ~Canvas() {
        GpiSetBitmap(ps.hps, NULLHANDLE);
        GpiDeleteBitmap(hbm);
    }
    std::vector<uint32_t> Pels() { return SelectedPels(ps.hps, cx, cy); }
};

TEST(FillRect, IncludesLeftAndBottomExcludesRightAndTop) {
    Canvas c(4, 3);
    // Covers columns 1 and 2 of row 1 only, which are pels 1 * 4 + 1 = 5 and 6 of the bottom-up
    // list.
    RECTL rect{1, 1, 3, 2};
    ASSERT_TRUE(WinFillRect(c.ps.hps, &rect, R));
    EXPECT_EQ(c.Pels(), (std::vector<uint32_t>{W, W, W, W, W, R, R, W, W, W, W, W}));
    // The width, INT_MAX - INT_MIN, does not fit in a signed 32-bit value, yet all 12 pels must be
    // filled.
    RECTL huge{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
    ASSERT_TRUE(WinFillRect(c.ps.hps, &huge, K));
    EXPECT_EQ(c.Pels(), std::vector<uint32_t>(12, K));
}

TEST(Lines, BothEndsDrawnInTheCurrentColour) {
    Canvas c(4, 3);
    GpiSetColor(c.ps.hps, R);
    POINTL start{0, 0};
    // Runs along the bottom row to (3, 0), then up column 3: pels 0 to 3, 7 and 11. The last point
    // becomes the current position for the GpiLine below.
    POINTL path[] = {{3, 0}, {3, 2}};
    ASSERT_TRUE(GpiMove(c.ps.hps, &start));
    EXPECT_EQ(GpiPolyLine(c.ps.hps, 2, path), GPI_OK);
    EXPECT_EQ(c.Pels(), (std::vector<uint32_t>{R, R, R, R, W, W, W, R, W, W, W, R}));

    POINTL back{0, 2};
    EXPECT_EQ(GpiLine(c.ps.hps, &back), GPI_OK) << "from the current position (3, 2)";
    // Pel 8 is column 0 of row 2, the far end of the line, so this checks that the end point is
    // drawn too.
    EXPECT_EQ(c.Pels()[8], R);

    Canvas d(3, 3);
    POINTL corner{0, 0}, diagonal{2, 2};
    GpiMove(d.ps.hps, &corner);
    GpiLine(d.ps.hps, &diagonal);
    EXPECT_EQ(d.Pels(), (std::vector<uint32_t>{K, W, W, W, K, W, W, W, K})) << "default foreground black";
}

TEST(Lines, FarEndsAreClippedNotWalked) {
    Canvas c(3, 2);
    // The line spans 2^32 pels, of which only the three in row 1 of the canvas can be drawn.
    POINTL from{INT_MIN, 1}, to{INT_MAX, 1};
    GpiMove(c.ps.hps, &from);
    EXPECT_EQ(GpiLine(c.ps.hps, &to), GPI_OK);
    EXPECT_EQ(c.Pels(), (std::vector<uint32_t>{W, W, W, K, K, K}));
    // The first segment starts at (INT_MAX, 1), where the previous line ended. Only the return
    // value is checked, not the pels.
    POINTL steep[] = {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}};
    EXPECT_EQ(GpiPolyLine(c.ps.hps, 2, steep), GPI_OK);
}

TEST(DrawBitmap, WholeOrPartAtAPointNotStretched) {
    Canvas c(4, 2);
    MemoryPS other;
    HBITMAP colour = ColourBitmap(other.hps, 2, 2, {1, 2, 3, 4});
    POINTL at{1, 0};
    ASSERT_TRUE(WinDrawBitmap(c.ps.hps, colour, nullptr, &at, W, K, DBM_NORMAL));
    EXPECT_EQ(c.Pels(), (std::vector<uint32_t>{W, 1, 2, W, W, 3, 4, W}));
    // Selects the single source pel at column 1, row 1, whose value is 4; it lands on canvas pel
    // 0.
    RECTL part{1, 1, 2, 2};
    POINTL origin{0, 0};
    ASSERT_TRUE(WinDrawBitmap(c.ps.hps, colour, &part, &origin, W, K, DBM_NORMAL));
    EXPECT_EQ(c.Pels()[0], 4u);
    EXPECT_FALSE(WinDrawBitmap(c.ps.hps, colour, nullptr, &at, W, K, DBM_STRETCH));

    HBITMAP mono = MonoBitmap(other.hps, {"10", "01"});
    // 1 bits take the first colour (red) and 0 bits the second (blue). Only columns 0 and 1 are
    // covered, so pels 2 and 6 keep the 2 and 4 of the first draw.
    ASSERT_TRUE(WinDrawBitmap(c.ps.hps, mono, nullptr, &origin, R, 0x0000FF, DBM_NORMAL));
    EXPECT_EQ(c.Pels(), (std::vector<uint32_t>{R, 0x0000FF, 2, W, 0x0000FF, R, 4, W}));
    GpiDeleteBitmap(colour);
    GpiDeleteBitmap(mono);
}

TEST(PtInRect, LeftAndBottomInsideRightAndTopOutside) {
    // The right and top edges are exclusive, so (41, 51) is the last point inside, while x = 42 or
    // y = 52 is outside.
    RECTL rect{10, 20, 42, 52};
    const struct {
        POINTL point;
        BOOL inside;
    } cases[] = {{{10, 20}, TRUE},  {{41, 51}, TRUE}, {{42, 30}, FALSE},
                 {{20, 52}, FALSE}, {{9, 30}, FALSE}, {{20, 19}, FALSE}};
    for (const auto& c : cases) {
        // WinPtInRect takes a pointer to a non-const point, and the table entries are const, hence
        // the copy.
        POINTL p = c.point;
        EXPECT_EQ(WinPtInRect(NULLHANDLE, &rect, &p), c.inside) << p.x << "," << p.y;
    }
}

TEST(Surface, PsDrawsInsideItsClipWithWindowDefaults) {
    platform::gpi::Surface surface;
    surface.Resize(4, 3, 0x123456);
    ASSERT_EQ(surface.pels.size(), 12u);
    // The clip leaves columns 1 and 2 of rows 0 and 1 open to drawing: pels 1, 2, 5 and 6 of the
    // 12.
    HPS hps = platform::gpi::CreateSurfacePS(&surface, RECTL{1, 0, 3, 2});
    ASSERT_NE(hps, NULLHANDLE);
    EXPECT_TRUE(platform::gpi::IsSurfacePS(hps, &surface));
    platform::gpi::Surface other;
    EXPECT_FALSE(platform::gpi::IsSurfacePS(hps, &other));

    RECTL everything{-10, -10, 10, 10};
    ASSERT_TRUE(WinFillRect(hps, &everything, CLR_DEFAULT));  // index mode, black foreground
    const uint32_t S = 0x123456;
    EXPECT_EQ(surface.pels, (std::vector<uint32_t>{S, K, K, S, S, K, K, S, S, S, S, S}));
    // Erasing respects the clip as well: pel 1 turns white while pel 0, just outside, keeps the
    // surface's fill.
    ASSERT_TRUE(GpiErase(hps));
    EXPECT_EQ(surface.pels[1], W);
    EXPECT_EQ(surface.pels[0], S);
    EXPECT_TRUE(GpiDestroyPS(hps));
    // Once destroyed, the handle must no longer be recognised, even for the surface it was made
    // for.
    EXPECT_FALSE(platform::gpi::IsSurfacePS(hps, &surface));
}

TEST(DesktopPS, MakesDisplayBitmapsAndDrawsNowhere) {
    HPS hps = WinGetPS(HWND_DESKTOP);
    ASSERT_NE(hps, NULLHANDLE);
    // The header asks for 8 bits per pel, but the bitmap created through the desktop PS must
    // report 24.
    std::vector<BYTE> info = InfoHeader(64, 2, 2, 8);
    HBITMAP hbm = GpiCreateBitmap(hps, reinterpret_cast<PBITMAPINFOHEADER2>(info.data()), 0, nullptr, nullptr);
    BITMAPINFOHEADER params{};
    ASSERT_TRUE(GpiQueryBitmapParameters(hbm, &params));
    EXPECT_EQ(params.cBitCount, 24);
    RECTL rect{0, 0, 2, 2};
    // There is no bitmap behind this PS to read back, so success is all that can be checked.
    EXPECT_TRUE(WinFillRect(hps, &rect, CLR_RED));
    EXPECT_EQ(GpiSetBitmap(hps, hbm), HBM_ERROR) << "no memory DC";
    EXPECT_TRUE(WinReleasePS(hps));
    // The first release ends the handle, so a second one must fail.
    EXPECT_FALSE(WinReleasePS(hps));
    EXPECT_EQ(WinGetPS(0x12345), NULLHANDLE) << "no window system";
    GpiDeleteBitmap(hbm);
}

}  // namespace
