// Studying a file's images: the zoom and its setting, scrolling a row larger than the client, and
// the selected image with the keys and buttons that move it and open its construction view.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "app/program_run.h"
#include "construct/construct.h"
#include "opendlg/opendlg.h"

namespace {

using apptest::ColourImage;
using apptest::LoadImages;
using apptest::PropertiesShown;
using apptest::RunProgramWith;
using apptest::Steps;
using platform::win::testing::Click;
using platform::win::testing::GrabBackingImage;
using platform::win::testing::PressKey;
using platform::win::testing::RunUntilIdle;

// Runs the program on images built in memory and checks how they are zoomed, scrolled, selected
// and described. Steps load images straight into the program's table, then send keys, clicks or
// posted commands, and note globals or grabbed pels in locals that are compared after the run.
// Effects of posted input are read in a later step, or after the loop has been run until idle. The
// settings file is the state that carries over from one run to the next, so tests that check a
// kept setting start the program again or read the file.
std::string SettingsPath() { return std::string(std::getenv("XDG_CONFIG_HOME")) + "/tarvelo/settings"; }

// A file that does not exist gives an empty string, since the stream then has nothing to read.
std::string SettingsText() {
    std::ifstream in(SettingsPath());
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The command is only queued, so the step that posts it still sees the old state; its effect is
// looked for in a later step.
void PostCommand(USHORT idm) { WinPostMsg(hwndFrame, WM_COMMAND, MPFROMSHORT(idm), MPFROM2SHORT(CMDSRC_MENU, 0)); }

// Running the loop until idle lets callers use the images' rectangles in the same step, for
// example to find where to click.
void ShowImages(const std::vector<fixture::Os2Image>& images) {
    LoadImages(images);
    ShowNewImages(hwndClient);
    RunUntilIdle();
}

// Shared edges count as inside. The y axis points up, so yBottom is the smaller of the two y
// values.
bool Inside(const RECTL& inner, const RECTL& outer) {
    return inner.xLeft >= outer.xLeft && inner.xRight <= outer.xRight && inner.yBottom >= outer.yBottom &&
           inner.yTop <= outer.yTop;
}

// The settings file is removed before each test, so it starts from the defaults, and again
// afterwards, so nothing it kept reaches another test.
class StudyTest : public ::testing::Test {
protected:
    void SetUp() override { std::remove(SettingsPath().c_str()); }
    void TearDown() override { std::remove(SettingsPath().c_str()); }
};

TEST_F(StudyTest, TheWindowOpensInTheMiddleOfTheScreen) {
    SWP swp{};
    LONG cxScreen = 0, cyScreen = 0;
    EXPECT_EQ(RunProgramWith({[&] {
                  WinQueryWindowPos(hwndFrame, &swp);
                  cxScreen = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
                  cyScreen = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
              }}),
              0);
    // Fatal, so the two centring checks do not run on a position that was never filled in.
    ASSERT_GT(swp.cx, 0);
    EXPECT_EQ(swp.x, (cxScreen - swp.cx) / 2);
    EXPECT_EQ(swp.y, (cyScreen - swp.cy) / 2);
}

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
                                  // Fetches the image at its own size, 16 x 16, as the reference
                                  // for the 48 x 48 square on the screen.
                                  QueryImagePels(0, image);
                                  rcl = aImages[0].rclImage;
                              }}),
              0);
    // A second run without any zoom command, so the value it sees has to come from the settings.
    EXPECT_EQ(RunProgramWith({[&] { lZoomAtNextStart = lZoom; }}), 0);
    // Two steps in, from 1 over 2 to 3, make 16 pels into 48.
    ASSERT_EQ(rcl.xRight - rcl.xLeft, 48);
    ASSERT_EQ(rcl.yTop - rcl.yBottom, 48);
    // Leaves room for the two bevel rings of 3 pels each, so the columns read to the left of the
    // image are within the grabbed bitmap.
    ASSERT_GE(rcl.xLeft, 6);
    // Each screen pel is traced back by dividing by 3, with both bitmaps counted from the bottom
    // row: (47, 47) belongs to pel (15, 15), index 15 * 16 + 15 = 255, the last one.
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
    // Holds a reference to zooms, so the copies of it placed among the steps all append to the
    // same list.
    auto note = [&] { zooms.push_back(lZoom); };
    Steps steps{note};
    // Nine steps in reach 32 from 1; the tenth shows that the zoom stops there.
    for (int i = 0; i < 10; i++) steps.insert(steps.end(), {[] { PostCommand(IDM_ZOOMIN); }, note});
    steps.insert(steps.end(), {[] { PostCommand(IDM_ZOOMOUT); }, note, [] { PostCommand(IDM_ACTUALSIZE); }, note,
                               [] { PostCommand(IDM_ZOOMOUT); }, note});
    // Out again from 2x reaches the first step.
    steps.insert(steps.end(), {[] { PostCommand(IDM_ZOOMIN); }, note, [] { PostCommand(IDM_ZOOMOUT); }, note});
    EXPECT_EQ(RunProgramWith(steps), 0);
    // 1 at the start, then ten steps in that end 24, 32, 32. One step out gives 24, actual size
    // gives 1, out again stays at 1, and in and out give 2 and 1.
    EXPECT_EQ(zooms, (std::vector<LONG>{1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 32, 24, 1, 1, 2, 1}));

    // One too large, one too small, one with a letter after its digits, one empty, one too long
    // for the number type and one negative: each has to be refused as a whole, not cut down to
    // something usable.
    for (const char* text :
         {"zoom=33\n", "zoom=0\n", "zoom=03x\n", "zoom=\n", "zoom=99999999999999999999\n", "zoom=-1\n"}) {
        // The temporary stream replaces the old file and is closed at the end of the statement, so
        // the text is on disk before the program starts. The zoom is not on the first line, so it
        // has to be found by its name.
        std::ofstream(SettingsPath()) << "backdrop=black\n" << text;
        LONG lZoomAtStart = 0;
        EXPECT_EQ(RunProgramWith({[&] { lZoomAtStart = lZoom; }}), 0);
        EXPECT_EQ(lZoomAtStart, 1) << text;
    }
    // Another setting's line stays when the zoom is written.
    EXPECT_EQ(RunProgramWith({[] { PostCommand(IDM_ZOOMIN); }}), 0);
    // The file still held the last damaged text, "zoom=-1", which counts as 1. One step in gives
    // 2, and the new line takes the place of the damaged one.
    EXPECT_EQ(SettingsText(), "backdrop=black\nzoom=2\n");
}

