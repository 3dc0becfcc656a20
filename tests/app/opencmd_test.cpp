// The "~Open..." command: the Open dialog driven from inside its loop, the icon flag from the name,
// the title with its three format suffixes, cancelling, and a file that cannot be read.
#include <unistd.h>

#include <map>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/program_run.h"
#include "dos/drive_table.h"
#include "dos/temp_dir.h"
#include "opendlg/opendlg.h"
#include "resources/ids.h"
#include "win/window.h"

namespace {

using apptest::Centre;
using apptest::RunProgramWith;
using apptest::Steps;
using apptest::TakeFailureBox;
using apptest::Title;
using platform::win::testing::Click;
using platform::win::testing::PressKey;

// Drives the Open command through whole runs of the program and checks which file, title, icon
// flag and images it ends up with. Each test queues steps that run when a message loop is idle:
// one posts the command, the next acts in the dialog that is then up, and a later one looks at the
// result. What the steps see in the program's globals goes into locals of the test, which are
// compared once the run has returned. The order of the steps matters, since a dialog or message
// box left open would still be up for the step after it.
HWND OpenDialog() { return WinWindowFromID(HWND_DESKTOP, IDD_OPEN); }

// Posted, not sent: the call returns at once, so the step ends and the dialog's own loop can run
// the next step. The client handle is read when the step runs, because the window does not exist
// while the steps are being queued.
void GiveOpenCommand() { WinPostMsg(hwndClient, WM_COMMAND, MPFROMSHORT(IDM_OPEN), MPFROM2SHORT(CMDSRC_MENU, 0)); }

// Selects the file of that name in the dialog's file list and clicks "Open".
void PickFile(const std::string& name) {
    HWND hwndDlg = OpenDialog();
    // A fatal failure here leaves this helper but not the test, so the steps queued after it still
    // run.
    ASSERT_NE(hwndDlg, NULLHANDLE);
    HWND hwndFiles = WinWindowFromID(hwndDlg, IDC_FILES);
    LONG cItems = LONGFROMMR(WinSendMsg(hwndFiles, LM_QUERYITEMCOUNT, MPVOID, MPVOID));
    for (LONG i = 0; i < cItems; i++) {
        // The buffer starts empty for each item, so a text that cannot be fetched does not leave
        // the previous item's name to match.
        char sz[CCHMAXPATH] = "";
        WinSendMsg(hwndFiles, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof sz), MPFROMP(sz));
        // The comparison is case-sensitive, so callers spell the name as the list shows it,
        // "old.ptr" as well as "ARROW.PTR". Without a match nothing is selected here, yet the
        // button is still clicked.
        if (name == sz) WinSendMsg(hwndFiles, LM_SELECTITEM, MPFROMSHORT(i), MPFROMSHORT(TRUE));
    }
    HWND hwndOpen = WinWindowFromID(hwndDlg, DID_OK);
    Click(hwndOpen, Centre(hwndOpen));
}

// A temporary directory as drive C:, the current directory of the program while the test runs.
class OpenCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With a null buffer and size 0, getcwd allocates the string itself, hence the copy into
        // cwd_ and the free. The directory is noted before the drive table is set so that TearDown
        // can return to it.
        char* cwd = getcwd(nullptr, 0);
        cwd_ = cwd;
        free(cwd);
        platform::dos::SetDriveTable({{'C', dir_.path()}}, 'C');
        // This global outlives a run of the program, so it is reset for a test not to start with
        // the last file of the one before.
        iLastFile = LIT_NONE;
    }
    void TearDown() override {
        platform::dos::ResetDriveTable();
        // Runs before the fixture's members are destroyed, so the process has left the temporary
        // directory by the time dir_ goes.
        if (chdir(cwd_.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << cwd_;
    }
    void Write(const std::string& name, const fixture::Bytes& bytes) { dir_.WriteFile(name, fixture::AsString(bytes)); }

    TempDir dir_;
    std::string cwd_;
};

fixture::Bytes WindowsIcon() { return fixture::WinFile(1, {fixture::WinImage{}}); }
fixture::Bytes Os2Pointer(fixture::Os2 v) {
    fixture::Os2Image image = apptest::MonoImage(32, 32);
    // Replaces the icon type that MonoImage sets, so the file holds a pointer; the low byte, 0x50
    // or "P", comes first in the file.
    image.type = 0x5450;  // "PT"
    return fixture::Os2Single(v, image);
}

TEST_F(OpenCommandTest, TitleNamesTheFileAndItsFormat) {
    Write("TEST.ICO", WindowsIcon());
    Write("ARROW.PTR", Os2Pointer(fixture::Os2::V2));
    Write("old.ptr", Os2Pointer(fixture::Os2::V1));
    struct Seen {
        std::string title;
        BOOL fIcon;
        LONG cImages;
        // Whether the mouse pointer is the arrow again once the file has been loaded.
        bool fArrow;
    };
    std::vector<Seen> seen;
    Steps steps;
    for (const char* name : {"TEST.ICO", "ARROW.PTR", "old.ptr"}) {
        steps.push_back(GiveOpenCommand);
        // The name is captured by value because the loop variable is gone when the step runs. The
        // next step may hold references, since what it uses lives until the run has returned.
        steps.push_back([name] { PickFile(name); });
        steps.push_back([&] {
            seen.push_back({Title(), fIconFile, cImages, WinQueryPointer(HWND_DESKTOP) == hptrArrow});
        });
    }
    EXPECT_EQ(RunProgramWith(steps), 0);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].title, "Tarvelo - TEST.ICO [Windows 3.x format]");
    EXPECT_EQ(seen[1].title, "Tarvelo - ARROW.PTR [OS/2 2.x format]");
    EXPECT_EQ(seen[2].title, "Tarvelo - old.ptr [OS/2 1.x format]");
    EXPECT_EQ(seen[0].fIcon, TRUE);
    EXPECT_EQ(seen[1].fIcon, FALSE);
    for (const Seen& s : seen) {
        EXPECT_EQ(s.cImages, 1);
        EXPECT_TRUE(s.fArrow);
    }
}

