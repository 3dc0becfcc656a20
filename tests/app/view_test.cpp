// File > Exit from the menu and its two keys, the View menu's check mark and its setting kept
// across starts, and the frame grown to hold a file's images.
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "app/program_run.h"
#include "dos/drive_table.h"
#include "dos/temp_dir.h"
#include "opendlg/opendlg.h"

namespace {

using apptest::ColourImage;
using apptest::RunProgramWith;
using apptest::Steps;
using platform::win::testing::PressKey;
using platform::win::testing::RunWhenIdle;

std::string SettingsPath() { return std::string(std::getenv("XDG_CONFIG_HOME")) + "/tarvelo/settings"; }

void PostCommand(USHORT idm) { WinPostMsg(hwndFrame, WM_COMMAND, MPFROMSHORT(idm), MPFROM2SHORT(CMDSRC_MENU, 0)); }

HWND Menu() { return WinWindowFromID(hwndFrame, FID_MENU); }

// The one View item that is checked, or 0 when not exactly one is.
ULONG CheckedBackdrop() {
    ULONG idmChecked = 0;
    for (USHORT idm = IDM_WHITE; idm <= IDM_CHECKERBOARD; idm++) {
        if (!WinIsMenuItemChecked(Menu(), idm)) continue;
        if (idmChecked) return 0;
        idmChecked = idm;
    }
    return idmChecked;
}

// The View item checked once the program has started.
ULONG CheckedAtStart() {
    ULONG idm = 0;
    Steps steps;
    steps.push_back([&] { idm = CheckedBackdrop(); });
    EXPECT_EQ(RunProgramWith(steps), 0);
    return idm;
}

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override { std::remove(SettingsPath().c_str()); }
    void TearDown() override { std::remove(SettingsPath().c_str()); }
};

// Each way to exit ends the program's loop as Close does: the window goes, the exit code is 0.
TEST(Exit, FromTheMenuF3AndCtrlQ) {
    const std::vector<std::function<void()>> ways = {
        [] { PostCommand(IDM_EXIT); },
        [] { PressKey(Qt::Key_F3); },
        [] { PressKey(Qt::Key_Q, Qt::ControlModifier); },
    };
    for (size_t i = 0; i < ways.size(); i++) {
        RunWhenIdle(Steps(1, ways[i]));
        EXPECT_EQ(RunProgram(0, NULL), 0) << i;
        EXPECT_EQ(platform::win::testing::PendingSteps(), 0u) << i;
        EXPECT_EQ(platform::win::testing::LiveWindows(), 0u) << i;
    }
}

TEST_F(ViewTest, CheckMarkMovesAndTheChoiceIsKeptForTheNextStart) {
    std::vector<ULONG> checked;
    auto note = [&] { checked.push_back(CheckedBackdrop()); };
    EXPECT_EQ(RunProgramWith({note, [] { PostCommand(IDM_GREY); }, note, [] { PostCommand(IDM_CHECKERBOARD); }, note,
                              [] { PostCommand(IDM_BLACK); }, note}),
              0);
    EXPECT_EQ(RunProgramWith({note}), 0);
    EXPECT_EQ(checked, (std::vector<ULONG>{IDM_WHITE, IDM_GREY, IDM_CHECKERBOARD, IDM_BLACK, IDM_BLACK}));
    std::ifstream in(SettingsPath());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "backdrop=black\n");
}

TEST_F(ViewTest, SettingsThatCannotBeReadGiveWhite) {
    const std::vector<std::string> damaged = {"",
                                              "backdrop=purple\n",
                                              "backdrop=blackish\n",
                                              "black\n",
                                              std::string("backdrop=\0black", 15),
                                              std::string(4096, 'x')};
    std::filesystem::create_directories(std::filesystem::path(SettingsPath()).parent_path());
    for (const std::string& text : damaged) {
        std::ofstream(SettingsPath(), std::ios::binary) << text;
        EXPECT_EQ(CheckedAtStart(), static_cast<ULONG>(IDM_WHITE)) << text.substr(0, 40);
    }
    // A directory where the file should be, and a settings directory that is a file.
    std::remove(SettingsPath().c_str());
    std::filesystem::create_directory(SettingsPath());
    ULONG idm = 0;
    EXPECT_EQ(RunProgramWith({[&] { idm = CheckedBackdrop(); }, [] { PostCommand(IDM_GREY); }}), 0);
    EXPECT_EQ(idm, static_cast<ULONG>(IDM_WHITE));
    std::filesystem::remove(SettingsPath());
}