// At 8x a row of 13 images is far wider than the screen: scroll bars come, and End scrolls the
// last image into the client.
TEST_F(StudyTest, TheLastImageOfARowLargerThanTheClientIsReachedByKeys) {
    std::vector<fixture::Os2Image> images;
    // The widths add up to 424 pels, so at 8x the images alone take 3392, before any space between
    // them.
    for (uint32_t cx : {16, 20, 24, 32, 40, 48, 64, 16, 20, 24, 32, 40, 48}) images.push_back(ColourImage(cx, cx, cx));
    // Each flag starts as the opposite of what is expected, so a step that does not run makes the
    // test fail.
    bool fLastInsideBefore = true, fLastInsideAfter = false, fBarShown = false, fFirstInsideAtHome = false;
    LONG iSelected = -1;
    RECTL rclClient{};
    EXPECT_EQ(RunProgramWith({[&] {
                                  ShowImages(images);
                                  SetZoom(hwndClient, 8);
                                  RunUntilIdle();
                                  // Read after the images have been laid out at the new zoom and
                                  // again after scrolling, because scroll bars take room from the
                                  // client.
                                  rclClient = apptest::WindowRect(hwndClient);
                                  fLastInsideBefore = Inside(aImages[12].rclImage, rclClient);
                                  fBarShown = WinIsWindowVisible(WinWindowFromID(hwndFrame, FID_HORZSCROLL));
                                  PressKey(Qt::Key_End);
                              },
                              [&] {
                                  rclClient = apptest::WindowRect(hwndClient);
                                  // The image's rectangle is in client coordinates and moves as
                                  // the row scrolls, so comparing it with the client tells whether
                                  // the image is in view.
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
        // The second parameter carries the slider position in its low half and the scroll command
        // in its high half; the line commands leave the position at 0.
        return [cmd, pos] { WinPostMsg(hwndClient, WM_HSCROLL, MPFROMSHORT(FID_HORZSCROLL), MPFROM2SHORT(pos, cmd)); };
    };
    LONG xMax = 0, yMax = 0;
    EXPECT_EQ(RunProgramWith({[&] {
                                  ShowImages(std::vector<fixture::Os2Image>(8, ColourImage(64, 64)));
                                  SetZoom(hwndClient, 4);
                                  RunUntilIdle();
                                  // Asked for once the layout has settled, as the limit depends on
                                  // the width of the row and of the client.
                                  QueryScrollLimits(hwndClient, &xMax, &yMax);
                              },
                              note, scroll(SB_LINELEFT), note, scroll(SB_LINERIGHT), note, scroll(SB_SLIDERTRACK, 30),
                              note, scroll(SB_SLIDERPOSITION, 30000), note}),
              0);
    // Makes sure that the row can scroll at all, without which the positions below would prove
    // nothing.
    ASSERT_GT(xMax, 100);
    // A line to the left at the start stays at 0 and a line to the right moves 32. Tracking the
    // slider to 30 gives 120, which is 30 times the zoom of 4, and position 30000 is cut down to
    // the limit.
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
                 // One pel in from the lower-left corner of the third image, so the click falls
                 // just inside its rectangle.
                 Click(hwndClient, {r.xLeft + 1, r.yBottom + 1});
             },
             note, [] { PressKey(Qt::Key_Right); }, note, [] { PressKey(Qt::Key_Right); }, note,
             [] { PressKey(Qt::Key_Up); }, note, [] { PressKey(Qt::Key_Home); }, note, [] { PressKey(Qt::Key_Left); },
             note, [] { PressKey(Qt::Key_Down); }, note, [] { PressKey(Qt::Key_Return); },
             [&] {
                 HWND hwndDlg = WinWindowFromID(HWND_DESKTOP, IDD_CONSTRUCTION);
                 fConstructionOpen = hwndDlg != NULLHANDLE;
                 iConstructed = iSelImage;
                 // Closes the construction view so that the steps after this one, and the end of
                 // the run, do not find it open.
                 if (hwndDlg) WinPostMsg(hwndDlg, WM_COMMAND, MPFROMSHORT(DID_OK), MPVOID);
             }}),
        0);
    // -1 without images, 0 once they are shown, and 2 after the click. Right gives 3 and then
    // stays there, Up goes back to 2, Home to 0, Left stays at 0 and Down gives 1, the image that
    // Enter then opens.
    EXPECT_EQ(selected, (std::vector<LONG>{-1, 0, 2, 3, 3, 2, 0, 0, 1}));
    EXPECT_TRUE(fConstructionOpen);
    EXPECT_EQ(iConstructed, 1);
}

