// Fit in Window and Ctrl+wheel zoom, the status line and the pel under the pointer, scrolling and
// panning from the keyboard and the mouse, the menu items greyed while they cannot act, and Help.
#include <cstdlib>
#include <string>

#include "app/program_run.h"

namespace {

using apptest::ColourImage;
using apptest::RunProgramWith;
using platform::win::testing::Drag;
using platform::win::testing::GrabBackingImage;
using platform::win::testing::MoveMouse;
using platform::win::testing::PressKey;
using platform::win::testing::RunUntilIdle;
using platform::win::testing::TurnWheel;

// Tests here change what the program keeps in its settings file, such as whether the status line
// is shown. Removing the file on both sides of a test lets each one start from the defaults,
// whatever order they run in. SettingsPath needs XDG_CONFIG_HOME to be set, since a std::string
// cannot be built from a null pointer.
class FitStatusTest : public ::testing::Test {
protected:
    void SetUp() override { std::remove(SettingsPath().c_str()); }
    void TearDown() override { std::remove(SettingsPath().c_str()); }
    static std::string SettingsPath() { return std::string(std::getenv("XDG_CONFIG_HOME")) + "/tarvelo/settings"; }
};

// The command is posted, so it takes effect only when the program's loop handles its messages.
// Callers therefore read the result in a later step, not on the line after the call.
void PostCommand(USHORT idm) { WinPostMsg(hwndFrame, WM_COMMAND, MPFROMSHORT(idm), MPFROM2SHORT(CMDSRC_MENU, 0)); }

// Running until idle at the end lets pending messages and painting finish, so a caller can read
// the layout, the status text or the pels straight away.
void Show(const fixture::Bytes& bytes, BOOL fIcon = TRUE) {
    apptest::LoadBytes(bytes, fIcon);
    ShowNewImages(hwndClient);
    RunUntilIdle();
}

std::string StatusText() {
    char sz[300] = "";
    WinQueryWindowText(WinWindowFromID(hwndClient, IDC_STATUSLINE), sizeof sz, sz);
    return sz;
}

// The client point at the middle of pel (x, y) of image i, counted from its top-left pel.
POINTL PelCentre(LONG i, LONG x, LONG y) {
    // Rectangles count y upwards while the pel's y counts down from the top, hence the subtraction
    // from yTop. At 4x, pel (3, 30) of a 32-pel-high image gives xLeft + 14 and yTop - 123, which
    // is yBottom + 5 and so lies in the second row from the bottom. The point depends on lZoom at
    // the time of the call and must be worked out again after a zoom.
    const RECTL& r = aImages[i].rclImage;
    return {r.xLeft + x * lZoom + lZoom / 2, r.yTop - 1 - y * lZoom - lZoom / 2};
}

// Every pel of image 0 that lies in the room for images is an lZoom x lZoom square of its colour.
std::string SquaresDiffer() {
    // Returns an empty string when everything matches, "size" when the rectangle is not the image
    // size times the zoom, and otherwise the client point of the first pel that differs, as "x,y".
    platform::win::testing::Pels pels = GrabBackingImage(hwndClient);
    DecodedImage image;
    RECTL rclArea;
    QueryImagePels(0, image);
    QueryImageArea(hwndClient, &rclArea);
    const RECTL& r = aImages[0].rclImage;
    if (r.xRight - r.xLeft != image.cx * lZoom || r.yTop - r.yBottom != image.cy * lZoom) return "size";
    // A zoomed image can reach past the room for images, so the loops are clipped to the part in
    // view. Integer division maps a client point back to its source pel: at 12x, an offset of 25
    // from xLeft belongs to column 2. Rows count from the bottom in both the grabbed pels and
    // image.pels, so neither needs turning over.
    for (LONG y = std::max(r.yBottom, rclArea.yBottom); y < std::min(r.yTop, rclArea.yTop); y++)
        for (LONG x = std::max(r.xLeft, rclArea.xLeft); x < std::min(r.xRight, rclArea.xRight); x++)
            if (pels.At(x, y) != image.pels[(y - r.yBottom) / lZoom * image.cx + (x - r.xLeft) / lZoom])
                return std::to_string(x) + "," + std::to_string(y);
    return "";
}

// The zoom at which a cx x cy image with its bevel and gap (12 pels a side at 1x) fills the room.
LONG ExpectedFit(LONG cx, LONG cy) {
    RECTL rcl;
    QueryImageArea(hwndClient, &rcl);
    // The 24 is the 12 pels on both sides, and it grows with the zoom like the image itself.
    // Division rounds down to a whole zoom and the smaller direction wins: a room of 480 x 300 for
    // a 20 x 16 image gives 480 / 44 = 10 and 300 / 40 = 7, so 7. The result never exceeds 32.
    return std::min<LONG>({32, (rcl.xRight - rcl.xLeft) / (cx + 24), (rcl.yTop - rcl.yBottom) / (cy + 24)});
}

TEST_F(FitStatusTest, FitInWindowTakesTheLargestWholeZoomAndShowsExactSquares) {
    LONG lByKey = 0, lByCtrl9 = 0, lExpected = 0;
    // A starting value that no comparison returns, so the check against an empty string fails if
    // the step never ran.
    std::string squares = "not run";
    SWP swpBefore{}, swpAfter{};
    EXPECT_EQ(RunProgramWith({[] {
                                  WinSetWindowPos(hwndFrame, NULLHANDLE, 0, 0, 500, 400, SWP_SIZE);
                                  Show(fixture::Os2Single(fixture::Os2::V2, ColourImage(20, 16, 3)));
                                  PressKey(Qt::Key_F);
                              },
                              [&] {
                                  RunUntilIdle();
                                  WinQueryWindowPos(hwndFrame, &swpBefore);
                                  lByKey = lZoom;
                                  lExpected = ExpectedFit(20, 16);
                                  squares = SquaresDiffer();
                                  // The zoom is put back to actual size between the two keys.
                                  // Without that, Ctrl+9 could do nothing and the zoom left by F
                                  // would still pass the check.
                                  PostCommand(IDM_ACTUALSIZE);
                                  PressKey(Qt::Key_9, Qt::ControlModifier);
                              },
                              [&] {
                                  lByCtrl9 = lZoom;
                                  WinQueryWindowPos(hwndFrame, &swpAfter);
                              }}),
              0);
    // Guards the test itself: the fit has to be clearly above the small zooms, or the equalities
    // below would prove little.
    EXPECT_GT(lExpected, 4);
    EXPECT_EQ(lByKey, lExpected);
    EXPECT_EQ(lByCtrl9, lExpected);
    EXPECT_EQ(squares, "");
    // Fitting adapts the zoom to the window and not the other way round, so the frame must keep
    // its size through both keys and the return to actual size.
    EXPECT_EQ(swpAfter.cx, swpBefore.cx);
    EXPECT_EQ(swpAfter.cy, swpBefore.cy);
}

// With several images the fitted one still fits whole beside the scroll bars the row then needs.
TEST_F(FitStatusTest, FitInWindowLeavesRoomForTheScrollBars) {
    bool fInside = false;
    LONG lFit = 0;
    EXPECT_EQ(RunProgramWith({[&] {
                  WinSetWindowPos(hwndFrame, NULLHANDLE, 0, 0, 500, 400, SWP_SIZE);
                  Show(fixture::Os2Array(fixture::Os2::V2, {ColourImage(16, 16), ColourImage(32, 32, 2)}));
                  SelectImage(hwndClient, 1);
                  FitZoomToWindow(hwndClient);
                  RunUntilIdle();
                  lFit = lZoom;
                  RECTL rclArea, r = aImages[1].rclImage;
                  QueryImageArea(hwndClient, &rclArea);
                  // All four edges are compared with the room for images, and an edge that just
                  // touches the room's edge counts as inside. Image 1 is the larger and the
                  // selected one, so it is the one the fit has to serve.
                  fInside = r.xLeft >= rclArea.xLeft && r.xRight <= rclArea.xRight && r.yBottom >= rclArea.yBottom &&
                            r.yTop <= rclArea.yTop;
              }}),
              0);
    EXPECT_GT(lFit, 2);
    EXPECT_TRUE(fInside);
}

// Ctrl and the wheel zoom a step a notch and keep the pel under the pointer there; the wheel alone
// scrolls.
TEST_F(FitStatusTest, CtrlWheelZoomsAroundThePointer) {
    std::string before, after, squares = "not run";
    LONG lAfter = 0, lPlain = 0, yScrollBefore = 0, yScrollAfter = 0;
    EXPECT_EQ(RunProgramWith({[&] {
                                  WinSetWindowPos(hwndFrame, NULLHANDLE, 0, 0, 400, 300, SWP_SIZE);
                                  Show(fixture::Os2Single(fixture::Os2::V2, ColourImage(48, 48, 5)));
                                  SetZoom(hwndClient, 8);
                                  // The size is given a second time so the client is the wanted
                                  // one whatever SetZoom did to the frame. At 8x the image is 384
                                  // pels square, taller than this window, so there is something to
                                  // scroll.
                                  WinSetWindowPos(hwndFrame, NULLHANDLE, 0, 0, 400, 300, SWP_SIZE);
                                  RunUntilIdle();
                                  // Starting away from the scroll origin leaves room to move both
                                  // ways when the zoom changes, so the pel can be held in place.
                                  ScrollImagesTo(hwndClient, 64, 64);
                                  RunUntilIdle();
                                  MoveMouse(hwndClient, PelCentre(0, 20, 19));
                                  RunUntilIdle();
                                  before = StatusText();
                                  // Still at 8x, PelCentre gives the same client point as the
                                  // mouse move above. The pointer does not move afterwards, so the
                                  // later status text shows which pel the zoom has put under it.
                                  TurnWheel(hwndClient, PelCentre(0, 20, 19), 1, Qt::ControlModifier);
                              },
                              [&] {
                                  RunUntilIdle();
                                  lAfter = lZoom;
                                  after = StatusText();
                                  squares = SquaresDiffer();
                                  LONG x;
                                  QueryScrollPos(&x, &yScrollBefore);
                                  // The same wheel without Ctrl, turned the other way. The zoom
                                  // has to stay at 12 while the vertical scroll position grows.
                                  TurnWheel(hwndClient, apptest::Centre(hwndClient), -1);
                              },
                              [&] {
                                  RunUntilIdle();
                                  lPlain = lZoom;
                                  LONG x;
                                  QueryScrollPos(&x, &yScrollAfter);
                              }}),
              0);
    EXPECT_NE(before.find("x 20, y 19:"), std::string::npos) << before;
    // One notch goes from 8x to 12x, so a step is not always one whole zoom.
    EXPECT_EQ(lAfter, 12);
    EXPECT_NE(after.find("x 20, y 19:"), std::string::npos) << after;
    EXPECT_NE(after.find("zoom 12x"), std::string::npos) << after;
    EXPECT_EQ(squares, "");
    EXPECT_EQ(lPlain, 12);
    EXPECT_GT(yScrollAfter, yScrollBefore);
}

// A Windows icon whose one entry is a 4 x 1 PNG: half transparent, opaque, transparent, opaque.
fixture::Bytes AlphaIcon() {
    fixture::WinImage png;
    png.cx = 4;
    png.cy = 1;
    // Each value is alpha, red, green, blue from the top byte down. 0x803A7BC1 has alpha 0x80, or
    // 128, over #3A7BC1. The third pel carries white with alpha 0, and the status line must call
    // it transparent without naming that hidden colour.
    png.png = fixture::EncodePng(4, 1, {0x803A7BC1u, 0xFF112233u, 0x00FFFFFFu, 0xFF000000u});
    return fixture::WinFile(1, {png});
}

// A 32 x 32 monochrome image: the left half transparent (AND 1, XOR 0), the right half inverting.
fixture::Bytes SeeThroughIcon() {
    fixture::Os2Image image = apptest::MonoImage(32, 32);
    fixture::Bytes mask;
    // Four bytes make one row of 32 bits. The first 32 rows are the XOR half and the next 32, all
    // ones, the AND half. Column 3 thus has XOR 0 with AND 1 and is transparent, and column 20 has
    // 1 with 1 and inverts. All rows of a half are alike, so row order does not matter.
    for (int row = 0; row < 32; row++) mask.insert(mask.end(), {0x00, 0x00, 0xFF, 0xFF});
    for (int row = 0; row < 32; row++) mask.insert(mask.end(), {0xFF, 0xFF, 0xFF, 0xFF});
    image.maskBits = mask;
    return fixture::Os2Single(fixture::Os2::V2, image);
}

TEST_F(FitStatusTest, TheStatusLineNamesTheImageAndThePelUnderThePointer) {
    const struct {
        fixture::Bytes (*file)();
        LONG x, y;
        const char* text;
    } cases[] = {
        {AlphaIcon, 0, 0, "1 of 1: 4 x 1, 32-bit colour   |   x 0, y 0: #3A7BC1, alpha 128   |   zoom 4x"},
        {AlphaIcon, 1, 0, "1 of 1: 4 x 1, 32-bit colour   |   x 1, y 0: #112233   |   zoom 4x"},
        {AlphaIcon, 2, 0, "1 of 1: 4 x 1, 32-bit colour   |   x 2, y 0: transparent   |   zoom 4x"},
        {SeeThroughIcon, 3, 30, "1 of 1: 32 x 32, 2 colours   |   x 3, y 30: transparent   |   zoom 4x"},
        {SeeThroughIcon, 20, 5, "1 of 1: 32 x 32, 2 colours   |   x 20, y 5: inverts   |   zoom 4x"},
    };
    std::vector<std::string> texts;
    std::string away, empty;
    // The text with no file open is read before the zoom changes, which is why it says 1x. The 4x
    // set here then has to last through every file shown later, as the expected texts all name it.
    apptest::Steps steps = {[&] {
        empty = StatusText();
        SetZoom(hwndClient, 4);
    }};
    for (const auto& c : cases) {
        // Showing and pointing form one step and reading the text another, so the mouse move is
        // handled before the text is taken. Capturing c by reference is sound because it refers to
        // an element of cases, which outlives the run.
        steps.push_back([&c] {
            Show(c.file());
            MoveMouse(hwndClient, PelCentre(0, c.x, c.y));
        });
        steps.push_back([&] {
            RunUntilIdle();
            texts.push_back(StatusText());
        });
    }
    // This point is by the lower-left corner of the client, off the image, so the part about the
    // pel has to disappear from the line.
    steps.push_back([] { MoveMouse(hwndClient, {2, 2}); });
    steps.push_back([&] { away = StatusText(); });
    EXPECT_EQ(RunProgramWith(steps), 0);
    ASSERT_EQ(texts.size(), std::size(cases));
    for (size_t i = 0; i < texts.size(); i++) EXPECT_EQ(texts[i], cases[i].text) << i;
    EXPECT_EQ(away, "1 of 1: 32 x 32, 2 colours   |   zoom 4x");
    EXPECT_EQ(empty, "No file open   |   zoom 1x");
}

TEST_F(FitStatusTest, AFileOfMoreImagesThanShownSaysSoAndTheLineCanBeHidden) {
    std::string text;
    // Each flag starts at the opposite of what is expected, so a step that did not run makes its
    // check fail.
    bool fShownBefore = false, fShownAfter = true, fShownAtNextStart = true;
    LONG cyAreaBefore = 0, cyAreaAfter = 0;
    auto areaHeight = [] {
        RECTL rcl;
        QueryImageArea(hwndClient, &rcl);
        return rcl.yTop - rcl.yBottom;
    };
    auto shown = [] { return WinIsWindowVisible(WinWindowFromID(hwndClient, IDC_STATUSLINE)) != FALSE; };
    EXPECT_EQ(RunProgramWith({[&] {
                                  std::vector<fixture::Os2Image> images;
                                  for (uint32_t i = 0; i < 40; i++) images.push_back(ColourImage(16, 16, i));
                                  Show(fixture::Os2Array(fixture::Os2::V2, images));
                                  text = StatusText();
                                  fShownBefore = shown();
                                  cyAreaBefore = areaHeight();
                                  // The line is hidden by a posted command, so its visibility and
                                  // the height of the room are read in the next step. Hiding it
                                  // must give its height back to the images.
                                  PostCommand(IDM_STATUSLINE);
                              },
                              [&] {
                                  fShownAfter = shown();
                                  cyAreaAfter = areaHeight();
                              }}),
              0);
    // A second run inside the same test, before TearDown removes the settings, shows that the
    // hidden line stays hidden at the next start.
    EXPECT_EQ(RunProgramWith({[&] { fShownAtNextStart = shown(); }}), 0);
    EXPECT_NE(text.find("1 of 32: 16 x 16, 16 colours"), std::string::npos) << text;
    EXPECT_NE(text.find("32 of 40 images shown"), std::string::npos) << text;
    EXPECT_TRUE(fShownBefore);
    EXPECT_FALSE(fShownAfter);
    EXPECT_GT(cyAreaAfter, cyAreaBefore);
    EXPECT_FALSE(fShownAtNextStart);
}

// Ctrl with the arrows, Home and End scrolls without moving the selection; a drag with button 1
// pans by whole image pels.
TEST_F(FitStatusTest, CtrlKeysScrollAndButtonOneDragPans) {
    std::vector<LONG> xs;
    LONG xMax = 0, yMax = 0, iSelected = -1;
    auto note = [&] {
        LONG x, y;
        QueryScrollPos(&x, &y);
        xs.push_back(x);
    };
    EXPECT_EQ(RunProgramWith({[&] {
                                  Show(fixture::Os2Array(fixture::Os2::V2,
                                                         std::vector<fixture::Os2Image>(8, ColourImage(64, 64))));
                                  SetZoom(hwndClient, 4);
                                  RunUntilIdle();
                                  QueryScrollLimits(hwndClient, &xMax, &yMax);
                              },
                              note, [] { PressKey(Qt::Key_Right, Qt::ControlModifier); }, note,
                              [] { PressKey(Qt::Key_End, Qt::ControlModifier); }, note,
                              [&] {
                                  // Read after Ctrl+Right and Ctrl+End but before Ctrl+Home. Had
                                  // either key moved the selection instead of scrolling, it would
                                  // no longer be 0 here.
                                  iSelected = iSelImage;
                                  PressKey(Qt::Key_Home, Qt::ControlModifier);
                              },
                              note,
                              [] {
                                  POINTL ptl = apptest::Centre(hwndClient);
                                  // Dragging 50 pels to the left at 4x covers 12 whole image pels
                                  // and a remainder, so the scroll position moves by 12 * 4 = 48
                                  // and not by 50. Ctrl+Home has just put it back to 0, which
                                  // makes 48 the expected position too.
                                  Drag(hwndClient, ptl, {ptl.x - 50, ptl.y});
                              },
                              note}),
              0);
    // The row must be wide enough that neither the 32 of Ctrl+Right nor the 48 of the drag is cut
    // off at the limit.
    ASSERT_GT(xMax, 100);
    EXPECT_EQ(xs, (std::vector<LONG>{0, 32, xMax, 0, 48}));
    EXPECT_EQ(iSelected, 0);
}

TEST_F(FitStatusTest, ItemsThatCannotActAreGreyedUntilAFileIsOpen) {
    // The order matters: the expected values below are matched to these items by position, with
    // the two file-stepping items first.
    const USHORT aidm[] = {IDM_NEXTFILE, IDM_PREVFILE,   IDM_EXPORT, IDM_COPY,     IDM_ZOOMIN,
                           IDM_ZOOMOUT,  IDM_ACTUALSIZE, IDM_FIT,    IDM_HOTSPOTS, IDM_PROPERTIES};
    std::vector<bool> atStart, withFile;
    bool fZoomInAtEnd = true, fOpen = false, fKeys = false;
    auto menu = [] { return WinWindowFromID(hwndFrame, FID_MENU); };
    EXPECT_EQ(RunProgramWith({[&] {
                  for (USHORT idm : aidm) atStart.push_back(WinIsMenuItemEnabled(menu(), idm));
                  fOpen = WinIsMenuItemEnabled(menu(), IDM_OPEN);
                  fKeys = WinIsMenuItemEnabled(menu(), IDM_KEYS);
                  Show(fixture::Os2Single(fixture::Os2::V2, ColourImage(16, 16)));
                  // At 2x, zooming in, zooming out and actual size can all change something, so
                  // all three must be enabled. The later 32x is the largest zoom, where zooming in
                  // has to turn grey.
                  SetZoom(hwndClient, 2);
                  for (USHORT idm : aidm) withFile.push_back(WinIsMenuItemEnabled(menu(), idm));
                  SetZoom(hwndClient, 32);
                  fZoomInAtEnd = WinIsMenuItemEnabled(menu(), IDM_ZOOMIN);
              }}),
              0);
    EXPECT_EQ(atStart, std::vector<bool>(std::size(aidm), false));
    // Next and Previous need a file shown from a folder or a list.
    EXPECT_EQ(withFile, (std::vector<bool>{false, false, true, true, true, true, true, true, true, true}));
    EXPECT_FALSE(fZoomInAtEnd);
    EXPECT_TRUE(fOpen);
    EXPECT_TRUE(fKeys);
}

// F1 opens the keys, Help > About the version and the settings file; each closes with its key.
TEST_F(FitStatusTest, KeysAndAboutOpenAndClose) {
    std::string keys, actions, about;
    bool fKeysGone = false, fAboutGone = false;
    // Looks the dialog up by its id at each call. The buffer is larger than elsewhere in these
    // tests because the list of keys is long and a short buffer would cut it off.
    auto text = [](ULONG idDlg, ULONG id) {
        char sz[2000] = "";
        WinQueryDlgItemText(WinWindowFromID(HWND_DESKTOP, idDlg), id, sizeof sz, sz);
        return std::string(sz);
    };
    // Every key or command is given at the end of a step and its effect read in the next, so the
    // dialog has opened or closed by the time it is looked for.
    EXPECT_EQ(RunProgramWith({[] { PressKey(Qt::Key_F1); },
                              [&] {
                                  keys = text(IDD_KEYS, IDC_KEYSTEXT);
                                  actions = text(IDD_KEYS, IDC_KEYSACTIONS);
                                  PressKey(Qt::Key_Escape);
                              },
                              [&] {
                                  fKeysGone = !WinWindowFromID(HWND_DESKTOP, IDD_KEYS);
                                  PostCommand(IDM_ABOUT);
                              },
                              [&] {
                                  about = text(IDD_ABOUT, IDC_ABOUTTEXT);
                                  PressKey(Qt::Key_Return);
                              },
                              [&] { fAboutGone = !WinWindowFromID(HWND_DESKTOP, IDD_ABOUT); }}),
              0);
    // The line feed in the searched text pins the end of the entry, so a longer entry that merely
    // begins the same way does not match.
    EXPECT_NE(keys.find("Ctrl+9, F\n"), std::string::npos) << keys;
    EXPECT_NE(keys.find("Ctrl+Shift+S\n"), std::string::npos) << keys;
    EXPECT_NE(keys.find("Ctrl+wheel\n"), std::string::npos) << keys;
    EXPECT_NE(actions.find("Zoom around the pointer\n"), std::string::npos) << actions;
    EXPECT_TRUE(fKeysGone);
    EXPECT_NE(about.find(std::string("Tarvelo ") + TARVELO_VERSION), std::string::npos) << about;
    EXPECT_NE(about.find(SettingsPath()), std::string::npos) << about;
    EXPECT_TRUE(fAboutGone);
}

}  // namespace
