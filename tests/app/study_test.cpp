// Studying a file's images: the zoom and its setting, scrolling a row larger than the client, and
// the selected image with the keys and buttons that move it and open its construction view.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/program_run.h"
#include "construct/construct.h"

namespace {

using apptest::ColourImage;
using apptest::LoadImages;
using apptest::RunProgramWith;
using apptest::Steps;
using platform::win::testing::Click;
using platform::win::testing::GrabBackingImage;
using platform::win::testing::PressKey;
using platform::win::testing::RunUntilIdle;

std::string SettingsPath() { return std::string(std::getenv("XDG_CONFIG_HOME")) + "/tarvelo/settings"; }

std::string SettingsText() {
    std::ifstream in(SettingsPath());
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void PostCommand(USHORT idm) { WinPostMsg(hwndFrame, WM_COMMAND, MPFROMSHORT(idm), MPFROM2SHORT(CMDSRC_MENU, 0)); }

void ShowImages(const std::vector<fixture::Os2Image>& images) {
    LoadImages(images);
    ShowNewImages(hwndClient);
    RunUntilIdle();
}

bool Inside(const RECTL& inner, const RECTL& outer) {
    return inner.xLeft >= outer.xLeft && inner.xRight <= outer.xRight && inner.yBottom >= outer.yBottom &&
           inner.yTop <= outer.yTop;
}

class StudyTest : public ::testing::Test {
protected:
    void SetUp() override { std::remove(SettingsPath().c_str()); }
    void TearDown() override { std::remove(SettingsPath().c_str()); }
};

// Every pel of the image is a 3 x 3 square of the client, and the bevel is 3 pels wide.
TEST_F(StudyTest, ZoomShowsEachPelAsAnExactSquareAndIsKept) {
    platform::win::testing::Pels pels;
    DecodedImage image;
    RECTL rcl{};
    LONG lZoomAtNextStart = 0;
    EXPECT_EQ(RunProgramWith({[] { ShowImages({ColourImage(16, 16, 7)}); }, [] { PostCommand(IDM_ZOOMIN); },
                              [] { PressKey(Qt::Key_Equal, Qt::ControlModifier); },
                              [&] {
                                  RunUntilIdle();
                                  pels = GrabBackingImage(hwndClient);
                                  QueryImagePels(0, image);
                                  rcl = aImages[0].rclImage;
                              }}),
              0);
    EXPECT_EQ(RunProgramWith({[&] { lZoomAtNextStart = lZoom; }}), 0);
    ASSERT_EQ(rcl.xRight - rcl.xLeft, 48);
    ASSERT_EQ(rcl.yTop - rcl.yBottom, 48);
    ASSERT_GE(rcl.xLeft, 6);
    for (LONG y = 0; y < 48; y++)
        for (LONG x = 0; x < 48; x++)
            ASSERT_EQ(pels.At(rcl.xLeft + x, rcl.yBottom + y), image.pels[(y / 3) * 16 + x / 3]) << x << "," << y;
    // The outer bevel ring: black along the left, three pels wide, outside the inner ring.
    for (LONG x = rcl.xLeft - 6; x < rcl.xLeft - 3; x++) EXPECT_EQ(pels.At(x, rcl.yBottom + 20), 0x000000u) << x;
    for (LONG x = rcl.xLeft - 3; x < rcl.xLeft; x++) EXPECT_EQ(pels.At(x, rcl.yBottom + 20), 0x808080u) << x;
    EXPECT_EQ(lZoomAtNextStart, 3);
    EXPECT_EQ(SettingsText(), "zoom=3\n");
}

TEST_F(StudyTest, ZoomStepsStopAtTheEndsAndDamagedSettingsGiveOne) {
    std::vector<LONG> zooms;
    auto note = [&] { zooms.push_back(lZoom); };
    Steps steps{note};
    for (int i = 0; i < 6; i++) steps.insert(steps.end(), {[] { PostCommand(IDM_ZOOMIN); }, note});
    steps.insert(steps.end(), {[] { PostCommand(IDM_ZOOMOUT); }, note, [] { PostCommand(IDM_ACTUALSIZE); }, note,
                               [] { PostCommand(IDM_ZOOMOUT); }, note});
    EXPECT_EQ(RunProgramWith(steps), 0);
    EXPECT_EQ(zooms, (std::vector<LONG>{1, 2, 3, 4, 6, 8, 8, 6, 1, 1}));

    for (const char* text : {"zoom=5\n", "zoom=03x\n", "zoom=\n", "zoom=99999999999999999999\n", "zoom=-1\n"}) {
        std::ofstream(SettingsPath()) << "backdrop=black\n" << text;
        LONG lZoomAtStart = 0;
        EXPECT_EQ(RunProgramWith({[&] { lZoomAtStart = lZoom; }}), 0);
        EXPECT_EQ(lZoomAtStart, 1) << text;
    }
    // Another setting's line stays when the zoom is written.
    EXPECT_EQ(RunProgramWith({[] { PostCommand(IDM_ZOOMIN); }}), 0);
    EXPECT_EQ(SettingsText(), "backdrop=black\nzoom=2\n");
}

// At 8x a row of 13 images is far wider than the screen: scroll bars come, and End scrolls the
// last image into the client.
TEST_F(StudyTest, TheLastImageOfARowLargerThanTheClientIsReachedByKeys) {
    std::vector<fixture::Os2Image> images;
    for (uint32_t cx : {16, 20, 24, 32, 40, 48, 64, 16, 20, 24, 32, 40, 48}) images.push_back(ColourImage(cx, cx, cx));
    bool fLastInsideBefore = true, fLastInsideAfter = false, fBarShown = false, fFirstInsideAtHome = false;
    LONG iSelected = -1;
    RECTL rclClient{};
    EXPECT_EQ(RunProgramWith({[&] {
                                  ShowImages(images);
                                  SetZoom(hwndClient, 8);
                                  RunUntilIdle();
                                  rclClient = apptest::WindowRect(hwndClient);
                                  fLastInsideBefore = Inside(aImages[12].rclImage, rclClient);
                                  fBarShown = WinIsWindowVisible(WinWindowFromID(hwndFrame, FID_HORZSCROLL));
                                  PressKey(Qt::Key_End);
                              },
                              [&] {
                                  rclClient = apptest::WindowRect(hwndClient);
                                  fLastInsideAfter = Inside(aImages[12].rclImage, rclClient);
                                  iSelected = iSelImage;
                                  PressKey(Qt::Key_Home);
                              },
                              [&] { fFirstInsideAtHome = Inside(aImages[0].rclImage, rclClient); }}),
              0);
    EXPECT_FALSE(fLastInsideBefore);
    EXPECT_TRUE(fBarShown);
    EXPECT_TRUE(fLastInsideAfter);
    EXPECT_EQ(iSelected, 12);
    EXPECT_TRUE(fFirstInsideAtHome);
}

// The wheel and the scroll bar's own commands move the row too, never past either end.
TEST_F(StudyTest, ScrollCommandsStopAtTheEnds) {
    std::vector<LONG> xs;
    auto note = [&] {
        LONG x, y;
        QueryScrollPos(&x, &y);
        xs.push_back(x);
    };
    auto scroll = [](USHORT cmd, SHORT pos = 0) {
        return [cmd, pos] { WinPostMsg(hwndClient, WM_HSCROLL, MPFROMSHORT(FID_HORZSCROLL), MPFROM2SHORT(pos, cmd)); };
    };
    LONG xMax = 0, yMax = 0;
    EXPECT_EQ(RunProgramWith({[&] {
                                  ShowImages(std::vector<fixture::Os2Image>(8, ColourImage(64, 64)));
                                  SetZoom(hwndClient, 4);
                                  RunUntilIdle();
                                  QueryScrollLimits(hwndClient, &xMax, &yMax);
                              },
                              note, scroll(SB_LINELEFT), note, scroll(SB_LINERIGHT), note, scroll(SB_SLIDERTRACK, 30),
                              note, scroll(SB_SLIDERPOSITION, 30000), note}),
              0);
    ASSERT_GT(xMax, 100);
    EXPECT_EQ(xs, (std::vector<LONG>{0, 0, 32, 120, xMax}));
}

TEST_F(StudyTest, ButtonOneAndTheKeysMoveTheSelectionAndEnterOpensTheConstructionView) {
    std::vector<LONG> selected;
    auto note = [&] { selected.push_back(iSelImage); };
    bool fConstructionOpen = false;
    LONG iConstructed = -1;
    EXPECT_EQ(
        RunProgramWith(
            {[&] {
                 note();
                 ShowImages({ColourImage(16, 16), ColourImage(32, 32), ColourImage(24, 24), ColourImage(20, 20)});
                 note();
                 const RECTL& r = aImages[2].rclImage;
                 Click(hwndClient, {r.xLeft + 1, r.yBottom + 1});
             },
             note, [] { PressKey(Qt::Key_Right); }, note, [] { PressKey(Qt::Key_Right); }, note,
             [] { PressKey(Qt::Key_Up); }, note, [] { PressKey(Qt::Key_Home); }, note, [] { PressKey(Qt::Key_Left); },
             note, [] { PressKey(Qt::Key_Down); }, note, [] { PressKey(Qt::Key_Return); },
             [&] {
                 HWND hwndDlg = WinWindowFromID(HWND_DESKTOP, IDD_CONSTRUCTION);
                 fConstructionOpen = hwndDlg != NULLHANDLE;
                 iConstructed = iSelImage;
                 if (hwndDlg) WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_OK), MPVOID);
             }}),
        0);
    EXPECT_EQ(selected, (std::vector<LONG>{-1, 0, 2, 3, 3, 2, 0, 0, 1}));
    EXPECT_TRUE(fConstructionOpen);
    EXPECT_EQ(iConstructed, 1);
}

}  // namespace
