// Painting read back from pels: WM_ERASEBACKGROUND before WM_PAINT, update rectangles, the flip
// between PM rows and the screen, WinGetPS on a window.
#include "support/pm_session.h"

namespace wintest {
namespace {

using platform::win::testing::GrabBackingImage;
using platform::win::testing::GrabWidget;
using platform::win::testing::RunUntilIdle;

// Colours are written as 0xRRGGBB, which is what the handler's colour table mode and the grabbed
// pels both use.
constexpr uint32_t kGrey = 0xC9C9C9;
constexpr uint32_t kRed = 0xFF0000;

// Shows a client that paints a known picture, a red rectangle on grey, and notes what it was asked
// to erase and paint. The tests compare these notes with the client's rectangle or read the
// picture back.
class PaintTest : public WinTest {
protected:
    void SetUp() override {
        WinTest::SetUp();
        // Installed before the frame is made, so that the very first erase and paint are caught
        // too.
        Handler() = [this](HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT* result) {
            if (msg == WM_ERASEBACKGROUND) {
                erasedWith_ = LONGFROMMP(mp1);
                // Copied at once: the pointer in mp2 is used during the message only.
                erased_ = *static_cast<PRECTL>(PVOIDFROMMP(mp2));
                *result = MRFROMSHORT(TRUE);  // let the frame erase
                return true;
            }
            if (msg != WM_PAINT) return false;
            RECTL update;
            HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &update);
            updates_.push_back(update);
            // Switches the presentation space to RGB values. Without it the colours passed to
            // WinFillRect would be taken as indexes. The setting belongs to this space, so it is
            // made in each WM_PAINT.
            GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
            WinFillRect(hps, &update, kGrey);
            // Left and bottom belong to the rectangle, right and top do not: it covers columns 10
            // to 19 and rows 10 to 29.
            RECTL red{10, 10, 20, 30};
            WinFillRect(hps, &red, kRed);
            WinEndPaint(hps);
            return true;
        };
        ULONG flags = FCF_TITLEBAR | FCF_SIZEBORDER;
        frame_ = Keep(
            WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, kRecorderClass, "Paint", 0, NULLHANDLE, 0, &client_));
        ASSERT_NE(frame_, NULLHANDLE);
        WinSetWindowPos(frame_, HWND_TOP, 100, 100, 300, 200, SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ACTIVATE);
        RunUntilIdle();
    }

    bool SameRect(const RECTL& a, const RECTL& b) {
        return a.xLeft == b.xLeft && a.yBottom == b.yBottom && a.xRight == b.xRight && a.yTop == b.yTop;
    }

    HWND frame_ = NULLHANDLE;
    HWND client_ = NULLHANDLE;
    ULONG erasedWith_ = 0;
    RECTL erased_{};
    // One entry per WM_PAINT since the last clear, oldest first.
    std::vector<RECTL> updates_;
};

// The handler answers TRUE to WM_ERASEBACKGROUND, so the frame does the erasing. The test checks
// that this comes after the size and before one single paint of the whole client.
TEST_F(PaintTest, FrameErasesTheClientBeforeItsFirstPaint) {
    RECTL whole;
    WinQueryWindowRect(client_, &whole);
    std::vector<ULONG> sequence;
    for (const Received& r : Log())
        if (r.hwnd == client_ && r.msg != WM_CREATE) sequence.push_back(r.msg);
    EXPECT_EQ(sequence, (std::vector<ULONG>{WM_SIZE, WM_ERASEBACKGROUND, WM_PAINT}));
    EXPECT_NE(erasedWith_, 0u);
    EXPECT_TRUE(SameRect(erased_, whole));
    ASSERT_EQ(updates_.size(), 1u);
    EXPECT_TRUE(SameRect(updates_[0], whole));
}

TEST_F(PaintTest, PaintedPelsKeepPmRowsOnScreen) {
    // The same pels are read from the window's backing image and from the widget as Qt draws it,
    // so a wrong flip between the two shows up in one of them.
    for (auto grab : {GrabBackingImage, GrabWidget}) {
        platform::win::testing::Pels pels = grab(client_);
        RECTL whole;
        WinQueryWindowRect(client_, &whole);
        ASSERT_EQ(pels.cx, whole.xRight);
        ASSERT_GT(pels.cy, 30);
        EXPECT_EQ(pels.At(15, 10), kRed);  // bottom row of the red rectangle
        EXPECT_EQ(pels.At(15, 29), kRed);  // its top row
        // Row 30 is just above the rectangle and column 20, below, just right of it; both must be
        // grey, which pins down the excluded edges.
        EXPECT_EQ(pels.At(15, 30), kGrey);
        EXPECT_EQ(pels.At(20, 15), kGrey);
        EXPECT_EQ(pels.At(0, 0), kGrey);
    }
}

// The client asks for this repaint itself, so no erase comes first, and the update rectangle is
// exactly the invalidated one.
TEST_F(PaintTest, InvalidatedAreaIsRepaintedWithoutErasing) {
    Log().clear();
    updates_.clear();
    RECTL area{40, 50, 60, 70};
    WinInvalidateRect(client_, &area, FALSE);
    RunUntilIdle();
    EXPECT_TRUE(Only(WM_ERASEBACKGROUND).empty());
    ASSERT_EQ(updates_.size(), 1u);
    EXPECT_TRUE(SameRect(updates_[0], area));
}

TEST_F(PaintTest, SizeRedrawRepaintsTheWholeClient) {
    updates_.clear();
    // The frame shrinks, which uncovers nothing, yet the client is to be painted whole. The last
    // update is compared because resizing may take more than one paint.
    WinSetWindowPos(frame_, NULLHANDLE, 0, 0, 250, 150, SWP_SIZE);
    RunUntilIdle();
    RECTL whole;
    WinQueryWindowRect(client_, &whole);
    ASSERT_FALSE(updates_.empty());
    EXPECT_TRUE(SameRect(updates_.back(), whole));
}

TEST_F(PaintTest, WindowPsDrawsOntoTheScreenAfterRelease) {
    HPS hps = WinGetPS(client_);
    ASSERT_NE(hps, NULLHANDLE);
    // A fresh presentation space needs the RGB mode of its own; the one set in WM_PAINT does not
    // carry over.
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    RECTL blue{100, 0, 110, 5};
    WinFillRect(hps, &blue, 0x0000FF);
    EXPECT_TRUE(WinReleasePS(hps));
    RunUntilIdle();
    // Still blue after the events have run. A repaint of this area would have covered it with
    // grey.
    EXPECT_EQ(GrabWidget(client_).At(105, 0), 0x0000FFu);
    // The handle ended with the first release.
    EXPECT_FALSE(WinReleasePS(hps));
}

// The invalid area is kept while updating is off, not lost: showing the window turns updating on
// again and brings exactly one paint.
TEST_F(PaintTest, NoPaintWhileUpdateIsOffUntilShown) {
    ASSERT_TRUE(WinEnableWindowUpdate(client_, FALSE));
    updates_.clear();
    WinInvalidateRect(client_, nullptr, FALSE);
    RunUntilIdle();
    EXPECT_TRUE(updates_.empty());
    WinShowWindow(client_, TRUE);
    RunUntilIdle();
    EXPECT_EQ(updates_.size(), 1u);
}

}  // namespace
}  // namespace wintest
