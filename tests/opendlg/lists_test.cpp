// FillLists over real directories: what is listed where, batches, the failure exit, bad names.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "opendlg_fixture.h"

namespace opendlgtest {
namespace {

// The tests make real entries in a temporary directory, put drive C: on it, call FillLists once
// and compare the lists and the returned count with what was made. UseDriveC comes before the call
// because it sets the directory that is listed, and CreateControls because it makes the list
// windows. Where several names are expected, both sides are compared in sorted order, so no test
// depends on the order of the listing.
std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

using FillListsTest = OpenDlgTest;

// One directory holding every kind of entry; which list each one reaches.
TEST_F(FillListsTest, ListsSubdirectoriesAndIconPointerCursorFilesAndPrograms) {
    dir_.MakeDir("sub");
    const std::string sub = "sub/";
    // Near misses such as icon.icon, icon.ic and "icon.ico." stay out, as does .hidden.ico; case
    // does not matter, and a.b.ico counts by its last extension.
    for (const char* name :
         {"ARROW.PTR", "Arrow.Ico", "x.CUR", "a.b.ico", "readonly.ico", "icon.icon", "icon.ic", "icon", "icon.ico.",
          "notes.txt", ".hidden.ico", "ICONS.DLL", "prog.Exe", "disp.drv", "prog.exe.bak", "prog.ex"})
        dir_.WriteFile(sub + name, "x");
    chmod((dir_ / "sub/readonly.ico").c_str(), 0444);
    for (const char* name : {"x.ico", "plain", ".hiddendir"}) dir_.MakeDir(sub + name);
    // The pipe and the socket have matching extensions but reach neither list: the name alone is
    // not enough.
    MakeFifo(dir_ / "sub/pipe.ico");
    int socketFd = MakeSocket(dir_ / "sub/socket.cur");
    // Link targets are relative to sub, where the links lie. A link goes where its target belongs,
    // so link.ptr is a file and linkdir a directory, while the dangling one is dropped.
    symlink("ARROW.PTR", (dir_ / "sub/link.ptr").c_str());
    symlink("missing", (dir_ / "sub/dangling.ico").c_str());
    symlink("plain", (dir_ / "sub/linkdir").c_str());
    UseDriveC("sub");
    CreateControls();

    LONG cFiles = FillLists(hwndDrives_, hwndDirs_, hwndFiles_);

    EXPECT_EQ(Sorted(Items(hwndDirs_)), (std::vector<std::string>{"..", "linkdir", "plain", "x.ico"}));
    EXPECT_EQ(Sorted(Items(hwndFiles_)),
              (std::vector<std::string>{"ARROW.PTR", "Arrow.Ico", "ICONS.DLL", "a.b.ico", "disp.drv", "link.ptr",
                                        "prog.Exe", "readonly.ico", "x.CUR"}));
    // Six icon, pointer and cursor files plus three programs; the directories, x.ico among them,
    // are not counted.
    EXPECT_EQ(cFiles, 9);
    EXPECT_EQ(Items(hwndDrives_), (std::vector<std::string>{"C:\\ [ SYSTEM ]"}));
    close(socketFd);
}

TEST_F(FillListsTest, RootHasNeitherDotEntry) {
    dir_.MakeDir("one");
    dir_.WriteFile("top.ico", "x");
    UseDriveC();
    CreateControls();

    EXPECT_EQ(FillLists(hwndDrives_, hwndDirs_, hwndFiles_), 1);
    EXPECT_EQ(Items(hwndDirs_), (std::vector<std::string>{"one"}));
}

TEST_F(FillListsTest, EmptyDirectoryListsNothingAndCountsZero) {
    dir_.MakeDir("empty");
    UseDriveC("empty");
    CreateControls();
    // A leftover item shows that the list is emptied even when nothing matches.
    WinSendMsg(hwndFiles_, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP("stale.ico"));

    EXPECT_EQ(FillLists(hwndDrives_, hwndDirs_, hwndFiles_), 0);
    EXPECT_EQ(Items(hwndDirs_), (std::vector<std::string>{".."}));
    EXPECT_TRUE(Items(hwndFiles_).empty());
}

// Far more entries than one batch of 71 holds, files and directories alike.
TEST_F(FillListsTest, ReadsManyBatchesAndCountsEveryMatch) {
    char name[32];
    // At 71 entries a batch, the 500 icons alone need eight batches. The .txt files must not raise
    // the count to 1000.
    for (int i = 0; i < 500; ++i) {
        std::snprintf(name, sizeof name, "f%03d.ico", i);
        dir_.WriteFile(name, "");
        std::snprintf(name, sizeof name, "other%03d.txt", i);
        dir_.WriteFile(name, "");
    }
    for (int i = 0; i < 150; ++i) {
        std::snprintf(name, sizeof name, "d%03d", i);
        dir_.MakeDir(name);
    }
    UseDriveC();
    CreateControls();

    LONG cFiles = FillLists(hwndDrives_, hwndDirs_, hwndFiles_);

    EXPECT_EQ(cFiles, 500);
    EXPECT_EQ(Items(hwndFiles_).size(), 500u);
    EXPECT_EQ(Items(hwndDirs_).size(), 150u);
}

// A directory search that fails empties both lists, fills no drive list and counts nothing.
TEST_F(FillListsTest, FailedSearchTakesTheFailureExit) {
    dir_.MakeDir("gone");
    dir_.WriteFile("gone/a.ico", "");
    UseDriveC("gone");
    CreateControls();
    WinSendMsg(hwndDirs_, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP("stale"));
    WinSendMsg(hwndFiles_, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP("stale.ico"));
    // Kept to check that the failure exit leaves the same mouse pointer showing.
    HPOINTER hptrBefore = WinQueryPointer(HWND_DESKTOP);
    // Removed only now, since UseDriveC needs the directory to exist; the file goes first because
    // rmdir refuses a directory that is not empty.
    unlink((dir_ / "gone/a.ico").c_str());
    rmdir((dir_ / "gone").c_str());

    EXPECT_EQ(FillLists(hwndDrives_, hwndDirs_, hwndFiles_), 0);

    EXPECT_TRUE(Items(hwndDirs_).empty());
    EXPECT_TRUE(Items(hwndFiles_).empty());
    EXPECT_TRUE(Items(hwndDrives_).empty());
    EXPECT_FALSE(fDrivesListed);
    EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), hptrBefore);
    EXPECT_TRUE(WinIsWindowVisible(hwndDirs_));
    EXPECT_TRUE(WinIsWindowVisible(hwndFiles_));
}