// Whatever name the dialog hands back decides the icon flag; names the file list would not show
// are handed back directly. None of them exists, so each one's message box is closed.
SWP PosOf(HWND hwnd) {
    SWP swp{};
    // The position is relative to the window's parent and y counts upwards from its bottom edge,
    // which the later comparisons of y rely on.
    WinQueryWindowPos(hwnd, &swp);
    return swp;
}

// The Open dialog opens centred over the main window wherever that was moved; sized by the user,
// its lists take the new room and its buttons keep to the lower-right corner; the next opening
// has the size it was left at, kept in the settings.
TEST_F(OpenCommandTest, OpenDialogCentredOverTheFrameSizedAndItsSizeKept) {
    // Without a settings file the first opening cannot take a size kept by an earlier run.
    // XDG_CONFIG_HOME has to be set, as its value goes straight into a string.
    std::remove((std::string(std::getenv("XDG_CONFIG_HOME")) + "/tarvelo/settings").c_str());
    SWP frame{}, dialog{}, sized{}, again{};
    std::map<ULONG, SWP> before, after;
    const ULONG ids[] = {IDC_DIRS, IDC_FILES, IDC_PATH, DID_OK, DID_CANCEL};
    // Looks the dialog up anew on each call, so it has to be called while the dialog is open.
    auto note = [&](std::map<ULONG, SWP>& controls) {
        for (ULONG id : ids) controls[id] = PosOf(WinWindowFromID(OpenDialog(), id));
    };
    EXPECT_EQ(RunProgramWith({[&] {
                                  // Puts the frame's centre at 150 + 250 = 400 across and 90 + 200
                                  // = 290 up. The position is read back afterwards, so the test
                                  // compares with what the frame really got.
                                  WinSetWindowPos(hwndFrame, NULLHANDLE, 150, 90, 500, 400, SWP_MOVE | SWP_SIZE);
                                  frame = PosOf(hwndFrame);
                                  GiveOpenCommand();
                              },
                              [&] {
                                  dialog = PosOf(OpenDialog());
                                  note(before);
                                  QWidget* widget = platform::win::FindWindow(OpenDialog())->widget;
                                  // Resizes the Qt widget beneath the dialog, as dragging its
                                  // border would, instead of calling the window API. The controls
                                  // are measured in the next step, after the loop has been idle.
                                  widget->resize(widget->width() + 100, widget->height() + 80);
                              },
                              [&] {
                                  sized = PosOf(OpenDialog());
                                  note(after);
                                  // The dialog is left by cancelling, so the size has to be kept
                                  // without a file being opened.
                                  PressKey(Qt::Key_Escape);
                              },
                              [] { GiveOpenCommand(); },
                              [&] {
                                  again = PosOf(OpenDialog());
                                  PressKey(Qt::Key_Escape);
                              }}),
              0);
    EXPECT_EQ(dialog.x + dialog.cx / 2, frame.x + frame.cx / 2);
    EXPECT_EQ(dialog.y + dialog.cy / 2, frame.y + frame.cy / 2);
    // Fatal, because each control's expected change below is worked out from exactly 100 more
    // across and 80 more up.
    ASSERT_EQ(sized.cx, dialog.cx + 100);
    ASSERT_EQ(sized.cy, dialog.cy + 80);
    for (ULONG id : {IDC_DIRS, IDC_FILES}) {
        SCOPED_TRACE(id);
        // Two lists side by side split the 100 new pels into 50 each, which also moves the
        // right-hand one 50 to the right.
        EXPECT_EQ(after[id].cx, before[id].cx + 50) << "the lists share the new width";
        EXPECT_EQ(after[id].cy, before[id].cy + 80) << "and take the new height";
        // With y counted from the bottom, an unchanged y and 80 more in height mean the list grew
        // upwards.
        EXPECT_EQ(after[id].y, before[id].y);
    }
    EXPECT_EQ(after[IDC_FILES].x, before[IDC_FILES].x + 50);
    EXPECT_EQ(after[IDC_PATH].cx, before[IDC_PATH].cx + 100) << "the path gets the whole new width";
    EXPECT_EQ(after[IDC_PATH].y, before[IDC_PATH].y + 80) << "and keeps to the top";
    for (ULONG id : {DID_OK, DID_CANCEL}) {
        EXPECT_EQ(after[id].x, before[id].x + 100) << "the buttons keep to the right edge";
        EXPECT_EQ(after[id].y, before[id].y) << "and to the bottom";
    }
    EXPECT_EQ(again.cx, sized.cx);
    EXPECT_EQ(again.cy, sized.cy);
}

