// Browsing a collection: Next and Previous through a directory and through a list of files given
// at once, files dropped on the window, the recent files in the File menu and the settings, and
// Copy.
#include <unistd.h>

#include <QString>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/program_run.h"
#include "dos/drive_table.h"
#include "dos/temp_dir.h"
#include "opendlg/opendlg.h"
#include "support/program_builder.h"

namespace {

using apptest::Centre;
using apptest::ColourImage;
using apptest::FailureText;
using apptest::RunProgramWith;
using apptest::RunProgramWithFiles;
using apptest::Steps;
using apptest::TakeFailureBox;
using apptest::Title;
using platform::win::testing::Alarms;
using platform::win::testing::DropUris;
using platform::win::testing::PressKey;

void PostCommand(USHORT idm) { WinPostMsg(hwndFrame, WM_COMMAND, MPFROMSHORT(idm), MPFROM2SHORT(CMDSRC_MENU, 0)); }

std::string SettingsPath() { return std::string(std::getenv("XDG_CONFIG_HOME")) + "/tarvelo/settings"; }

// What one step of a walk showed: the title, a message box if one came up, and whether the walk
// sounded the alarm at an end.
struct Seen {
    std::string title, failure;
    bool alarm = false;
    bool operator==(const Seen&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Seen& seen) {
    return os << "{" << seen.title << " | " << seen.failure << (seen.alarm ? " | alarm" : "") << "}";
}

// Steps that record what each action led to.
class Recorder {
public:
    void Add(Steps& steps, std::function<void()> action) {
        steps.push_back([this, action] {
            alarms_ = Alarms();
            action();
        });
        steps.push_back([this] { seen.push_back({Title(), TakeFailureBox(), Alarms() != alarms_}); });
    }
    std::vector<Seen> seen;

private:
    size_t alarms_ = 0;
};

std::string Shown(const std::string& name, const std::string& format) {
    return "Tarvelo - " + name + " [" + format + " format]";
}

// A temporary directory as drive C:, the current drive while the test runs, with four files the
// Open dialog lists (one of them damaged) and two it does not.
class BrowseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An earlier test may have left the working directory in a directory since removed.
        char* cwd = getcwd(nullptr, 0);
        cwd_ = cwd ? cwd : "/";
        free(cwd);
        platform::dos::SetDriveTable({{'C', dir_.path()}}, 'C');
        iLastFile = LIT_NONE;
        std::remove(SettingsPath().c_str());
        dir_.MakeDir("x");
        dir_.MakeDir("x/f.ico");
        Write("x/a.ico", fixture::Os2Array(fixture::Os2::V2, {ColourImage(32, 32)}));
        dir_.WriteFile("x/B.ico", "not an icon\n");
        fixture::Os2Image pointer = apptest::MonoImage(32, 32);
        pointer.type = 0x5450;  // "PT"
        Write("x/c.PTR", fixture::Os2Single(fixture::Os2::V1, pointer));
        Write("x/d.cur", fixture::WinFile(2, {fixture::WinImage{}}));
        Write("x/e.txt", fixture::Os2Array(fixture::Os2::V2, {ColourImage(32, 32)}));
    }
    void TearDown() override {
        platform::dos::ResetDriveTable();
        if (chdir(cwd_.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << cwd_;
        std::remove(SettingsPath().c_str());
    }
    void Write(const std::string& name, const fixture::Bytes& bytes) { dir_.WriteFile(name, fixture::AsString(bytes)); }
    std::string Uri(const std::string& name) { return "file://" + (dir_ / name); }

    TempDir dir_;
    std::string cwd_;
};

const Seen kA{Shown("a.ico", "OS/2 2.x"), "", false};
const Seen kC{Shown("c.PTR", "OS/2 1.x"), "", false};
const Seen kD{Shown("d.cur", "Windows 3.x"), "", false};
Seen AtEnd(Seen seen) {
    seen.alarm = true;
    return seen;
}

// In the Open dialog's order, the damaged file passed over without a word, no wrap at the ends;
// the file shown may have gone meanwhile.
TEST_F(BrowseTest, NextAndPreviousWalkTheDirectory) {
    Recorder recorder;
    Steps steps;
    LONG iLastAtC = LIT_NONE;
    recorder.Add(steps, [] {});
    recorder.Add(steps, [] { PressKey(Qt::Key_PageDown); });
    steps.push_back([&] { iLastAtC = iLastFile; });
    recorder.Add(steps, [] { PressKey(Qt::Key_Space); });
    recorder.Add(steps, [] { PressKey(Qt::Key_PageDown); });
    recorder.Add(steps, [] { PressKey(Qt::Key_PageUp); });
    recorder.Add(steps, [] { PressKey(Qt::Key_Backspace); });
    recorder.Add(steps, [] { PostCommand(IDM_PREVFILE); });
    recorder.Add(steps, [this] {
        std::filesystem::remove(dir_ / "x/a.ico");
        PostCommand(IDM_NEXTFILE);
    });
    EXPECT_EQ(RunProgramWith(steps, (dir_ / "x/a.ico").c_str()), 0);
    EXPECT_EQ(recorder.seen, (std::vector<Seen>{kA, kC, kD, AtEnd(kD), kC, kA, AtEnd(kA), kC}));
    EXPECT_EQ(iLastAtC, 2) << "the Open dialog selects the file reached";
}

// A program's icon resources come one by one before the file after it, backwards from its last;
// one that cannot be read is passed over, and a program without any says so when opened.
TEST_F(BrowseTest, NextAndPreviousGoThroughAProgramsResources) {
    const fixture::Bytes icon = fixture::Os2Array(fixture::Os2::V2, {ColourImage(32, 32)});
    Write("x/b.dll", fixture::LxIconModule({{5, icon}, {6, icon}, {7, icon}}, 1));
    Write("x/z.exe", fixture::LxModule({{0, fixture::Bytes(512, 1)}}, {{2, 1, 100, 1, 0}}));
    Recorder recorder;
    Steps steps;
    std::map<ULONG, std::string> properties;
    recorder.Add(steps, [] {});
    recorder.Add(steps, [] { PressKey(Qt::Key_PageDown); });
    steps.push_back([] { PressKey(Qt::Key_Return, Qt::AltModifier); });
    steps.push_back([&] { properties = apptest::PropertiesShown(); });
    for (int i = 0; i < 2; ++i) recorder.Add(steps, [] { PressKey(Qt::Key_PageDown); });
    for (int i = 0; i < 3; ++i) recorder.Add(steps, [] { PressKey(Qt::Key_PageUp); });
    recorder.Add(steps, [this] { OpenFilePath(hwndClient, (dir_ / "x/z.exe").c_str(), FALSE); });
    EXPECT_EQ(RunProgramWith(steps, (dir_ / "x/a.ico").c_str()), 0);
    const Seen b5{Shown("b.dll, icon 5 (1 of 3)", "OS/2 2.x"), "", false};
    const Seen b7{Shown("b.dll, icon 7 (3 of 3)", "OS/2 2.x"), "", false};
    Seen none = kA;
    none.failure = "\"C:\\x\\z.exe\" holds no icon or pointer.";
    EXPECT_EQ(recorder.seen, (std::vector<Seen>{kA, b5, b7, kC, b7, b5, kA, none}));
    EXPECT_EQ(properties[IDC_PROPFILE], "b.dll, icon 5 (1 of 3)");
    EXPECT_EQ(properties[IDC_PROPFORMAT], "OS/2 2.x (LX program)");
}

// Several files on the command line are the walk, wherever they lie; a relative name is taken
// from where it was given, and a URI that cannot be used is said once the window is up.
TEST_F(BrowseTest, SeveralFilesAtOnceAreTheWalk) {
    dir_.MakeDir("y");
    Write("y/d.cur", fixture::WinFile(2, {fixture::WinImage{}}));
    const std::string a = dir_ / "x/a.ico", b = Uri("x/B.ico");
    const std::vector<PCSZ> files = {"file://elsewhere/a.ico", a.c_str(), b.c_str(), "y/d.cur"};
    Recorder recorder;
    Steps steps;
    std::string uriFailure;
    steps.push_back([&] { uriFailure = TakeFailureBox(); });
    recorder.Add(steps, [] {});
    recorder.Add(steps, [] { PostCommand(IDM_NEXTFILE); });
    recorder.Add(steps, [] { PostCommand(IDM_NEXTFILE); });
    recorder.Add(steps, [] { PostCommand(IDM_PREVFILE); });
    recorder.Add(steps, [] { PostCommand(IDM_PREVFILE); });
    EXPECT_EQ(RunProgramWithFiles(steps, files), 0);
    EXPECT_EQ(uriFailure, "\"file://elsewhere/a.ico\" is not a file URI of this machine.");
    EXPECT_EQ(recorder.seen, (std::vector<Seen>{kA, kD, AtEnd(kD), kA, AtEnd(kA)}));
}

// Two files dropped become the walk; one file dropped walks its directory; what is not a file
// URI is said.
TEST_F(BrowseTest, FilesDroppedOnTheWindowOpen) {
    Recorder recorder;
    Steps steps;
    bool fTaken = false;
    auto drop = [&](std::vector<std::string> uris) {
        return [&fTaken, uris] { fTaken = DropUris(hwndClient, Centre(hwndClient), uris); };
    };
    recorder.Add(steps, drop({Uri("x/d.cur"), Uri("x/a.ico")}));
    recorder.Add(steps, [] { PostCommand(IDM_NEXTFILE); });
    recorder.Add(steps, [] { PostCommand(IDM_NEXTFILE); });
    recorder.Add(steps, drop({Uri("x/c.PTR")}));
    recorder.Add(steps, [] { PostCommand(IDM_NEXTFILE); });
    recorder.Add(steps, drop({"http://example.com/x/a.ico"}));
    EXPECT_EQ(RunProgramWith(steps), 0);
    EXPECT_TRUE(fTaken);
    Seen noUri = kD;
    noUri.failure = "\"http://example.com/x/a.ico\" is not a local file.";
    EXPECT_EQ(recorder.seen, (std::vector<Seen>{kD, kA, AtEnd(kA), kC, kD, noUri}));
}

// ---- Recent files ----

// The File menu's recent items as the user sees them after opening the menu, and whether
// "Clear Recent Files" can be chosen.
std::vector<std::string> RecentMenu() {
    HWND hwndMenu = WinWindowFromID(hwndFrame, FID_MENU);
    WinSendMsg(hwndFrame, WM_INITMENU, MPFROMSHORT(IDM_FILE), MPFROMHWND(hwndMenu));
    std::vector<std::string> items;
    for (USHORT k = 0; k < CRECENTMAX; k++) {
        char sz[CCHMAXPATH * 2] = "";
        if (SHORT1FROMMR(WinSendMsg(hwndMenu, MM_QUERYITEMTEXT, MPFROM2SHORT(IDM_RECENT1 + k, sizeof sz), sz)))
            items.push_back(sz);
    }
    BOOL fDisabled = LONGFROMMR(WinSendMsg(hwndMenu, MM_QUERYITEMATTR, MPFROM2SHORT(IDM_CLEARRECENT, TRUE),
                                           MPFROMSHORT(MIA_DISABLED))) != 0;
    items.push_back(fDisabled ? "(clear disabled)" : "(clear)");
    return items;
}

TEST_F(BrowseTest, RecentFilesAreKeptAndLeaveWhenTheyNoLongerOpen) {
    const std::string deep = "x/a directory with a name long enough to be shortened";
    dir_.MakeDir(deep);
    Write(deep + "/g~1.ico", fixture::Os2Array(fixture::Os2::V2, {ColourImage(16, 16)}));
    const std::string x = dir_ / "x";
    std::vector<std::vector<std::string>> menus;
    std::string goneFailure, bFailure;
    // As from the command line or a drop.
    auto open = [](const std::string& path) {
        return [path] {
            PCSZ psz = path.c_str();
            OpenFileList(hwndClient, 1, &psz, FALSE);
        };
    };
    auto note = [&] { menus.push_back(RecentMenu()); };
    EXPECT_EQ(
        RunProgramWith({note, open(dir_ / "x/a.ico"), open(dir_ / "x/B.ico"), [&] { bFailure = TakeFailureBox(); },
                        open(dir_ / "x/c.PTR"), open(dir_ / (deep + "/g~1.ico")), note}),
        0);
    EXPECT_FALSE(bFailure.empty()) << "a file that shows nothing is not added";
    EXPECT_EQ(RunProgramWith({note,
                              [this] {
                                  std::filesystem::remove(dir_ / "x/c.PTR");
                                  PostCommand(IDM_RECENT1 + 1);
                              },
                              [&] { goneFailure = TakeFailureBox(); }, note, [] { PostCommand(IDM_RECENT1 + 1); }, note,
                              [] { PostCommand(IDM_CLEARRECENT); }, note}),
              0);

    ASSERT_EQ(menus.size(), 6u);
    EXPECT_EQ(menus[0], (std::vector<std::string>{"(clear disabled)"}));
    ASSERT_EQ(menus[1].size(), 4u);
    EXPECT_EQ(menus[1][0].rfind("~1 g~~1.ico\t" + x.substr(0, 22) + "...", 0), 0u) << menus[1][0];
    EXPECT_LE(menus[1][0].size(), std::string("~1 g~~1.ico\t").size() + 48);
    EXPECT_EQ(menus[1][1], "~2 c.PTR\t" + x);
    EXPECT_EQ(menus[1][2], "~3 a.ico\t" + x);
    EXPECT_EQ(menus[1][3], "(clear)");
    EXPECT_EQ(menus[2], menus[1]) << "after a restart";
    EXPECT_EQ(goneFailure, "\"C:\\x\\c.PTR\" cannot be found.");
    EXPECT_EQ(menus[3], (std::vector<std::string>{menus[1][0], "~2 a.ico\t" + x, "(clear)"}));
    EXPECT_EQ(menus[4],
              (std::vector<std::string>{"~1 a.ico\t" + x, "~2 g~~1.ico" + menus[1][0].substr(11), "(clear)"}));
    EXPECT_EQ(menus[5], (std::vector<std::string>{"(clear disabled)"}));
}

// A long name is shortened in the middle as a long directory is, between whole UTF-8 characters.
TEST_F(BrowseTest, ALongRecentNameLosesItsMiddleBetweenCharacters) {
    std::string name;
    for (int i = 0; i < 30; i++) name += "\xC3\xA9";  // 30 times "é", two bytes each
    name += ".ico";
    Write("x/" + name, fixture::Os2Array(fixture::Os2::V2, {ColourImage(16, 16)}));
    std::vector<std::string> menu;
    EXPECT_EQ(RunProgramWith({[&] { menu = RecentMenu(); }}, (dir_ / ("x/" + name)).c_str()), 0);
    ASSERT_EQ(menu.size(), 2u);
    const std::string shown = menu[0].substr(3, menu[0].find('\t') - 3);
    EXPECT_LE(shown.size(), 48u);
    EXPECT_NE(shown.find("..."), std::string::npos) << shown;
    EXPECT_EQ(shown.substr(shown.size() - 4), ".ico");
    EXPECT_EQ(QString::fromUtf8(shown.c_str()).toUtf8().toStdString(), shown) << "a character cut in halves";
}

// However large the settings file has grown, a start reads a bounded part of it, keeps at most
// eight recent files and writes a file no larger.
TEST_F(BrowseTest, TheSettingsFileStaysWithinItsBounds) {
    std::filesystem::create_directories(std::filesystem::path(SettingsPath()).parent_path());
    {
        std::ofstream out(SettingsPath(), std::ios::binary);
        for (int i = 0; i < 50000; i++) out << "recent=/nowhere/" << std::string(200, 'r') << i << ".ico\n";
        out << "backdrop=black\n";
    }
    std::vector<std::string> menu;
    EXPECT_EQ(RunProgramWith({[&] { menu = RecentMenu(); }}, (dir_ / "x/a.ico").c_str()), 0);
    ASSERT_EQ(menu.size(), static_cast<size_t>(CRECENTMAX) + 1);
    EXPECT_EQ(menu[0], "~1 a.ico\t" + (dir_ / "x"));
    EXPECT_LE(std::filesystem::file_size(SettingsPath()), 64u << 10);
    std::ifstream in(SettingsPath(), std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), CRECENTMAX);
}

// ---- Copy ----

// A 32 x 32 monochrome image: columns 0-7 transparent, 8-15 inverting, 16-23 white, 24-31 black.
fixture::Os2Image FourKindsOfPels() {
    fixture::Os2Image image = apptest::MonoImage(32, 32);
    fixture::Bytes mask;
    for (int row = 0; row < 32; row++) mask.insert(mask.end(), {0x00, 0xFF, 0xFF, 0x00});  // XOR
    for (int row = 0; row < 32; row++) mask.insert(mask.end(), {0xFF, 0xFF, 0x00, 0x00});  // AND
    image.maskBits = mask;
    return image;
}

// The clipboard gets the selected image as it looks over white, whatever the backdrop shown, with alpha 0
// where it is transparent; with no image, Copy only sounds the alarm.
TEST_F(BrowseTest, CopyPutsTheImageWithItsTransparencyOnTheClipboard) {
    platform::win::testing::Picture empty, copied;
    size_t alarms = 0;
    EXPECT_EQ(RunProgramWith({[&] {
                                  alarms = Alarms();
                                  PressKey(Qt::Key_C, Qt::ControlModifier);
                              },
                              [&] {
                                  alarms = Alarms() - alarms;
                                  empty = platform::win::testing::ClipboardPicture();
                                  PostCommand(IDM_BLACK);
                                  apptest::LoadImages({ColourImage(16, 16), FourKindsOfPels()});
                                  ShowNewImages(hwndClient);
                                  // The second image is the one selected.
                                  PressKey(Qt::Key_Right);
                                  PressKey(Qt::Key_C, Qt::ControlModifier);
                              },
                              [&] { copied = platform::win::testing::ClipboardPicture(); }}),
              0);
    EXPECT_EQ(alarms, 1u);
    EXPECT_EQ(empty.cx, 0);
    ASSERT_EQ(copied.cx, 32);
    ASSERT_EQ(copied.cy, 32);
    const uint32_t kinds[] = {0x00000000, 0xFF000000, 0xFFFFFFFF, 0xFF000000};
    for (LONG y = 0; y < 32; y++) {
        for (LONG x = 0; x < 32; x++) {
            const uint32_t argb = copied.At(x, y);
            // A transparent pel's colour is nobody's business.
            EXPECT_EQ(x < 8 ? argb & 0xFF000000 : argb, kinds[x / 8]) << x << "," << y;
        }
    }
}

// A Windows entry with alpha goes on the clipboard with that alpha and its own colour, not with
// the colour blended over the backdrop shown.
TEST_F(BrowseTest, CopyKeepsTheFilesOwnAlpha) {
    fixture::WinImage image;
    image.cx = 5;
    image.cy = 1;
    image.bitCount = 32;
    fixture::Bytes pels;
    for (uint8_t alpha : {0, 64, 128, 200, 255}) {
        fixture::Put32(pels, 0x2060A0);
        pels.back() = alpha;
    }
    pels.resize(image.XorSize());
    image.xorBits = pels;
    platform::win::testing::Picture copied;
    EXPECT_EQ(RunProgramWith({[&] {
                                  PostCommand(IDM_CHECKERBOARD);
                                  apptest::LoadBytes(fixture::WinFile(1, {image}));
                                  ShowNewImages(hwndClient);
                                  PostCommand(IDM_COPY);
                              },
                              [&] { copied = platform::win::testing::ClipboardPicture(); }}),
              0);
    EXPECT_EQ(copied.argb, (std::vector<uint32_t>{0x002060A0, 0x402060A0, 0x802060A0, 0xC82060A0, 0xFF2060A0}));
}

}  // namespace