// A settings file kept elsewhere (a dotfiles repository) through a symbolic link stays a link:
// the settings are written beside the file it leads to, and renamed over that file.
TEST_F(ViewTest, ASettingsFileThatIsALinkIsWrittenThroughIt) {
    namespace fs = std::filesystem;
    const fs::path settings = SettingsPath(), config = settings.parent_path();
    const fs::path dotfiles = config.parent_path() / "dotfiles";
    fs::create_directories(config);
    fs::create_directories(dotfiles);
    const struct {
        fs::path link;  // what the link says
        bool fTargetExists;
    } cases[] = {
        {"../dotfiles/tarvelo-settings", true},
        {dotfiles / "not-yet-there", false},
    };
    for (const auto& c : cases) {
        const fs::path target = c.link.is_absolute() ? c.link : config / c.link;
        fs::remove(settings);
        if (c.fTargetExists) std::ofstream(target) << "backdrop=grey\n";
        fs::create_symlink(c.link, settings);
        EXPECT_EQ(RunProgramWith({[] { PostCommand(IDM_BLACK); }}), 0);
        EXPECT_TRUE(fs::is_symlink(settings)) << c.link;
        EXPECT_EQ(fs::read_symlink(settings), c.link);
        std::ifstream in(target);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "backdrop=black\n") << c.link;
        // Nothing left beside either of them.
        EXPECT_EQ(std::distance(fs::directory_iterator(config), {}), 1) << c.link;
        EXPECT_EQ(std::distance(fs::directory_iterator(dotfiles), {}), c.fTargetExists ? 1 : 2) << c.link;
    }
    fs::remove(settings);
    fs::remove_all(dotfiles);
}

// Through a link to a pipe or a device, nothing is written and the viewer goes on; the first
// write of a run says so on stderr, none after it.
TEST_F(ViewTest, ASettingsLinkToAnythingButAFileIsNotWritten) {
    namespace fs = std::filesystem;
    const fs::path settings = SettingsPath(), config = settings.parent_path();
    fs::create_directories(config);
    const fs::path fifo = config / "fifo", device = config / "zero";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::vector<fs::path> targets = {fifo};
    // A device node like /dev/zero's; making one takes root, as CI runs.
    if (mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 5)) == 0) targets.push_back(device);
    const std::string message =
        "tarvelo: the settings are not saved: " + settings.string() + " is not a regular file\n";
    for (const fs::path& target : targets) {
        fs::remove(settings);
        fs::create_symlink(target, settings);
        testing::internal::CaptureStderr();
        EXPECT_EQ(RunProgramWith({[] { PostCommand(IDM_BLACK); }, [] { PostCommand(IDM_GREY); }}), 0);
        const std::string said = testing::internal::GetCapturedStderr();
        const size_t at = said.find(message);
        EXPECT_NE(at, std::string::npos) << target << ": " << said;
        EXPECT_EQ(said.find(message, at + 1), std::string::npos) << target << ": " << said;
        EXPECT_TRUE(fs::is_symlink(settings)) << target;
        EXPECT_EQ(fs::status(target).type(), target == fifo ? fs::file_type::fifo : fs::file_type::character) << target;
        EXPECT_EQ(std::distance(fs::directory_iterator(config), {}), static_cast<long>(targets.size()) + 1) << target;
    }
    for (const fs::path& target : targets) fs::remove(target);
    if (targets.size() < 2) GTEST_SKIP() << "no device node without root; the pipe was tried";
}

