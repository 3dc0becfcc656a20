// The program's start-up and shut-down through its real loop, the layout of the images and the
// painting of the client, read back from its pels.
#include <string>

#include "app/program_run.h"
#include "gpi/gpi_testing.h"

namespace {

using apptest::ColourImage;
using apptest::LoadImages;
using apptest::MonoImage;
using apptest::RunProgramWith;
using apptest::WindowRect;
using platform::gpi::testing::LiveBitmaps;
using platform::win::testing::GrabBackingImage;
using platform::win::testing::LiveWindows;
using platform::win::testing::RunUntilIdle;

std::string WindowText(HWND hwnd) {
    char sz[300] = "";
    WinQueryWindowText(hwnd, sizeof sz, sz);
    return sz;
}

// What the client went through, and what was left when its WM_DESTROY was done.
struct ClientRecord {
    // The defaults are values the tests reject, 99 bitmaps and a dead queue, so a WM_DESTROY that
    // never arrives is noticed.
    std::vector<ULONG> messages;
    size_t bitmapsAfterDestroy = 99;
    bool queueAliveAtDestroy = false;
};
// A window procedure gets no pointer to the test, so the record and the procedure it forwards to
// live at namespace scope.
ClientRecord record;
PFNWP pfnClient = nullptr;

MRESULT RecordingClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_DESTROY || msg == WM_SIZE || msg == WM_CLOSE || msg == WM_COMMAND) record.messages.push_back(msg);
    // The client's own procedure runs first, and only then are the bitmaps counted, so the count
    // shows what its WM_DESTROY left behind. A message posted to no window goes to the thread's
    // queue, and the post succeeds only while that queue exists.
    MRESULT mr = pfnClient(hwnd, msg, mp1, mp2);
    if (msg == WM_DESTROY) {
        record.bitmapsAfterDestroy = LiveBitmaps();
        record.queueAliveAtDestroy = WinPostMsg(NULLHANDLE, WM_NULL, MPVOID, MPVOID);
    }
    return mr;
}

void RecordClient() {
    // The record outlives a test, so it is cleared here. Call this once per run, from a step,
    // while hwndClient exists: a second call on the same window would store RecordingClientProc in
    // pfnClient, and it would then call itself without end.
    record = ClientRecord{};
    pfnClient = WinSubclassWindow(hwndClient, RecordingClientProc);
}

TEST(ProgramLife, StartsTitledAndEndsWithNothingLeft) {
    std::string title;
    bool fClientIsFrameChild = false;
    EXPECT_EQ(RunProgramWith({[&] {
                  title = WindowText(hwndFrame);
                  fClientIsFrameChild = WinQueryWindow(hwndClient, QW_PARENT) == hwndFrame &&
                                        WinWindowFromID(hwndFrame, FID_CLIENT) == hwndClient;
                  RecordClient();
              }}),
              0);
    EXPECT_EQ(title, "Tarvelo");
    EXPECT_TRUE(fClientIsFrameChild);
    // Only the four watched messages are recorded, so this says that no size, close or command
    // message reached the client after its WM_DESTROY.
    EXPECT_EQ(record.messages.back(), static_cast<ULONG>(WM_DESTROY));
    EXPECT_EQ(record.bitmapsAfterDestroy, 0u);
    EXPECT_EQ(LiveWindows(), 0u);
}

TEST(ProgramLife, DestroyReleasesEveryBitmapBeforeTheQueueGoes) {
    size_t cBitmapsLoaded = 0;
    EXPECT_EQ(RunProgramWith({[&] {
                  // Counted as a difference, so bitmaps the program already holds do not disturb
                  // the figure.
                  size_t before = LiveBitmaps();
                  // Colour and monochrome images: the mono one has no colour bitmap to delete.
                  LoadImages({ColourImage(32, 32), MonoImage(16, 16), ColourImage(40, 40, 3)});
                  cBitmapsLoaded = LiveBitmaps() - before;
                  RecordClient();
              }}),
              0);
    // Three bitmaps for each of the two colour images and two for the monochrome one. The check
    // also keeps the zero below from passing merely because nothing was loaded.
    EXPECT_EQ(cBitmapsLoaded, 8u);
    EXPECT_EQ(record.bitmapsAfterDestroy, 0u);
    EXPECT_TRUE(record.queueAliveAtDestroy);
    EXPECT_EQ(record.messages.back(), static_cast<ULONG>(WM_DESTROY));
}

struct LayoutCase {
    const char* name;
    LONG cxClient, cyClient;
    std::vector<std::pair<uint32_t, uint32_t>> sizes;
    std::vector<POINTL> expected;  // lower-left corner of each image
};

class Layout : public ::testing::TestWithParam<LayoutCase> {};

