// One anchor block and queue for the whole test program, real temporary directories mapped onto
// drives through the drive-table seam, and the Open dialog's controls on a plain parent window.
#ifndef TARVELO_TESTS_OPENDLG_FIXTURE_H
#define TARVELO_TESTS_OPENDLG_FIXTURE_H

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "dos/drive_table.h"
#include "dos/temp_dir.h"
#include "opendlg/opendlg.h"
#include "os2.h"
#include "resources/ids.h"
#include "win/win_testing.h"

namespace opendlgtest {

using platform::dos::DriveSpec;

class PmEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
        ASSERT_NE(hmq, NULLHANDLE);
        hptrWait = WinQuerySysPointer(HWND_DESKTOP, SPTR_WAIT, FALSE);
        hptrArrow = WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE);
    }
    void TearDown() override {
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
    }
    static inline HAB hab = NULLHANDLE;
    static inline HMQ hmq = NULLHANDLE;
};
// Inline: one environment for the whole program, however many files include this.
[[maybe_unused]] inline ::testing::Environment* const kPmEnvironment =
    ::testing::AddGlobalTestEnvironment(new PmEnvironment);

inline std::vector<std::string> Items(HWND hwndList) {
    std::vector<std::string> items;
    LONG cItems = LONGFROMMR(WinSendMsg(hwndList, LM_QUERYITEMCOUNT, MPVOID, MPVOID));
    for (LONG i = 0; i < cItems; ++i) {
        CHAR sz[CCHMAXPATH] = {};
        WinSendMsg(hwndList, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof(sz)), MPFROMP(sz));
        items.emplace_back(sz);
    }
    return items;
}

inline SHORT Selection(HWND hwndList) {
    return static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(hwndList, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID)));
}

inline std::string DlgItemText(HWND hwndDlg, ULONG id) {
    CHAR sz[CCHMAXPATH] = {};
    WinQueryDlgItemText(hwndDlg, id, sizeof(sz), sz);
    return sz;
}

// Files and special entries in a real directory.
inline void MakeFifo(const std::string& path) { mkfifo(path.c_str(), 0644); }
inline int MakeSocket(const std::string& path) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    return fd;
}

// Each test starts with a fresh drive table and no table of the program's own, and ends where the
// process was.
class OpenDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        cwd_ = cwd;
        ulDriveMap = 0;
        cDrives = 0;
        fDrivesListed = FALSE;
        iLastFile = LIT_NONE;
        windowsBefore_ = platform::win::testing::LiveWindows();
    }
    void TearDown() override {
        if (hwndParent_) WinDestroyWindow(hwndParent_);
        platform::win::testing::RunUntilIdle();
        EXPECT_EQ(platform::win::testing::LiveWindows(), windowsBefore_);
        platform::dos::ResetDriveTable();
        if (chdir(cwd_.c_str()) != 0) ADD_FAILURE() << "cannot go back to " << cwd_;
    }

    // C: on the temporary directory, current, in its subdirectory `sub` when one is named.
    void UseDriveC(const std::string& sub = {}) {
        platform::dos::SetDriveTable({DriveSpec{.letter = 'C', .root = dir_.path(), .label = "SYSTEM"}}, 'C');
        if (!sub.empty()) {
            ASSERT_EQ(DosSetCurrentDir(sub.c_str()), NO_ERROR);
        }
    }

    // The controls that FillLists and ShowPathAndVolume fill, with the dialog's ids.
    void CreateControls() {
        hwndParent_ = WinCreateWindow(HWND_DESKTOP, WC_STATIC, "", WS_VISIBLE, 0, 0, 400, 300, NULLHANDLE, HWND_TOP, 1,
                                      nullptr, nullptr);
        ASSERT_NE(hwndParent_, NULLHANDLE);
        hwndDrives_ = WinCreateWindow(hwndParent_, WC_COMBOBOX, "", WS_VISIBLE | CBS_DROPDOWNLIST, 0, 100, 200, 100,
                                      hwndParent_, HWND_TOP, IDC_DRIVES, nullptr, nullptr);
        hwndDirs_ = WinCreateWindow(hwndParent_, WC_LISTBOX, "", WS_VISIBLE, 0, 0, 100, 100, hwndParent_, HWND_TOP,
                                    IDC_DIRS, nullptr, nullptr);
        hwndFiles_ = WinCreateWindow(hwndParent_, WC_LISTBOX, "", WS_VISIBLE, 100, 0, 100, 100, hwndParent_, HWND_TOP,
                                     IDC_FILES, nullptr, nullptr);
        for (ULONG id : {IDC_PATH, IDC_VOLUME, IDC_FREE})
            WinCreateWindow(hwndParent_, WC_STATIC, "unchanged", WS_VISIBLE | SS_TEXT, 200, 0, 100, 10, hwndParent_,
                            HWND_TOP, id, nullptr, nullptr);
        ASSERT_NE(hwndDrives_, NULLHANDLE);
        ASSERT_NE(hwndDirs_, NULLHANDLE);
        ASSERT_NE(hwndFiles_, NULLHANDLE);
    }

    TempDir dir_;
    std::string cwd_;
    HWND hwndParent_ = NULLHANDLE, hwndDrives_ = NULLHANDLE, hwndDirs_ = NULLHANDLE, hwndFiles_ = NULLHANDLE;
    size_t windowsBefore_ = 0;
};

}  // namespace opendlgtest

#endif