// The file keeps its mode, a private one too, whatever the umask would give a new file.
TEST_F(ViewTest, TheSettingsFileKeepsItsMode) {
    namespace fs = std::filesystem;
    fs::create_directories(fs::path(SettingsPath()).parent_path());
    const struct {
        mode_t mode;
        mode_t umask;
    } cases[] = {{0600, 022}, {0640, 077}};
    for (const auto& c : cases) {
        std::ofstream(SettingsPath()) << "backdrop=grey\n";
        ASSERT_EQ(chmod(SettingsPath().c_str(), c.mode), 0);
        const mode_t umaskBefore = umask(c.umask);
        EXPECT_EQ(RunProgramWith({[] { PostCommand(IDM_BLACK); }}), 0);
        umask(umaskBefore);
        struct stat st;
        ASSERT_EQ(stat(SettingsPath().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.mode) << std::oct << c.mode;
        std::ifstream in(SettingsPath());
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "backdrop=black\n");
    }
}

// ---- The frame fitted to the file ----

class FitTest : public ::testing::Test {
protected:
    void SetUp() override { platform::dos::SetDriveTable({{'C', dir_.path()}}, 'C'); }
    void TearDown() override { platform::dos::ResetDriveTable(); }
    void Write(const std::string& name, const std::vector<fixture::Os2Image>& images) {
        dir_.WriteFile(name, fixture::AsString(fixture::Os2Array(fixture::Os2::V2, images)));
    }

    TempDir dir_;
};

SWP FramePos() {
    SWP swp{};
    WinQueryWindowPos(hwndFrame, &swp);
    return swp;
}

// Every image and its whole bevel lie inside the client.
bool AllImagesInside() {
    RECTL rcl = apptest::WindowRect(hwndClient);
    for (LONG i = 0; i < cImages; i++) {
        const POINTL* aptl = aImages[i].aptlBevel;
        if (aptl[0].x < rcl.xLeft || aptl[0].y >= rcl.yTop || aptl[2].x >= rcl.xRight || aptl[2].y < rcl.yBottom)
            return false;
    }
    return true;
}

TEST_F(FitTest, GrowsUntilTheImagesFitAndNeverShrinks) {
    std::vector<fixture::Os2Image> images;
    for (uint32_t cx : {16, 20, 24, 32, 40, 48, 64, 16, 20, 24, 32, 40, 48}) images.push_back(ColourImage(cx, cx, cx));
    Write("many.ico", images);
    Write("one.ico", {ColourImage(16, 16)});
    SWP swpStart{}, swpMany{}, swpOne{};
    LONG cxWorkArea = 0;
    bool fInsideBefore = true, fInsideAfter = false;
    LONG cImagesMany = 0;
    EXPECT_EQ(RunProgramWith({[&] {
                                  swpStart = FramePos();
                                  cxWorkArea = WinQuerySysValue(HWND_DESKTOP, SV_CXFULLSCREEN);
                                  strcpy(szFileName, "many.ico");
                                  LoadIconFile(szFileName, TRUE);
                                  LayoutImages(hwndClient);
                                  fInsideBefore = AllImagesInside();
                                  OpenIconFile(hwndClient);
                              },
                              [&] {
                                  swpMany = FramePos();
                                  cImagesMany = cImages;
                                  fInsideAfter = AllImagesInside();
                                  strcpy(szFileName, "one.ico");
                                  OpenIconFile(hwndClient);
                              },
                              [&] { swpOne = FramePos(); }}),
              0);
    EXPECT_EQ(cImagesMany, 13);
    EXPECT_FALSE(fInsideBefore) << "the file must not fit the first frame";
    EXPECT_TRUE(fInsideAfter);
    EXPECT_GT(swpMany.cx, swpStart.cx);
    EXPECT_LE(swpMany.cx, cxWorkArea);
    EXPECT_EQ(swpOne.cx, swpMany.cx);
    EXPECT_EQ(swpOne.cy, swpMany.cy);
}