// ---- Properties and hotspots ----

// A 16 x 16 colour pointer with its hotspot at (5, 9): the left half's AND bits are set, its top
// four rows invert and the rest of it is transparent; the right half is opaque.
fixture::Os2Image ColourPointer() {
    fixture::Os2Image image = ColourImage(16, 16);
    image.type = 0x5043;  // "CP"
    image.xHotspot = 5;
    image.yHotspot = 9;
    fixture::Bytes mask;
    // The mask holds two halves of 16 rows, each row padded to 4 bytes and stored from the bottom
    // up. In this first half, the XOR bits, rows 12 to 15 are therefore the top four.
    for (int row = 0; row < 16; row++) mask.insert(mask.end(), {uint8_t(row >= 12 ? 0xFF : 0), 0, 0, 0});
    // The AND half: set bits over the left 8 columns. Where the XOR bit is set as well, the pel
    // inverts, 4 * 8 = 32 of them; the other 12 * 8 = 96 are transparent.
    for (int row = 0; row < 16; row++) mask.insert(mask.end(), {0xFF, 0x00, 0, 0});
    image.maskBits = mask;
    image.colourBits = fixture::Bytes(fixture::RowBytes(16, 4) * 16, 0);
    return image;
}

// A Windows icon of a 16 x 16 monochrome entry and a 24 x 24 PNG entry.
fixture::Bytes IconWithPngEntry() {
    fixture::WinImage mono, png;
    mono.cx = mono.cy = 16;
    png.cx = png.cy = 24;
    // Every pel has 0xFF in its top byte, the alpha, so all 24 * 24 = 576 count as opaque.
    png.png = fixture::EncodePng(24, 24, std::vector<uint32_t>(24 * 24, 0xFFFF0000u));
    return fixture::WinFile(1, {mono, png});
}