TEST_F(OpenCommandTest, IconFlagFromTheNamesLastExtension) {
    const std::vector<std::pair<const char*, BOOL>> names = {{"HAND.ICO", TRUE},      {"hand.Ico", TRUE},
                                                             {"a.b.ico", TRUE},       {"hand.icon", FALSE},
                                                             {"hand.ico.bak", FALSE}, {"hand", FALSE}};
    std::vector<BOOL> flags;
    Steps steps;
    for (const auto& [name, expected] : names) {
        steps.push_back(GiveOpenCommand);
        // The init capture makes an ordinary copy of the structured binding, which not every
        // language version lets a lambda capture by name. The pointer copied is to a string
        // literal, so it stays valid.
        steps.push_back([name = name] {
            strcpy(szFileName, name);
            // Ends the dialog with the result TRUE after the name has been put where the program
            // reads it, standing in for a choice made in the list.
            WinDismissDlg(OpenDialog(), TRUE);
        });
        steps.push_back([&] {
            // The flag is noted first, then the box is closed so that the next Open command does
            // not meet it.
            flags.push_back(fIconFile);
            TakeFailureBox();
        });
    }
    EXPECT_EQ(RunProgramWith(steps), 0);
    ASSERT_EQ(flags.size(), names.size());
    for (size_t i = 0; i < names.size(); i++) EXPECT_EQ(flags[i], names[i].second) << names[i].first;
}

TEST_F(OpenCommandTest, CancelChangesNothingAndAFailedLoadKeepsTheImages) {
    Write("ARROW.PTR", Os2Pointer(fixture::Os2::V2));
    Write("gone.ico", WindowsIcon());
    std::string titleLoaded, titleAfterCancel, titleAfterFailure, failureText;
    HWND hbmLoaded = 0, hbmAfterCancel = 0, hbmAfterFailure = 0;
    bool fDialogGone = false;
    EXPECT_EQ(RunProgramWith({GiveOpenCommand, [] { PickFile("ARROW.PTR"); },
                              [&] {
                                  titleLoaded = Title();
                                  // The bitmap handle is kept for comparison: the same handle
                                  // later shows that the image was neither replaced nor made
                                  // again.
                                  hbmLoaded = aImages[0].hbmImage;
                                  GiveOpenCommand();
                              },
                              [] { PressKey(Qt::Key_Escape); },
                              [&] {
                                  fDialogGone = OpenDialog() == NULLHANDLE;
                                  titleAfterCancel = Title();
                                  // Any count other than one gives 0, so a changed image table
                                  // shows up as a different handle.
                                  hbmAfterCancel = cImages == 1 ? aImages[0].hbmImage : 0;
                                  GiveOpenCommand();
                              },
                              [&] {
                                  // Listed, then gone before it is read.
                                  unlink((dir_ / "gone.ico").c_str());
                                  // The list was filled when the dialog opened, so the name can
                                  // still be picked although the file has just been removed.
                                  PickFile("gone.ico");
                              },
                              [&] {
                                  failureText = TakeFailureBox();
                                  titleAfterFailure = Title();
                                  hbmAfterFailure = cImages == 1 ? aImages[0].hbmImage : 0;
                              }}),
              0);
    EXPECT_EQ(titleLoaded, "Tarvelo - ARROW.PTR [OS/2 2.x format]");
    EXPECT_TRUE(fDialogGone);
    EXPECT_EQ(titleAfterCancel, titleLoaded);
    EXPECT_EQ(hbmAfterCancel, hbmLoaded);
    EXPECT_EQ(failureText, "\"C:\\gone.ico\" cannot be found.");
    // The title still names the file whose images are shown.
    EXPECT_EQ(titleAfterFailure, titleLoaded);
    EXPECT_EQ(hbmAfterFailure, hbmLoaded);
}

}  // namespace

