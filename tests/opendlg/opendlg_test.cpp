// The Open dialog run by WinDlgBox from its template and driven by real input inside its own
// modal loop.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QListView>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

#include "opendlg_fixture.h"
#include "win/window.h"

namespace opendlgtest {
namespace {

namespace wt = platform::win::testing;

class OpenDlgBoxTest : public OpenDlgTest {
protected:
    // The dialog that is running: the parent of the window with the focus.
    static HWND Dialog() {
        HWND hwnd = WinQueryFocus(HWND_DESKTOP);
        while (hwnd && WinQueryWindow(hwnd, QW_PARENT) != HWND_DESKTOP) hwnd = WinQueryWindow(hwnd, QW_PARENT);
        return hwnd;
    }
    static HWND Item(ULONG id) { return WinWindowFromID(Dialog(), id); }

    // The centre of the list entry at `index`, scrolled into view first: the list box's own view
    // knows where it drew the entry.
    static POINTL EntryPoint(HWND hwndList, SHORT index) {
        platform::win::Window* window = platform::win::FindWindow(hwndList);
        auto* view = window ? qobject_cast<QListView*>(window->widget.data()) : nullptr;
        if (!view) {
            ADD_FAILURE() << "no list view";
            return POINTL{0, 0};
        }
        QModelIndex entry = view->model()->index(index, 0);
        view->scrollTo(entry);
        wt::RunUntilIdle();
        // Near the entry's left end: a long entry reaches far beyond the view.
        QRect rect = view->visualRect(entry);
        QPoint point(std::max(rect.left(), 0) + 6, rect.center().y());
        return platform::win::PointFromQt(*window, view->viewport()->mapTo(view, point));
    }
    static void DoubleClickEntry(ULONG idList, const std::string& text) {
        HWND hwndList = Item(idList);
        std::vector<std::string> items = Items(hwndList);
        auto it = std::find(items.begin(), items.end(), text);
        ASSERT_NE(it, items.end()) << text;
        wt::DoubleClick(hwndList, EntryPoint(hwndList, static_cast<SHORT>(it - items.begin())));
    }
    static void ClickButton(ULONG id) {
        RECTL rcl;
        WinQueryWindowRect(Item(id), &rcl);
        wt::Click(Item(id), POINTL{rcl.xRight / 2, rcl.yTop / 2});
    }

    // Runs the dialog with the steps run one by one from inside its loop; the last step must end it.
    ULONG RunDialog(std::vector<std::function<void()>> steps) {
        wt::RunWhenIdle(std::move(steps));
        ULONG ulResult = WinDlgBox(HWND_DESKTOP, HWND_DESKTOP, OpenDlgProc, NULLHANDLE, IDD_OPEN, nullptr);
        EXPECT_EQ(wt::PendingSteps(), 0u) << "the dialog ended before its steps";
        return ulResult;
    }