// LayoutImages on a plain window of the wanted size (not the client, whose size the frame sets).
TEST_P(Layout, PlacesTheRowCentredAndEachImageCentredVertically) {
    const LayoutCase& c = GetParam();
    std::vector<RECTL> placed;
    std::vector<std::vector<POINTL>> bevels;
    EXPECT_EQ(RunProgramWith({[&] {
                  std::vector<fixture::Os2Image> images;
                  for (auto [cx, cy] : c.sizes) images.push_back(ColourImage(cx, cy));
                  LoadImages(images);
                  // Inside a step, a failed ASSERT leaves only the lambda and not the test. The
                  // size check after the run then stops the test, as placed is still empty.
                  ASSERT_EQ(cImages, static_cast<LONG>(c.sizes.size()));
                  WinRegisterClass(hab, "LayoutProbe", WinDefWindowProc, 0, 0);
                  HWND hwnd = WinCreateWindow(HWND_DESKTOP, "LayoutProbe", nullptr, 0, 0, 0, c.cxClient, c.cyClient,
                                              NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
                  LayoutImages(hwnd);
                  for (LONG i = 0; i < cImages; i++) {
                      placed.push_back(aImages[i].rclImage);
                      // Each image has eight bevel points: the first four are the outer ring, 2
                      // pels out, and the last four the inner ring, 1 pel out. Both go from the
                      // top left to the top right, bottom right and bottom left.
                      bevels.emplace_back(aImages[i].aptlBevel, aImages[i].aptlBevel + 8);
                  }
                  WinDestroyWindow(hwnd);
              }}),
              0);
    ASSERT_EQ(placed.size(), c.expected.size());
    for (size_t i = 0; i < placed.size(); i++) {
        SCOPED_TRACE(i);
        const RECTL& r = placed[i];
        EXPECT_EQ(r.xLeft, c.expected[i].x);
        EXPECT_EQ(r.yBottom, c.expected[i].y);
        EXPECT_EQ(r.xRight - r.xLeft, static_cast<LONG>(c.sizes[i].first));
        EXPECT_EQ(r.yTop - r.yBottom, static_cast<LONG>(c.sizes[i].second));
        const std::vector<POINTL> bevel = {{r.xLeft - 2, r.yTop + 2},     {r.xRight + 2, r.yTop + 2},
                                           {r.xRight + 2, r.yBottom - 2}, {r.xLeft - 2, r.yBottom - 2},
                                           {r.xLeft - 1, r.yTop + 1},     {r.xRight + 1, r.yTop + 1},
                                           {r.xRight + 1, r.yBottom - 1}, {r.xLeft - 1, r.yBottom - 1}};
        for (size_t k = 0; k < 8; k++) {
            EXPECT_EQ(bevels[i][k].x, bevel[k].x) << "bevel point " << k;
            EXPECT_EQ(bevels[i][k].y, bevel[k].y) << "bevel point " << k;
        }
    }
}

// The halves round down: 401 / 2 - 33 / 2 = 184 and 301 / 2 - 17 / 2 = 142. Images stand 10 pels
// apart, so the row of three is 32 + 16 + 40 + 20 = 108 wide and starts at 200 - 54 = 146. In the
// oversized row the margin is 12, which gives a bottom of 50 - 12 - 64 = -26.
INSTANTIATE_TEST_SUITE_P(
    Cases, Layout,
    ::testing::Values(
        LayoutCase{"OneImageCentred", 401, 301, {{33, 17}}, {{184, 142}}},
        LayoutCase{"ThreeImagesIn400", 400, 200, {{32, 32}, {16, 16}, {40, 40}}, {{146, 84}, {188, 92}, {214, 80}}},
        // A row larger than the client starts at its margin (bevel and gap) from the top-left corner.
        LayoutCase{
            "RowLargerThanTheClient", 100, 50, {{64, 64}, {64, 64}, {64, 64}}, {{12, -26}, {86, -26}, {160, -26}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Layout, FollowsTheClientWhenTheFrameIsSized) {
    RECTL rclArea{}, rclFirst{};
    EXPECT_EQ(RunProgramWith({[&] {
                  LoadImages({ColourImage(64, 64), ColourImage(64, 64, 2), ColourImage(64, 64, 3)});
                  WinSetWindowPos(hwndFrame, NULLHANDLE, 0, 0, 451, 301, SWP_SIZE);
                  RunUntilIdle();
                  QueryImageArea(hwndClient, &rclArea);
                  rclFirst = aImages[0].rclImage;
              }}),
              0);
    LONG cx = rclArea.xRight - rclArea.xLeft, cy = rclArea.yTop - rclArea.yBottom;
    // The row is 3 * 64 + 2 * 10 = 212 wide, and with a margin of 12 on both sides it needs 236.
    // Only above that is it centred, starting half its width, 106, left of the middle.
    ASSERT_GT(cx, 236);
    EXPECT_EQ(rclFirst.xLeft, cx / 2 - 106);
    EXPECT_EQ(rclFirst.yBottom, rclArea.yBottom + cy / 2 - 32);
}

constexpr uint32_t kClient = 0xC9C9C9, kBlack = 0x000000, kDark = 0x808080, kWhite = 0xFFFFFF;

// Above the status line.
TEST(Paint, EmptyClientIsAllBackground) {
    platform::win::testing::Pels pels;
    RECTL rclArea{};
    EXPECT_EQ(RunProgramWith({[&] {
                  WinInvalidateRect(hwndClient, nullptr, FALSE);
                  RunUntilIdle();
                  pels = GrabBackingImage(hwndClient);
                  QueryImageArea(hwndClient, &rclArea);
              }}),
              0);
    ASSERT_GT(pels.pels.size(), 0u);
    ASSERT_GT(rclArea.yBottom, 0);
    // Starts at the lower edge of the room for images, because the status line's own pels below it
    // are not plain background.
    for (LONG y = rclArea.yBottom; y < pels.cy; y++)
        for (LONG x = 0; x < pels.cx; x++) ASSERT_EQ(pels.At(x, y), kClient) << x << "," << y;
}

TEST(Paint, ImagesSitInSunkenFramesOnTheBackground) {
    platform::win::testing::Pels pels;
    std::vector<DecodedImage> images;
    std::vector<RECTL> rcls;
    EXPECT_EQ(RunProgramWith({[&] {
                  WinSetWindowPos(hwndFrame, NULLHANDLE, 0, 0, 300, 200, SWP_SIZE);
                  RunUntilIdle();
                  LoadImages({ColourImage(32, 32), MonoImage(20, 12, 4)});
                  // Loading alone does not place the images here, so they are laid out and the
                  // client invalidated before the pels are grabbed. Image pels and rectangles are
                  // also copied during the run, as the program releases its bitmaps when it ends.
                  LayoutImages(hwndClient);
                  WinInvalidateRect(hwndClient, nullptr, FALSE);
                  RunUntilIdle();
                  pels = GrabBackingImage(hwndClient);
                  for (LONG i = 0; i < cImages; i++) {
                      images.emplace_back();
                      QueryImagePels(i, images.back());
                      rcls.push_back(aImages[i].rclImage);
                  }
              }}),
              0);
    ASSERT_EQ(rcls.size(), 2u);
    EXPECT_EQ(pels.At(0, pels.cy / 2), kClient);
    EXPECT_EQ(pels.At(pels.cx - 1, pels.cy - 1), kClient);
    for (size_t i = 0; i < rcls.size(); i++) {
        SCOPED_TRACE(i);
        const RECTL& r = rcls[i];
        const DecodedImage& image = images[i];
        ASSERT_GE(r.xLeft, 2);
        // The highest row read below is yTop + 2, so it has to lie inside the grabbed pels.
        ASSERT_LT(r.yTop + 2, pels.cy);
        for (LONG y = 0; y < image.cy; y++)
            for (LONG x = 0; x < image.cx; x++)
                ASSERT_EQ(pels.At(r.xLeft + x, r.yBottom + y), image.pels[y * image.cx + x]) << x << "," << y;
        // The rings along the middle of each side, away from the corners where two lines meet.
        LONG xMid = (r.xLeft + r.xRight) / 2, yMid = (r.yBottom + r.yTop) / 2;
        // Dark lines at the left and top with a white one at the right and bottom make the frame
        // look sunken. The outer ring is black only at the left and top; at the right and bottom
        // it has the background's colour and cannot be seen.
        EXPECT_EQ(pels.At(r.xLeft - 2, yMid), kBlack);
        EXPECT_EQ(pels.At(xMid, r.yTop + 2), kBlack);
        EXPECT_EQ(pels.At(r.xLeft - 1, yMid), kDark);
        EXPECT_EQ(pels.At(xMid, r.yTop + 1), kDark);
        EXPECT_EQ(pels.At(r.xRight + 1, yMid), kWhite);
        EXPECT_EQ(pels.At(xMid, r.yBottom - 1), kWhite);
        EXPECT_EQ(pels.At(r.xRight + 2, yMid), kClient);
        EXPECT_EQ(pels.At(xMid, r.yBottom - 2), kClient);
        // One column and one row of background between the image and the ring on the right and top.
        EXPECT_EQ(pels.At(r.xRight, yMid), kClient);
        // xRight and yTop lie just past the last image pels, and the inner ring is one further
        // out, which leaves this gap. At the left and bottom the ring is at xLeft - 1 and yBottom
        // - 1, right against the image.
        EXPECT_EQ(pels.At(xMid, r.yTop), kClient);
        EXPECT_EQ(pels.At(r.xLeft - 3, yMid), kClient);
    }
}

}  // namespace