namespace {

// Each reason a chosen file shows nothing gets one sentence with its name; the images before it
// stay, and so does the title that names their file. A file that shows some of its images says
// nothing.
TEST_F(OpenCommandTest, MessageBoxSaysWhyAFileShowsNothing) {
    Write("ARROW.PTR", Os2Pointer(fixture::Os2::V2));
    dir_.WriteFile("notes.ico", "These are not the icons you are looking for.\n");
    fixture::Bytes cut = fixture::Os2Single(fixture::Os2::V2, apptest::ColourImage(32, 32));
    cut.resize(120);  // headers that point past the end of the file
    Write("cut.ico", cut);
    dir_.MakeDir("folder.ico");
    fixture::Bytes half =
        fixture::Os2Array(fixture::Os2::V2, {apptest::ColourImage(16, 16), apptest::ColourImage(32, 32)});
    // A row of 32 pels at 4 bits takes 16 bytes, so dropping 8 cuts half a row from the second
    // image and leaves the first one whole.
    half.resize(half.size() - 8);  // the second image's last pels are missing
    Write("half.ico", half);

    const struct {
        const char* name;
        const char* text;
        const char* title;
    } cases[] = {
        {"gone.ico", "\"C:\\gone.ico\" cannot be found.", "Tarvelo - ARROW.PTR [OS/2 2.x format]"},
        {"folder.ico", "\"C:\\folder.ico\" is not a file.", "Tarvelo - ARROW.PTR [OS/2 2.x format]"},
        {"notes.ico", "\"C:\\notes.ico\" is not an icon or pointer file.", "Tarvelo - ARROW.PTR [OS/2 2.x format]"},
        {"cut.ico", "\"C:\\cut.ico\" holds no image that can be shown.", "Tarvelo - ARROW.PTR [OS/2 2.x format]"},
    };
    struct Seen {
        std::string text, title;
        HBITMAP hbm;
    };
    std::vector<Seen> seen;
    HBITMAP hbmShown = NULLHANDLE;
    // The starting text is not empty, so the check for "no message" cannot pass if the step that
    // sets it did not run.
    std::string halfText = "(not run)";
    LONG cImagesHalf = 0;
    Steps steps{[&] {
        strcpy(szFileName, "ARROW.PTR");
        OpenIconFile(hwndClient);
        hbmShown = aImages[0].hbmImage;
    }};
    for (const auto& c : cases) {
        // The reference is to an element of cases, which outlives the run, so capturing it does
        // not leave it dangling.
        steps.push_back([&c] {
            strcpy(szFileName, c.name);
            OpenIconFile(hwndClient);
        });
        // Reading the text also clicks the box away. The title and bitmap are filled into the same
        // entry one step later, when the click has been dealt with.
        steps.push_back([&] { seen.push_back({TakeFailureBox(), "", NULLHANDLE}); });
        steps.push_back([&] {
            seen.back().title = Title();
            seen.back().hbm = cImages == 1 ? aImages[0].hbmImage : NULLHANDLE;
        });
    }
    steps.push_back([] {
        strcpy(szFileName, "half.ico");
        OpenIconFile(hwndClient);
    });
    steps.push_back([&] {
        halfText = apptest::FailureText();
        cImagesHalf = cImages;
    });
    EXPECT_EQ(RunProgramWith(steps), 0);

    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t i = 0; i < seen.size(); i++) {
        EXPECT_EQ(seen[i].text, cases[i].text);
        EXPECT_EQ(seen[i].title, cases[i].title) << cases[i].name;
        EXPECT_EQ(seen[i].hbm, hbmShown) << cases[i].name;
    }
    EXPECT_EQ(halfText, "");
    EXPECT_EQ(cImagesHalf, 1);
}

}  // namespace