TEST_F(StudyTest, PropertiesOpenFromTheKeyboardAndSayWhatTheFileSays) {
    std::map<ULONG, std::string> pointer, png;
    bool fGoneAfterEscape = false, fFocusBack = false;
    EXPECT_EQ(RunProgramWith({[] {
                                  // Loading from memory does not go through opening a file, so the
                                  // name that the dialog shows has to be set by hand.
                                  strcpy(szFileName, "arrow.ptr");
                                  apptest::LoadBytes(fixture::Os2Single(fixture::Os2::V2, ColourPointer()), FALSE);
                                  ShowNewImages(hwndClient);
                                  PressKey(Qt::Key_Return, Qt::AltModifier);
                              },
                              [&] { pointer = PropertiesShown(); },
                              [&] {
                                  strcpy(szFileName, "png.ico");
                                  apptest::LoadBytes(IconWithPngEntry(), TRUE);
                                  ShowNewImages(hwndClient);
                                  // Looked at before the next keys are pressed, when the first
                                  // dialog has been closed by the Escape that PropertiesShown
                                  // sends.
                                  fFocusBack = WinQueryFocus(HWND_DESKTOP) == hwndClient;
                                  // Moves the selection to the second image, the PNG entry, which
                                  // is the one the dialog then describes.
                                  PressKey(Qt::Key_End);
                                  PressKey(Qt::Key_Return, Qt::AltModifier);
                              },
                              [&] { png = PropertiesShown(); },
                              [&] { fGoneAfterEscape = WinWindowFromID(HWND_DESKTOP, IDD_PROPERTIES) == NULLHANDLE; }}),
              0);
    // The hotspot is shown from the top: row 9 from the bottom of 16 rows is 16 - 1 - 9 = 6. The
    // three pel counts add up to 256, the whole image.
    EXPECT_EQ(pointer, (std::map<ULONG, std::string>{
                           {IDC_PROPFILE, "arrow.ptr"},
                           {IDC_PROPFORMAT, "OS/2 2.x"},
                           {IDC_PROPINDEX, "0 (image 1 of 1 shown)"},
                           {IDC_PROPTYPE, "colour pointer"},
                           {IDC_PROPSIZE, "16 x 16"},
                           {IDC_PROPDEPTH, "4 (16 colours in its table)"},
                           {IDC_PROPHOTSPOT, "5, 6 (5, 9 in the file, from the bottom)"},
                           {IDC_PROPDISPLAY, "any"},
                           {IDC_PROPPELS, "96 transparent, 32 inverting, 128 opaque"},
                       }));
    EXPECT_EQ(png, (std::map<ULONG, std::string>{
                       {IDC_PROPFILE, "png.ico"},
                       {IDC_PROPFORMAT, "Windows 3.x"},
                       {IDC_PROPINDEX, "1 (image 2 of 2 shown)"},
                       {IDC_PROPTYPE, "icon entry, PNG"},
                       {IDC_PROPSIZE, "24 x 24"},
                       {IDC_PROPDEPTH, "32 (no colour table)"},
                       {IDC_PROPHOTSPOT, "none"},
                       {IDC_PROPDISPLAY, "any"},
                       {IDC_PROPPELS, "0 transparent, 0 inverting, 576 opaque"},
                   }));
    EXPECT_TRUE(fGoneAfterEscape);
    EXPECT_TRUE(fFocusBack) << "the client has the focus again after the dialog";
}