// A row wider than the work area grows the frame to the work area's width, on the screen; the
// images that do not fit stay clipped.
TEST_F(FitTest, StopsAtTheWorkArea) {
    Write("wide.ico", std::vector<fixture::Os2Image>(32, ColourImage(64, 64)));
    SWP swp{};
    LONG cxWorkArea = 0, cxScreen = 0;
    EXPECT_EQ(RunProgramWith({[] {
                                  strcpy(szFileName, "wide.ico");
                                  OpenIconFile(hwndClient);
                              },
                              [&] {
                                  swp = FramePos();
                                  cxWorkArea = WinQuerySysValue(HWND_DESKTOP, SV_CXFULLSCREEN);
                                  cxScreen = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN);
                              }}),
              0);
    EXPECT_GT(cxWorkArea, 0);
    EXPECT_EQ(swp.cx, cxWorkArea);
    EXPECT_GE(swp.x, 0);
    EXPECT_LE(swp.x + swp.cx, cxScreen);
}

}  // namespace

namespace {

// ---- The backdrop the images are composed over ----

// A 32 x 32 monochrome image whose left half is transparent (AND 1, XOR 0) and whose right half
// inverts (AND 1, XOR 1): the XOR rows in the lower half of the mask, the AND rows in the upper.
fixture::Os2Image SeeThroughImage() {
    fixture::Os2Image image = apptest::MonoImage(32, 32);
    fixture::Bytes mask;
    for (int row = 0; row < 32; row++) mask.insert(mask.end(), {0x00, 0x00, 0xFF, 0xFF});
    for (int row = 0; row < 32; row++) mask.insert(mask.end(), {0xFF, 0xFF, 0xFF, 0xFF});
    image.maskBits = mask;
    return image;
}

void ShowSeeThroughImage() {
    apptest::LoadBytes(fixture::Os2Single(fixture::Os2::V2, SeeThroughImage()));
    LayoutImages(hwndClient);
    WinInvalidateRect(hwndClient, NULL, FALSE);
}

// The colours the client shows in the left and the right half of the image.
struct Halves {
    std::set<uint32_t> left, right;
};

Halves ShownHalves() {
    platform::win::testing::RunUntilIdle();
    platform::win::testing::Pels pels = platform::win::testing::GrabBackingImage(hwndClient);
    const RECTL& r = aImages[0].rclImage;
    Halves halves;
    for (LONG y = r.yBottom; y < r.yTop; y++)
        for (LONG x = r.xLeft; x < r.xRight; x++) (x < r.xLeft + 16 ? halves.left : halves.right).insert(pels.At(x, y));
    return halves;
}

TEST_F(ViewTest, EachBackdropShowsThroughTransparentPelsAndInvertsUnderInvertingOnes) {
    const struct {
        USHORT idm;
        std::set<uint32_t> left, right;
    } cases[] = {
        {IDM_BLACK, {0x000000}, {0xFFFFFF}},
        {IDM_GREY, {0x808080}, {0x7F7F7F}},
        {IDM_CHECKERBOARD, {0xCCCCCC, 0x999999}, {0x333333, 0x666666}},
        {IDM_WHITE, {0xFFFFFF}, {0x000000}},
    };
    std::vector<Halves> shown;
    Steps steps;
    steps.push_back(ShowSeeThroughImage);
    for (const auto& c : cases) {
        USHORT idm = c.idm;
        steps.push_back([idm] { PostCommand(idm); });
        steps.push_back([&] { shown.push_back(ShownHalves()); });
    }
    EXPECT_EQ(RunProgramWith(steps), 0);
    ASSERT_EQ(shown.size(), std::size(cases));
    for (size_t i = 0; i < shown.size(); i++) {
        EXPECT_EQ(shown[i].left, cases[i].left) << cases[i].idm;
        EXPECT_EQ(shown[i].right, cases[i].right) << cases[i].idm;
    }
}

// A backdrop kept from the last run is the one the first file is composed over.
TEST_F(ViewTest, TheKeptBackdropComposesTheFirstFile) {
    std::filesystem::create_directories(std::filesystem::path(SettingsPath()).parent_path());
    std::ofstream(SettingsPath()) << "backdrop=black\n";
    Halves halves;
    Steps steps;
    steps.push_back(ShowSeeThroughImage);
    steps.push_back([&] { halves = ShownHalves(); });
    EXPECT_EQ(RunProgramWith(steps), 0);
    EXPECT_EQ(halves.left, std::set<uint32_t>{0x000000});
}

}  // namespace