// Permissions bind root only through another effective user.
class AsNobody {
public:
    // Only the effective user changes, so the destructor can become root again. For any other user
    // both steps do nothing.
    AsNobody() : root_(geteuid() == 0) {
        if (root_ && seteuid(65534) != 0) ADD_FAILURE() << "cannot drop root";
    }
    ~AsNobody() {
        if (root_ && seteuid(0) != 0) ADD_FAILURE() << "cannot become root again";
    }

private:
    bool root_;
};

TEST_F(FillListsTest, UnreadableDirectoryListsNothing) {
    dir_.MakeDir("locked");
    dir_.WriteFile("locked/a.ico", "");
    // The other user must be able to pass through the temporary directory to reach locked.
    chmod(dir_.path().c_str(), 0755);
    UseDriveC("locked");
    CreateControls();
    // Search without read permission: the directory can be entered, but its names cannot be
    // listed, by owner or others.
    chmod((dir_ / "locked").c_str(), 0311);

    LONG cFiles;
    {
        // The block ends before the next chmod, which needs the owner or root.
        AsNobody nobody;
        cFiles = FillLists(hwndDrives_, hwndDirs_, hwndFiles_);
    }
    chmod((dir_ / "locked").c_str(), 0755);

    EXPECT_EQ(cFiles, 0);
    EXPECT_TRUE(Items(hwndFiles_).empty());
}

// Whatever bytes a name holds, the lists give back exactly those bytes.
TEST_F(FillListsTest, ListsAwkwardNamesByteForByte) {
    // 251 + 4 = 255 bytes, the longest file name Linux allows.
    const std::string longName = std::string(251, 'n') + ".ico";
    const std::vector<std::string> files = {"\xff\xfe latin-1 \xe9.ico", longName,    "with space.cur",
                                            "back\\slash.ptr",           "-dash.ico", "--.ico"};
    // The first entry is expected but not created, so the loop that makes the directories starts
    // at 1.
    const std::vector<std::string> dirs = {"..", "\xc3\x28 bad utf-8", "back\\dir", "-d", "sp ace"};
    dir_.MakeDir("sub");
    for (const std::string& name : files) dir_.WriteFile("sub/" + name, "");
    for (size_t i = 1; i < dirs.size(); ++i) dir_.MakeDir("sub/" + dirs[i]);
    UseDriveC("sub");
    CreateControls();

    EXPECT_EQ(FillLists(hwndDrives_, hwndDirs_, hwndFiles_), static_cast<LONG>(files.size()));
    EXPECT_EQ(Sorted(Items(hwndFiles_)), Sorted(files));
    EXPECT_EQ(Sorted(Items(hwndDirs_)), Sorted(dirs));
    ASSERT_EQ(longName.size(), 255u);
}

}  // namespace
}  // namespace opendlgtest
