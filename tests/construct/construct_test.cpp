// The construction view through real input: mouse button 2 on the client, the dialog's column
// points, how it closes, and the pels of its two rows.
#include <cstdlib>
#include <functional>
#include <string>

#include "app/program_run.h"
#include "construct/construct.h"
#include "resources/ids.h"

namespace {

using apptest::Centre;
using apptest::CloseFromWindowManager;
using apptest::ColourImage;
using apptest::LoadBytes;
using apptest::LoadImages;
using apptest::MonoImage;
using apptest::RunProgramWith;
using apptest::Steps;
using platform::win::testing::Click;
using platform::win::testing::GrabBackingImage;
using platform::win::testing::Pels;
using platform::win::testing::PressKey;
using platform::win::testing::RunUntilIdle;

// The dialog is looked up by its id among the desktop's children, so NULLHANDLE here means that no
// construction view is open. The steps below use this as their test of whether it opened or went
// away.
HWND ConstructionDialog() { return WinWindowFromID(HWND_DESKTOP, IDD_CONSTRUCTION); }

// Loading alone leaves the rectangles in aImages to be worked out, so the layout must follow it
// and come before any step that reads rclImage or clicks an image. Running until idle lets the
// invalidated client repaint first.
void ShowImages(const std::vector<fixture::Os2Image>& images) {
    LoadImages(images);
    LayoutImages(hwndClient);
    WinInvalidateRect(hwndClient, nullptr, FALSE);
    RunUntilIdle();
}

// Closes the view with a real click on its button. Its signature matches CloseCase::act, so the
// Closing cases also use it directly. The dialog must exist, since its handle is used unchecked.
void ClickOK(HWND hwndDlg) {
    HWND hwndOK = WinWindowFromID(hwndDlg, DID_OK);
    Click(hwndOK, Centre(hwndOK));
}

// One point on the second image, given per axis as an edge or the middle, and whether a click of
// button 2 there should open the view.
struct HitCase {
    const char* name;
    int dx, dy;  // -1: the left or bottom edge, 0: the middle, 1: the right or top edge
    bool fOpens;
};

class HitTest : public ::testing::TestWithParam<HitCase> {};

// An image's rectangle is half open: with xLeft 100 and xRight 132 the pels 100 to 131 belong to
// it, and a click at 132 misses. The same holds upwards from yBottom to yTop.
TEST_P(HitTest, LeftAndBottomEdgesAreInsideRightAndTopOutside) {
    const HitCase& c = GetParam();
    bool fOpened = false;
    LONG iSel = -1;
    EXPECT_EQ(RunProgramWith({[&] {
                                  // The image under test is the second of two, so the selection
                                  // expected after a hit is 1, which neither the first image nor
                                  // the -1 set below could produce by accident.
                                  ShowImages({MonoImage(16, 16), ColourImage(32, 32)});
                                  // Cleared after loading, so that a click that misses must leave
                                  // -1 behind and one that hits must set the index itself.
                                  iSelImage = -1;
                                  const RECTL& r = aImages[1].rclImage;
                                  LONG xMid = (r.xLeft + r.xRight) / 2, yMid = (r.yBottom + r.yTop) / 2;
                                  POINTL ptl = {c.dx < 0   ? r.xLeft
                                                : c.dx > 0 ? r.xRight
                                                           : xMid,
                                                c.dy < 0   ? r.yBottom
                                                : c.dy > 0 ? r.yTop
                                                           : yMid};
                                  Click(hwndClient, ptl, 2);
                              },
                              [&] {
                                  // This step runs whether or not the view opened. An open dialog
                                  // runs its own loop inside the program's, so it has to be closed
                                  // here before the program can end and RunProgramWith return.
                                  HWND hwndDlg = ConstructionDialog();
                                  fOpened = hwndDlg != NULLHANDLE;
                                  iSel = iSelImage;
                                  if (hwndDlg) ClickOK(hwndDlg);
                              }}),
              0);
    EXPECT_EQ(fOpened, c.fOpens);
    EXPECT_EQ(iSel, c.fOpens ? 1 : -1);
}

// Each edge is tried at the middle of the other axis, so that only one coordinate decides the
// result; the lower left corner alone puts both on an edge.
INSTANTIATE_TEST_SUITE_P(Points, HitTest,
                         ::testing::Values(HitCase{"Middle", 0, 0, true}, HitCase{"LeftEdge", -1, 0, true},
                                           HitCase{"BottomEdge", 0, -1, true}, HitCase{"LowerLeftCorner", -1, -1, true},
                                           HitCase{"RightEdge", 1, 0, false}, HitCase{"TopEdge", 0, 1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HitTest, WithNoFileButtonTwoOpensNothing) {
    // Starts as true so that the test fails if the second step never runs.
    bool fOpened = true;
    EXPECT_EQ(RunProgramWith({[] { Click(hwndClient, Centre(hwndClient), 2); },
                              [&] { fOpened = ConstructionDialog() != NULLHANDLE; }}),
              0);
    EXPECT_FALSE(fOpened);
}

// Sized for its cells, the dialog stays centred over the main window, wherever that was moved.
TEST(ConstructionDialog, OpensCentredOverTheMainWindow) {
    // Both start as zeros; the check that dialog.cx is positive then proves that the position was
    // really read before the centres are compared.
    SWP frame{}, dialog{};
    EXPECT_EQ(RunProgramWith({[&] {
                                  // The frame is moved and sized before the view opens, to a
                                  // centre of (60 + 520 / 2, 70 + 420 / 2) = (320, 280). The
                                  // position is read back and compared, rather than these numbers,
                                  // in case the window system adjusts them.
                                  WinSetWindowPos(hwndFrame, NULLHANDLE, 60, 70, 520, 420, SWP_MOVE | SWP_SIZE);
                                  WinQueryWindowPos(hwndFrame, &frame);
                                  ShowImages({ColourImage(32, 32)});
                                  iSelImage = 0;
                                  PressKey(Qt::Key_Return);
                              },
                              [&] {
                                  WinQueryWindowPos(ConstructionDialog(), &dialog);
                                  ClickOK(ConstructionDialog());
                              }}),
              0);
    ASSERT_GT(dialog.cx, 0);
    // One pel of difference is allowed because halving an odd width or height drops the half.
    EXPECT_LE(std::abs((dialog.x + dialog.cx / 2) - (frame.x + frame.cx / 2)), 1);
    EXPECT_LE(std::abs((dialog.y + dialog.cy / 2) - (frame.y + frame.cy / 2)), 1);
}

// An image's size and kind with the main window's zoom, and the zoom that the view is expected to
// choose for its cells from them.
struct LayoutCase {
    const char* name;
    uint32_t cx, cy;
    bool fColour;
    LONG lZoomMain;  // the main window's zoom
    LONG lCellZoom;  // what the cells are drawn at
};

class CellLayout : public ::testing::TestWithParam<LayoutCase> {};

// Rectangles are half open here too, so two that only touch do not overlap: 0 to 10 beside 10 to
// 20 fails the test 10 < 10.
bool Overlap(const RECTL& a, const RECTL& b) {
    return a.xLeft < b.xRight && b.xLeft < a.xRight && a.yBottom < b.yTop && b.yBottom < a.yTop;
}

// The position is relative to the window's parent. For a control in the dialog this gives the
// coordinates that the cells are drawn in, so the two can be compared; for the dialog itself it
// gives the place on the screen.
RECTL WindowRectIn(HWND hwnd) {
    SWP swp{};
    WinQueryWindowPos(hwnd, &swp);
    return {swp.x, swp.y, swp.x + swp.cx, swp.y + swp.cy};
}

// The cells are the image at an integer zoom, inside the dialog, clear of each other, of the
// explanation and of OK; the dialog lies on the screen.
TEST_P(CellLayout, CellsFitTheDialogAboveTheTextAndOK) {
    const LayoutCase& c = GetParam();
    std::vector<RECTL> cells;
    RECTL rclDialog{}, rclText{}, rclOK{}, rclOnScreen{};
    LONG lZoomCells = 0, lShrink = 0, cxScreen = 0, cyScreen = 0;
    SIZEL sizl{};
    EXPECT_EQ(RunProgramWith({[&] {
                                  // The main zoom has to be set before the images are laid out and
                                  // the view is opened. It is a global, so the test puts it back
                                  // to 1 after the run, for the tests that follow.
                                  lZoom = c.lZoomMain;
                                  ShowImages({c.fColour ? ColourImage(c.cx, c.cy) : MonoImage(c.cx, c.cy)});
                                  // At 8 the image's margin alone may be larger than the client.
                                  iSelImage = 0;
                                  // The key opens the view for the image in iSelImage, so no point
                                  // of the image has to lie within the client, as a click would
                                  // need.
                                  PressKey(Qt::Key_Return);
                              },
                              [&] {
                                  HWND hwndDlg = ConstructionDialog();
                                  // A failed ASSERT leaves only this lambda, not the test. The
                                  // list of cells then stays empty and the check of its size after
                                  // the run ends the test.
                                  ASSERT_NE(hwndDlg, NULLHANDLE);
                                  rclDialog = apptest::WindowRect(hwndDlg);
                                  rclOnScreen = WindowRectIn(hwndDlg);
                                  rclText = WindowRectIn(WinWindowFromID(hwndDlg, IDC_CONSTRUCTIONTEXT));
                                  rclOK = WindowRectIn(WinWindowFromID(hwndDlg, DID_OK));
                                  // The view's globals are copied while the dialog is open,
                                  // because the checks run only after the program has ended.
                                  lZoomCells = lCellZoom;
                                  lShrink = lCellShrink;
                                  sizl = sizlCell;
                                  cxScreen = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
                                  cyScreen = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
                                  // Going through the columns by address lets the next line
                                  // recognise the second one, which a monochrome image does not
                                  // have. Each column holds two cells, the upper starting 10 pels
                                  // above the top of the lower: with cells 64 high, at y and y +
                                  // 74.
                                  for (const POINTL* p : {&ptlColumn1, &ptlColumn2, &ptlColumn3}) {
                                      if (p == &ptlColumn2 && !c.fColour) continue;
                                      for (LONG y : {p->y, p->y + sizl.cy + 10})
                                          cells.push_back({p->x, y, p->x + sizl.cx, y + sizl.cy});
                                  }
                                  ClickOK(hwndDlg);
                              }}),
              0);
    lZoom = 1;
    EXPECT_EQ(lZoomCells, c.lCellZoom);
    // Shrunk only where even 1 does not fit the screen (Qt's offscreen screen is 800 x 600).
    EXPECT_TRUE(lShrink == 1 || (c.cx == 256 && lZoomCells == 1));
    // Enlarging comes before shrinking: 16 pels at zoom 4 and shrink 1 give 64, and 256 at zoom 1
    // would give 128 with a shrink of 2. At full size three columns of 256 take 768 of the 800
    // pels across, which leaves just 32 for all the gaps.
    EXPECT_EQ(sizl.cx, static_cast<LONG>(c.cx) * c.lCellZoom / lShrink);
    EXPECT_EQ(sizl.cy, static_cast<LONG>(c.cy) * c.lCellZoom / lShrink);
    // Three columns of two cells for a colour image, two columns for a monochrome one. This must
    // stop the test on a mismatch, since the loop below would pass on an empty list.
    ASSERT_EQ(cells.size(), c.fColour ? 6u : 4u);
    EXPECT_GE(rclOnScreen.xLeft, 0);
    EXPECT_GE(rclOnScreen.yBottom, 0);
    EXPECT_LE(rclOnScreen.xRight, cxScreen);
    EXPECT_LE(rclOnScreen.yTop, cyScreen);
    // Every cell is compared with the text, with OK and with the cells before it, so each pair is
    // tried once: six cells make 15 pairs.
    for (size_t i = 0; i < cells.size(); i++) {
        SCOPED_TRACE(i);
        const RECTL& r = cells[i];
        EXPECT_TRUE(r.xLeft >= 0 && r.yBottom >= 0 && r.xRight <= rclDialog.xRight && r.yTop <= rclDialog.yTop);
        EXPECT_FALSE(Overlap(r, rclText));
        EXPECT_FALSE(Overlap(r, rclOK));
        for (size_t k = 0; k < i; k++) EXPECT_FALSE(Overlap(r, cells[k])) << k;
    }
    EXPECT_FALSE(Overlap(rclText, rclOK));
}

// Small images are brought up to 64 pels, as 16 x 4, 32 x 2 and 64 x 1 show. A larger main zoom is
// taken over, 3 for the fourth case, unless the cells would outgrow the screen: 256 at 8 is 2048
// pels for one cell, and the zoom falls to 1.
INSTANTIATE_TEST_SUITE_P(Sizes, CellLayout,
                         ::testing::Values(LayoutCase{"Colour16EnlargedTo64", 16, 16, true, 1, 4},
                                           LayoutCase{"Mono32", 32, 32, false, 1, 2},
                                           LayoutCase{"Colour64", 64, 64, true, 1, 1},
                                           LayoutCase{"Colour64AtTheMainZoom", 64, 64, true, 3, 3},
                                           LayoutCase{"Colour256", 256, 256, true, 1, 1},
                                           // Six cells of 256 x 256 at 8 do not fit a 1600 x 1000 screen.
                                           LayoutCase{"Colour256AtEightStaysOnTheScreen", 256, 256, true, 8, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// One way of acting on the open dialog, which is passed to act, and whether that should end it.
struct CloseCase {
    const char* name;
    std::function<void(HWND)> act;
    bool fCloses;
};

class Closing : public ::testing::TestWithParam<CloseCase> {};

// The view is opened, acted on, then looked for in a later step, so that a posted message or key
// has been handled by then. Whatever stayed open is closed with OK, and the last step confirms
// that it is gone.
TEST_P(Closing, OnlyOKAndCloseEndTheDialog) {
    const CloseCase& c = GetParam();
    bool fOpenAfter = false, fGoneAtEnd = false;
    EXPECT_EQ(RunProgramWith({[] {
                                  ShowImages({ColourImage(32, 32)});
                                  Click(hwndClient, Centre(hwndClient), 2);
                              },
                              [&] {
                                  HWND hwndDlg = ConstructionDialog();
                                  ASSERT_NE(hwndDlg, NULLHANDLE);
                                  c.act(hwndDlg);
                              },
                              [&] {
                                  // Still inside the dialog's loop when it stayed open.
                                  HWND hwndDlg = ConstructionDialog();
                                  // The window must be visible as well as found: a dialog that is
                                  // merely hidden counts as closed.
                                  fOpenAfter = hwndDlg != NULLHANDLE && WinIsWindowVisible(hwndDlg);
                                  if (hwndDlg) ClickOK(hwndDlg);
                              },
                              [&] { fGoneAtEnd = ConstructionDialog() == NULLHANDLE; }}),
              0);
    EXPECT_EQ(fOpenAfter, !c.fCloses);
    EXPECT_TRUE(fGoneAtEnd);
}

// Escape and the cancel command are expected to leave the view open, as is a command it does not
// know; OK and the title bar's Close are the two ways out.
INSTANTIATE_TEST_SUITE_P(
    Ways, Closing,
    ::testing::Values(
        CloseCase{"OKButton", ClickOK, true}, CloseCase{"EscapeKey", [](HWND) { PressKey(Qt::Key_Escape); }, false},
        CloseCase{"CancelCommand", [](HWND hwnd) { WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_CANCEL), MPVOID); },
                  false},
        CloseCase{"OtherCommand", [](HWND hwnd) { WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(1234), MPVOID); }, false},
        CloseCase{"CloseFromTheTitleBar", [](HWND) { CloseFromWindowManager("View Icon/Pointer Construction"); },
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

// A 32 by 32 image of 4 by 4 blocks of 8 by 8 pels; each block has its own colour and every
// combination of the two mask bits. Pels are sampled at the blocks' middles.
constexpr int kBlocks = 4, kBlock = 8, kSize = kBlocks * kBlock;

// Blocks are counted from the lower left, as bitmap rows run from the bottom up. The four
// combinations of the two bits appear at, for example, (0,0) with neither, (1,0) with the lower
// only, (0,2) with the upper only and (1,2) with both.
bool LowerBit(int bx, int by) { return ((bx + by) & 1) != 0; }      // the XOR half, applied last
bool UpperBit(int bx, int by) { return (by & 2) != 0 || bx == 3; }  // the AND half, applied first
int ColourIndex(int bx, int by) { return bx + kBlocks * by; }
// Each of the 16 indexes gets a distinct colour, since red alone rises by 16 a step without
// wrapping. Index 1 gives 0x10F025 and index 3 gives 0x30D26F. Green never falls below 30, so no
// colour is black and a missing one shows.
uint32_t Palette(int i) { return (uint32_t(i * 16) << 16) | (uint32_t(255 - i * 15) << 8) | uint32_t(i * 37 & 0xFF); }

fixture::Os2Image BlockImage(bool fColour) {
    fixture::Os2Image image = fColour ? ColourImage(kSize, kSize) : MonoImage(kSize, kSize);
    fixture::Bytes mask;
    // The mask is twice the image's height, the lower half first. A block is 8 pels wide, exactly
    // one byte, and four of them fill a 32-bit row without padding. Row 40, for instance, is row 8
    // of the upper half, so by is 1.
    for (int row = 0; row < 2 * kSize; row++) {
        int by = (row % kSize) / kBlock;
        for (int bx = 0; bx < kBlocks; bx++)
            mask.push_back((row < kSize ? LowerBit(bx, by) : UpperBit(bx, by)) ? 0xFF : 0x00);
    }
    image.maskBits = mask;
    if (fColour) {
        fixture::Bytes bits, table;
        for (int row = 0; row < kSize; row++)
            for (int x = 0; x < kSize; x += 2) {
                // One byte holds two pels of 4 bits. Blocks have an even width, so both pels share
                // a block and an index: x 10 in row 20 is block (1,2), index 9, byte 0x99.
                int i = ColourIndex(x / kBlock, row / kBlock);
                bits.push_back(static_cast<uint8_t>(i << 4 | i));
            }
        for (int i = 0; i < 16; i++) {
            uint32_t rgb = Palette(i);
            // Table entries are stored blue first, with a fourth byte of 0: 0x10F025 becomes 25 F0
            // 10 00.
            table.insert(table.end(), {uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), 0});
        }
        image.colourBits = bits;
        image.colourTable = table;
    }
    return image;
}

uint32_t Bits(bool f) { return f ? 0xFFFFFF : 0x000000; }

// What is kept of an open view once it has closed. The zoom stays 0 if the view never opened.
struct Drawn {
    Pels pels;
    POINTL ptl1, ptl2, ptl3;
    LONG lZoomCells = 0;
};

// The construction view of the one image that show() puts into the window.
Drawn OpenConstruction(const std::function<void()>& show) {
    Drawn drawn;
    EXPECT_EQ(RunProgramWith({[&] {
                                  show();
                                  // The click relies on the one image shown covering the client's
                                  // centre; elsewhere button 2 would open nothing.
                                  Click(hwndClient, Centre(hwndClient), 2);
                              },
                              [&] {
                                  HWND hwndDlg = ConstructionDialog();
                                  ASSERT_NE(hwndDlg, NULLHANDLE);
                                  // The picture and the column points are taken together, before
                                  // OK ends the dialog, so that they describe the same layout.
                                  drawn.pels = GrabBackingImage(hwndDlg);
                                  drawn.ptl1 = ptlColumn1, drawn.ptl2 = ptlColumn2, drawn.ptl3 = ptlColumn3;
                                  drawn.lZoomCells = lCellZoom;
                                  ClickOK(hwndDlg);
                              }}),
              0);
    return drawn;
}

Drawn OpenConstructionOf(const fixture::Os2Image& image) {
    return OpenConstruction([&] { ShowImages({image}); });
}

// The pel of block (bx, by) in the column at ptl, bottom row or top row.
uint32_t BlockPel(const Drawn& drawn, POINTL ptl, bool fTop, int bx, int by) {
    const LONG z = drawn.lZoomCells;
    // Samples the block's middle, away from its borders. At zoom 2, block (1,0) lies (8 + 4) * 2 =
    // 24 pels right of the column point and 8 above it; the top row adds 32 * 2 + 10 = 74, making
    // 82. Only the zoom scales the offsets, so the cells must not be shrunk.
    LONG x = ptl.x + (bx * kBlock + kBlock / 2) * z;
    LONG y = ptl.y + (by * kBlock + kBlock / 2) * z + (fTop ? kSize * z + 10 : 0);
    return drawn.pels.At(x, y);
}

TEST(ConstructionPels, ColourImageBuildsUpToTheComposedResult) {
    Drawn drawn = OpenConstructionOf(BlockImage(true));
    const LONG z = drawn.lZoomCells;
    ASSERT_EQ(z, 2);
    // These conditions keep every later sample within the grabbed picture, including the pel just
    // past the second column and the one 3 pels left of the first.
    ASSERT_GT(drawn.pels.cx, drawn.ptl3.x + kSize * z);
    ASSERT_GT(drawn.pels.cy, drawn.ptl1.y + 2 * kSize * z + 10);
    ASSERT_GE(drawn.ptl1.x, 3);
    // The dialog's background, beside the left column.
    uint32_t background = drawn.pels.At(drawn.ptl1.x - 3, drawn.ptl1.y + kSize / 2);
    // The cells end with the image's last pel: its last column is z pels wide, not one more.
    const LONG yRow = drawn.ptl2.y + (kSize + kBlock / 2) * z + 10;
    // With z at 2 the offsets 63 and 62 both fall on the image's last pel, in block (3,0), so both
    // must show its colour. Offset 64, checked after the loop, must already be background.
    for (LONG dx = 1; dx <= z; dx++)
        EXPECT_EQ(drawn.pels.At(drawn.ptl2.x + kSize * z - dx, yRow), Palette(ColourIndex(3, 0))) << dx;
    EXPECT_EQ(drawn.pels.At(drawn.ptl2.x + kSize * z, yRow), background);
    for (int by = 0; by < kBlocks; by++)
        for (int bx = 0; bx < kBlocks; bx++) {
            SCOPED_TRACE(::testing::Message() << "block " << bx << "," << by);
            // The xorMask mask half is the AND mask and comes first; the andMask half is the XOR mask.
            uint32_t andMask = Bits(UpperBit(bx, by)), xorMask = Bits(LowerBit(bx, by));
            uint32_t colour = Palette(ColourIndex(bx, by));
            // The top row shows each operand and the bottom row the result so far: AND, then OR
            // with the colours, then XOR. Over a background of 0xCCCCCC, block (3,0) would keep
            // 0xCCCCCC, become 0xFCDEEF with its colour 0x30D26F, and end inverted as 0x032110.
            EXPECT_EQ(BlockPel(drawn, drawn.ptl1, false, bx, by), background & andMask);
            EXPECT_EQ(BlockPel(drawn, drawn.ptl1, true, bx, by), andMask);
            EXPECT_EQ(BlockPel(drawn, drawn.ptl2, false, bx, by), (background & andMask) | colour);
            EXPECT_EQ(BlockPel(drawn, drawn.ptl2, true, bx, by), colour);
            EXPECT_EQ(BlockPel(drawn, drawn.ptl3, false, bx, by), ((background & andMask) | colour) ^ xorMask);
            EXPECT_EQ(BlockPel(drawn, drawn.ptl3, true, bx, by), xorMask);
        }
}

TEST(ConstructionPels, MonoImageHasTwoColumns) {
    Drawn drawn = OpenConstructionOf(BlockImage(false));
    ASSERT_GE(drawn.ptl1.x, 3);
    uint32_t background = drawn.pels.At(drawn.ptl1.x - 3, drawn.ptl1.y + kSize / 2);
    // Between the two columns there is only background.
    EXPECT_EQ(drawn.pels.At(drawn.ptl1.x + kSize * drawn.lZoomCells + 3, drawn.ptl1.y + kSize / 2), background);
    for (int by = 0; by < kBlocks; by++)
        for (int bx = 0; bx < kBlocks; bx++) {
            SCOPED_TRACE(::testing::Message() << "block " << bx << "," << by);
            uint32_t andMask = Bits(UpperBit(bx, by)), xorMask = Bits(LowerBit(bx, by));
            EXPECT_EQ(BlockPel(drawn, drawn.ptl1, false, bx, by), background & andMask);
            EXPECT_EQ(BlockPel(drawn, drawn.ptl1, true, bx, by), andMask);
            // Without colours the XOR follows the AND directly, so a block ends black, white,
            // background or inverted background according to its two bits. The second column's
            // point is not used for such an image.
            EXPECT_EQ(BlockPel(drawn, drawn.ptl3, false, bx, by), (background & andMask) ^ xorMask);
            EXPECT_EQ(BlockPel(drawn, drawn.ptl3, true, bx, by), xorMask);
        }
}

// A 32-bit Windows entry with alpha: block (bx, by) has the alpha kBlockAlpha[bx] and a colour of
// its own. The masks say alpha below half is transparent; the last cell shows the blend.
constexpr uint8_t kBlockAlpha[kBlocks] = {0, 64, 160, 255};

TEST(ConstructionPels, AnImageWithAlphaShowsOneBitMasksAndEndsBlended) {
    fixture::WinImage win;
    win.cx = win.cy = kSize;
    win.bitCount = 32;
    fixture::Bytes pels;
    for (int row = 0; row < kSize; row++)
        for (int x = 0; x < kSize; x++) {
            const uint32_t rgb = Palette(ColourIndex(x / kBlock, row / kBlock));
            // A pel is stored as blue, green, red and alpha. The alpha depends on the block's
            // column only, so each of the four values is met with four different colours.
            pels.insert(pels.end(), {uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), kBlockAlpha[x / kBlock]});
        }
    win.xorBits = pels;
    win.andBits = fixture::Bytes{};
    Drawn drawn = OpenConstruction([&] {
        // The bytes here are a Windows file rather than a list of OS/2 images, so the layout and
        // repaint that ShowImages does are repeated after loading them.
        LoadBytes(fixture::WinFile(1, {win}));
        LayoutImages(hwndClient);
        WinInvalidateRect(hwndClient, nullptr, FALSE);
        RunUntilIdle();
    });
    ASSERT_GE(drawn.ptl1.x, 3);
    const uint32_t background = drawn.pels.At(drawn.ptl1.x - 3, drawn.ptl1.y + kSize / 2);
    for (int by = 0; by < kBlocks; by++)
        for (int bx = 0; bx < kBlocks; bx++) {
            SCOPED_TRACE(::testing::Message() << "block " << bx << "," << by);
            const uint32_t a = kBlockAlpha[bx], colour = Palette(ColourIndex(bx, by));
            uint32_t blended = 0;
            // Each channel is mixed on its own, and adding 127 before dividing by 255 rounds to
            // the nearest value. Green 225 at alpha 160 over 204 gives (36000 + 19380 + 127) / 255
            // = 217. Alpha 0 gives exactly the background and 255 exactly the colour.
            for (int shift : {0, 8, 16})
                blended |= ((((colour >> shift) & 0xFF) * a + ((background >> shift) & 0xFF) * (255 - a) + 127) / 255)
                           << shift;
            // The one-bit mask splits at 128: alphas 0 and 64 count as transparent and show white,
            // 160 and 255 show black. The colour cell is black where the mask is white, and the
            // XOR mask is black throughout, so nothing is inverted.
            EXPECT_EQ(BlockPel(drawn, drawn.ptl1, true, bx, by), Bits(a < 128));
            EXPECT_EQ(BlockPel(drawn, drawn.ptl2, true, bx, by), a < 128 ? 0 : colour);
            EXPECT_EQ(BlockPel(drawn, drawn.ptl3, true, bx, by), 0u);
            EXPECT_EQ(BlockPel(drawn, drawn.ptl3, false, bx, by), blended);
        }
}

}  // namespace