    std::string CurrentDir() {
        BYTE ab[CCHMAXPATH] = {};
        ULONG cb = sizeof(ab);
        DosQueryCurrentDir(0, ab, &cb);
        return reinterpret_cast<char*>(ab);
    }
};

// Directory and drive changes take effect at once and outlast the dialog; Cancel hands back nothing.
TEST_F(OpenDlgBoxTest, DirectoryAndDriveChangesRefreshTheDialog) {
    dir_.MakeDir("sub");
    dir_.MakeDir("sub/empty");
    for (const char* name : {"ARROW.PTR", "hand.ico", "notes.txt"}) dir_.WriteFile(name, "");
    dir_.WriteFile("sub/inner.cur", "");
    dir_.MakeDir("other");
    dir_.WriteFile("other/d.ico", "");
    platform::dos::SetDriveTable({DriveSpec{.letter = 'C', .root = dir_.path(), .label = "SYSTEM"},
                                  DriveSpec{.letter = 'D', .root = dir_ / "other", .label = "DATA"}},
                                 'C');
    ASSERT_EQ(DosSetCurrentDir("sub"), NO_ERROR);
    strcpy(szFileName, "previous.ico");

    ULONG ulResult = RunDialog({
        [&] {
            EXPECT_EQ(DlgItemText(Dialog(), IDC_PATH), "C:\\sub");
            EXPECT_EQ(DlgItemText(Dialog(), IDC_FILECOUNT), "1");
            EXPECT_EQ(Items(Item(IDC_DRIVES)), (std::vector<std::string>{"C:\\ [ SYSTEM ]", "D:\\ [ DATA ]"}));
            EXPECT_EQ(Selection(Item(IDC_DRIVES)), 0);
            DoubleClickEntry(IDC_DIRS, "..");
        },
        [&] {
            EXPECT_EQ(DlgItemText(Dialog(), IDC_PATH), "C:\\");
            EXPECT_EQ(DlgItemText(Dialog(), IDC_FILECOUNT), "2");
            EXPECT_EQ(Items(Item(IDC_DIRS)), (std::vector<std::string>{"other", "sub"}));
            DoubleClickEntry(IDC_DIRS, "sub");
        },
        [&] { DoubleClickEntry(IDC_DIRS, "empty"); },
        [&] {
            EXPECT_EQ(DlgItemText(Dialog(), IDC_PATH), "C:\\sub\\empty");
            EXPECT_EQ(DlgItemText(Dialog(), IDC_FILECOUNT), "0");
            // The drive list, confirmed with Enter on the closed combo box.
            WinSendMsg(Item(IDC_DRIVES), LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
            WinSetFocus(HWND_DESKTOP, Item(IDC_DRIVES));
            wt::PressKey(Qt::Key_Return);
        },
        [&] {
            EXPECT_EQ(DlgItemText(Dialog(), IDC_PATH), "D:\\");
            EXPECT_EQ(DlgItemText(Dialog(), IDC_VOLUME), "DATA");
            EXPECT_EQ(Items(Item(IDC_FILES)), (std::vector<std::string>{"d.ico"}));
            EXPECT_EQ(Items(Item(IDC_DRIVES)).size(), 2u);  // filled once per opening
            ClickButton(DID_CANCEL);
        },
    });

    EXPECT_EQ(ulResult, static_cast<ULONG>(FALSE));
    EXPECT_STREQ(szFileName, "previous.ico");
    ULONG ulDrive, ulMap;
    DosQueryCurrentDisk(&ulDrive, &ulMap);
    EXPECT_EQ(ulDrive, 4u);
}

// Arrow keys on the closed drive list go to the drive they select at once; a drive that cannot be
// entered leaves the list on the drive that the path and the lists show.
TEST_F(OpenDlgBoxTest, DriveListAndListsNeverDisagree) {
    dir_.MakeDir("d");
    dir_.WriteFile("c.ico", "");
    dir_.WriteFile("d/d.ico", "");
    platform::dos::SetDriveTable(
        {DriveSpec{.letter = 'C', .root = dir_.path()}, DriveSpec{.letter = 'D', .root = dir_ / "d"},
         DriveSpec{.letter = 'E', .root = dir_.path(), .ready = false}},
        'C');
    struct Shown {
        LONG iDrive;
        std::string path;
        std::vector<std::string> files;
        bool operator==(const Shown&) const = default;
    };
    std::vector<Shown> shown;
    auto note = [&] {
        shown.push_back({Selection(Item(IDC_DRIVES)), DlgItemText(Dialog(), IDC_PATH), Items(Item(IDC_FILES))});
    };
    RunDialog({[&] {
                   WinSetFocus(HWND_DESKTOP, Item(IDC_DRIVES));
                   note();
                   wt::PressKey(Qt::Key_Down);
               },
               [&] {
                   note();
                   wt::PressKey(Qt::Key_Down);
               },
               [&] {
                   note();
                   wt::PressKey(Qt::Key_Up);
               },
               [&] {
                   note();
                   wt::PressKey(Qt::Key_Escape);
               }});
    const std::vector<std::string> c{"c.ico"}, d{"d.ico"};
    EXPECT_EQ(shown.size(), 4u);
    EXPECT_TRUE(shown == (std::vector<Shown>{{0, "C:\\", c}, {1, "D:\\", d}, {1, "D:\\", d}, {0, "C:\\", c}}))
        << "drive list, path and files part ways";
}

// Cancel, Escape and Close: FALSE, szFileName as it was, the directory where the user went.
TEST_F(OpenDlgBoxTest, CancelEscapeAndCloseHandBackNothing) {
    struct Way {
        const char* name;
        std::function<void()> end;
    };
    const Way ways[] = {
        {"Cancel", [] { ClickButton(DID_CANCEL); }},
        {"Escape", [] { wt::PressKey(Qt::Key_Escape); }},
        {"Close", [] { WinPostMsg(Dialog(), WM_CLOSE, MPVOID, MPVOID); }},
    };
    dir_.MakeDir("sub");
    dir_.WriteFile("sub/a.ico", "");
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        UseDriveC("sub");
        strcpy(szFileName, "kept.ico");
        ULONG ulResult = RunDialog({
            [&] {
                WinSendMsg(Item(IDC_FILES), LM_SELECTITEM, MPFROMSHORT(0), MPFROMSHORT(TRUE));
                DoubleClickEntry(IDC_DIRS, "..");
            },
            way.end,
        });
        EXPECT_EQ(ulResult, static_cast<ULONG>(FALSE));
        EXPECT_STREQ(szFileName, "kept.ico");
        EXPECT_EQ(CurrentDir(), "");
    }
}

// A double-click on a file ends the dialog with the name exactly as listed, whatever its bytes,
// and the name opens from the directory the dialog left behind.
TEST_F(OpenDlgBoxTest, FileDoubleClickHandsBackTheListedName) {
    const std::vector<std::string> names = {"Arrow.Ico",      "\xff\xfe not utf-8.ico", std::string(251, 'n') + ".ptr",
                                            "with space.cur", "back\\slash.ico",        "-dash.ico"};
    dir_.MakeDir("sub");
    for (const std::string& name : names) dir_.WriteFile("sub/" + name, name);
    UseDriveC("sub");
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ULONG ulResult = RunDialog({[&] { DoubleClickEntry(IDC_FILES, name); }});
        EXPECT_EQ(ulResult, static_cast<ULONG>(TRUE));
        EXPECT_EQ(std::string(szFileName), name);
        HFILE hf = 0;
        ULONG ulAction = 0;
        EXPECT_EQ(
            DosOpen(szFileName, &hf, &ulAction, 0, FILE_NORMAL, OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
                    OPEN_ACCESS_READONLY | OPEN_SHARE_DENYWRITE, nullptr),
            NO_ERROR);
        DosClose(hf);
    }
}

// iLastFile: the index chosen last is selected again; "Open" with nothing selected stays open
// and forgets it.
TEST_F(OpenDlgBoxTest, LastFileIndexIsSelectedAgain) {
    dir_.MakeDir("sub");
    for (const char* name : {"a.ico", "b.ico", "c.ico"}) dir_.WriteFile(std::string("sub/") + name, "");
    UseDriveC("sub");

    EXPECT_EQ(RunDialog({[&] {
                  EXPECT_EQ(Selection(Item(IDC_FILES)), LIT_NONE);
                  DoubleClickEntry(IDC_FILES, Items(Item(IDC_FILES))[2]);
              }}),
              static_cast<ULONG>(TRUE));
    EXPECT_EQ(iLastFile, 2);

    EXPECT_EQ(RunDialog({
                  [&] {
                      EXPECT_EQ(Selection(Item(IDC_FILES)), 2);
                      // The refresh after Enter on the current drive drops the selection.
                      WinSetFocus(HWND_DESKTOP, Item(IDC_DRIVES));
                      wt::PressKey(Qt::Key_Return);
                  },
                  [&] {
                      EXPECT_EQ(Selection(Item(IDC_FILES)), LIT_NONE);
                      ClickButton(DID_OK);
                  },
                  [&] {
                      EXPECT_NE(Dialog(), NULLHANDLE);
                      EXPECT_EQ(iLastFile, LIT_NONE);
                      wt::PressKey(Qt::Key_Escape);
                  },
              }),
              static_cast<ULONG>(FALSE));

    EXPECT_EQ(RunDialog({[&] {
                  EXPECT_EQ(Selection(Item(IDC_FILES)), LIT_NONE);
                  wt::PressKey(Qt::Key_Escape);
              }}),
              static_cast<ULONG>(FALSE));

    iLastFile = 7;  // beyond the end of the list
    EXPECT_EQ(RunDialog({[&] {
                  EXPECT_EQ(Selection(Item(IDC_FILES)), LIT_NONE);
                  wt::PressKey(Qt::Key_Escape);
              }}),
              static_cast<ULONG>(FALSE));
}

// The drive box takes the focus when the dialog opens; Tab visits every control and comes back
// to it, Backtab goes the other way.
TEST_F(OpenDlgBoxTest, TabAndBacktabVisitEveryControl) {
    dir_.WriteFile("a.ico", "");
    UseDriveC();
    const ULONG order[] = {IDC_DRIVES, IDC_DIRS, IDC_FILES, DID_OK, DID_CANCEL, IDC_DRIVES};
    std::vector<std::function<void()>> steps;
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        steps.push_back([&order, i] {
            EXPECT_EQ(WinQueryWindowUShort(WinQueryFocus(HWND_DESKTOP), QWS_ID), order[i]) << "Tab " << i;
            wt::PressKey(Qt::Key_Tab);
        });
    for (size_t i = std::size(order) - 1; i > 0; --i)
        steps.push_back([&order, i] {
            EXPECT_EQ(WinQueryWindowUShort(WinQueryFocus(HWND_DESKTOP), QWS_ID), order[i]) << "Backtab " << i;
            wt::PressKey(Qt::Key_Backtab);
        });
    steps.push_back([&order] {
        EXPECT_EQ(WinQueryWindowUShort(WinQueryFocus(HWND_DESKTOP), QWS_ID), order[0]);
        wt::PressKey(Qt::Key_Escape);
    });
    EXPECT_EQ(RunDialog(std::move(steps)), static_cast<ULONG>(FALSE));
}

// Tab to the files, the moving keys, Enter: the file opens without the mouse.
TEST_F(OpenDlgBoxTest, KeyboardAloneOpensAFile) {
    for (const char* name : {"a.ico", "b.ico", "c.ico"}) dir_.WriteFile(name, "");
    UseDriveC();
    struct Move {
        Qt::Key key;
        SHORT selected;
    };
    const Move moves[] = {{Qt::Key_End, 2}, {Qt::Key_Up, 1}, {Qt::Key_Home, 0}, {Qt::Key_PageDown, 2}, {Qt::Key_Up, 1}};
    std::vector<std::function<void()>> steps = {[] { wt::PressKey(Qt::Key_Tab); }, [] { wt::PressKey(Qt::Key_Tab); }};
    SHORT previous = LIT_NONE;
    for (const Move& move : moves) {
        steps.push_back([previous, key = move.key] {
            EXPECT_EQ(Selection(Item(IDC_FILES)), previous);
            wt::PressKey(key);
        });
        previous = move.selected;
    }
    steps.push_back([previous] {
        EXPECT_EQ(Selection(Item(IDC_FILES)), previous);
        wt::PressKey(Qt::Key_Return);
    });
    EXPECT_EQ(RunDialog(std::move(steps)), static_cast<ULONG>(TRUE));
    EXPECT_STREQ(szFileName, "b.ico");
}

// The focused control shows a dotted frame in its text colour: black pels that go when the focus
// moves on. The lists show it on their first item while nothing is selected.
TEST_F(OpenDlgBoxTest, FocusedControlShowsItsFocusFrame) {
    dir_.MakeDir("sub");
    dir_.WriteFile("a.ico", "");
    UseDriveC();
    const ULONG order[] = {IDC_DRIVES, IDC_DIRS, IDC_FILES, DID_OK};
    std::vector<std::function<void()>> steps;
    for (ULONG id : order) {
        auto focused = std::make_shared<wt::Pels>();
        steps.push_back([id, focused] {
            ASSERT_EQ(WinQueryWindowUShort(WinQueryFocus(HWND_DESKTOP), QWS_ID), id);
            *focused = wt::GrabWidget(Item(id));
            wt::PressKey(Qt::Key_Tab);
        });
        steps.push_back([id, focused] {
            SCOPED_TRACE(id);
            wt::Pels unfocused = wt::GrabWidget(Item(id));
            ASSERT_EQ(unfocused.pels.size(), focused->pels.size());
            size_t cGone = 0;
            for (size_t i = 0; i < unfocused.pels.size(); ++i)
                if (focused->pels[i] == 0x000000 && unfocused.pels[i] != 0x000000) ++cGone;
            EXPECT_GE(cGone, 20u);
        });
    }
    steps.push_back([] { wt::PressKey(Qt::Key_Escape); });
    EXPECT_EQ(RunDialog(std::move(steps)), static_cast<ULONG>(FALSE));
}

// The current directory vanishes while the dialog is open: the next refresh lists nothing and
// shows 0; the dialog still works.
TEST_F(OpenDlgBoxTest, RemovedCurrentDirectoryListsNothing) {
    dir_.MakeDir("sub");
    dir_.WriteFile("sub/a.ico", "");
    UseDriveC("sub");

    ULONG ulResult = RunDialog({
        [&] {
            EXPECT_EQ(DlgItemText(Dialog(), IDC_FILECOUNT), "1");
            unlink((dir_ / "sub/a.ico").c_str());
            rmdir((dir_ / "sub").c_str());
            WinSetFocus(HWND_DESKTOP, Item(IDC_DRIVES));
            wt::PressKey(Qt::Key_Return);
        },
        [&] {
            EXPECT_EQ(DlgItemText(Dialog(), IDC_FILECOUNT), "0");
            EXPECT_TRUE(Items(Item(IDC_FILES)).empty());
            EXPECT_TRUE(Items(Item(IDC_DIRS)).empty());
            wt::PressKey(Qt::Key_Escape);
        },
    });
    EXPECT_EQ(ulResult, static_cast<ULONG>(FALSE));
}

}  // namespace
}  // namespace opendlgtest