// With Hotspots on, the pels that change are a cross of inverted pels about the pointer's
// hotspot, cut off at the image's edge; an icon gets none. A Windows cursor counts its hotspot
// from the top row, an OS/2 pointer from the bottom: both mark the same pel. The setting is kept.
TEST_F(StudyTest, HotspotMarkInvertsACrossAboutThePointersHotspot) {
    auto os2 = [](uint16_t type, int16_t x, int16_t y) {
        fixture::Os2Image image = apptest::MonoImage(16, 16, 3);
        image.type = type;
        image.xHotspot = x;
        image.yHotspot = y;
        return fixture::Os2Single(fixture::Os2::V2, image);
    };
    auto windows = [](uint16_t type, uint16_t x, uint16_t y) {
        fixture::WinImage image;
        image.cx = image.cy = 16;
        // In a cursor's entry these two words are the hotspot, counted from the top; in an icon's
        // they are planes and bits per pel. The Windows icon case passes 7 and 7 as well, and must
        // still get no cross.
        image.word4 = x;
        image.word6 = y;
        return fixture::WinFile(type, {image});
    };
    const struct {
        const char* name;
        fixture::Bytes file;
        LONG x, y;  // the hotspot pel, from the bottom row
        LONG zoom;
        // An uncut cross has 4 * 4 + 1 = 17 pels. At (1, 14) and zoom 1 the arms are 1 left, 4
        // right, 1 up and 4 down, which gives 11. At zoom 2 they are 3, 4, 2 and 4, which gives
        // 14.
        size_t cChanged;
    } cases[] = {
        {"Pointer", os2(0x5450, 7, 8), 7, 8, 1, 17},                 // arms of 4 each side
        {"PointerNearTheCorner", os2(0x5450, 1, 14), 1, 14, 1, 11},  // cut at the left and the top
        {"PointerAtTwo", os2(0x5450, 7, 8), 7, 8, 2, 17},            // the centre of a 2 x 2 pel
        {"WindowsCursor", windows(2, 7, 7), 7, 8, 1, 17},
        {"WindowsCursorAtTwo", windows(2, 1, 1), 1, 14, 2, 14},
        {"Icon", os2(0x4349, 7, 8), 7, 8, 1, 0},
        {"WindowsIcon", windows(1, 7, 7), 7, 8, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::win::testing::Pels before, after;
        RECTL rcl{};
        bool fChecked = false;
        EXPECT_EQ(RunProgramWith({[&] {
                                      apptest::LoadBytes(c.file, FALSE);
                                      SetZoom(hwndClient, c.zoom);
                                      ShowNewImages(hwndClient);
                                      RunUntilIdle();
                                      // Grabbed before the key is pressed, so the two pictures
                                      // differ by the mark alone.
                                      before = GrabBackingImage(hwndClient);
                                      PressKey(Qt::Key_H, Qt::ControlModifier);
                                  },
                                  [&] {
                                      RunUntilIdle();
                                      after = GrabBackingImage(hwndClient);
                                      rcl = aImages[0].rclImage;
                                      fChecked =
                                          WinIsMenuItemChecked(WinWindowFromID(hwndFrame, FID_MENU), IDM_HOTSPOTS);
                                      // Switches the mark off again, since the setting is kept and
                                      // the next case needs a first picture without it.
                                      PostCommand(IDM_HOTSPOTS);
                                  }}),
                  0);
        // Fatal, because the loops below read both pictures at the same coordinates.
        ASSERT_EQ(before.pels.size(), after.pels.size());
        EXPECT_TRUE(fChecked);
        // The centre in screen pels: at zoom 2, pel 7 begins at 14 and its centre is taken as 14 +
        // 1 = 15.
        const LONG xc = rcl.xLeft + c.x * c.zoom + c.zoom / 2, yc = rcl.yBottom + c.y * c.zoom + c.zoom / 2;
        size_t cChanged = 0;
        for (LONG y = 0; y < before.cy; y++)
            for (LONG x = 0; x < before.cx; x++) {
                if (before.At(x, y) == after.At(x, y)) continue;
                cChanged++;
                // A changed pel has to lie on one of the arms, at most 4 from the centre at either
                // zoom, so the arms do not grow with the zoom.
                EXPECT_TRUE((x == xc && std::abs(y - yc) <= 4) || (y == yc && std::abs(x - xc) <= 4)) << x << "," << y;
                EXPECT_TRUE(x >= rcl.xLeft && x < rcl.xRight && y >= rcl.yBottom && y < rcl.yTop) << x << "," << y;
                // Inverting flips all 24 colour bits, so the mark shows on black as well as on
                // white.
                EXPECT_EQ(after.At(x, y), before.At(x, y) ^ 0xFFFFFFu) << x << "," << y;
            }
        EXPECT_EQ(cChanged, c.cChanged);
    }
    // The last case switched the mark off, and that is the one line left in the file.
    EXPECT_EQ(SettingsText(), "hotspots=off\n");
}

}  // namespace
