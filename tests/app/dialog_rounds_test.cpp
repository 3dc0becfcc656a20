// Dialogs opened and dismissed many times over: each is destroyed when it goes, so the number of
// windows and the heap in use stay where they were after the first round.
#include <malloc.h>

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <string>

#include "app/program_run.h"
#include "construct/construct.h"
#include "dos/drive_table.h"
#include "dos/temp_dir.h"
#include "opendlg/opendlg.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports the sanitizer through __has_feature, GCC by defining __SANITIZE_ADDRESS__. Should
// both hold, the macro is defined twice with the same value, which the preprocessor allows.
#define TARVELO_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define TARVELO_ASAN 1
#endif
#ifdef TARVELO_ASAN
#include <sanitizer/allocator_interface.h>
#endif

namespace {

using apptest::ColourImage;
using apptest::RunProgramWith;
using apptest::Steps;
using platform::win::testing::PressKey;
using platform::win::testing::RunUntilIdle;

// Bytes the heap has handed out and not had back.
size_t HeapInUse() {
#ifdef TARVELO_ASAN
    // The sanitizer puts its own allocator in place of malloc, so glibc's counts would not show
    // what the program holds.
    return __sanitizer_get_current_allocated_bytes();
#else
    struct mallinfo2 info = mallinfo2();
    // Large blocks are mapped on their own and counted in hblkhd, not in uordblks, so the sum is
    // needed to see both.
    return info.uordblks + info.hblkhd;
#endif
}

struct Census {
    size_t cPmWindows = 0;
    size_t cWidgets = 0;
    size_t cQtWindows = 0;
    size_t cbHeap = 0;
};

Census Count() {
    // Work still queued is run first, so that a dialog on its way out is not counted.
    RunUntilIdle();
    return Census{platform::win::testing::LiveWindows(), static_cast<size_t>(QApplication::allWidgets().size()),
                  static_cast<size_t>(QGuiApplication::allWindows().size()), HeapInUse()};
}

void Post(HWND hwnd, USHORT idm) { WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(idm), MPFROM2SHORT(CMDSRC_MENU, 0)); }

constexpr int kRounds = 100;
// The slack covers all 99 rounds after the first: 1048576 bytes over 99 rounds is about 10.6 KB a
// round.
constexpr size_t kHeapSlack = 1 << 20;

struct DialogRound {
    const char* pszName;
    ULONG idDlg;
    std::function<void()> open;     // a step of the main loop that starts the dialog
    std::function<void()> dismiss;  // a step inside the dialog's loop that ends it
};

// GoogleTest finds this by argument lookup; without it a failing case would be printed as raw
// bytes.
void PrintTo(const DialogRound& round, std::ostream* os) { *os << round.pszName; }

class DialogRoundsTest : public ::testing::TestWithParam<DialogRound> {
protected:
    // Drive C is the temporary directory. TearDown resets the table before dir_ is destroyed, so
    // no drive points at a removed directory.
    void SetUp() override { platform::dos::SetDriveTable({{'C', dir_.path()}}, 'C'); }
    void TearDown() override { platform::dos::ResetDriveTable(); }
    TempDir dir_;
};

TEST_P(DialogRoundsTest, LeaveTheWindowsAndTheHeapAsAfterTheFirst) {
    const DialogRound& round = GetParam();
    Census first, last;
    bool fAllOpened = true;
    Steps steps{[] {
        apptest::LoadImages({ColourImage(32, 32), ColourImage(16, 16)});
        ShowNewImages(hwndClient);
    }};
    for (int i = 0; i < kRounds; i++) {
        steps.push_back(round.open);
        steps.push_back([&] {
            // Once one opening has failed the flag stays false, but the dismissal still runs in
            // every round.
            fAllOpened = fAllOpened && WinWindowFromID(HWND_DESKTOP, round.idDlg) != NULLHANDLE;
            round.dismiss();
        });
        // The baseline is taken after a whole round, so what the first opening creates once and
        // keeps is not counted as growth.
        if (i == 0) steps.push_back([&] { first = Count(); });
    }
    steps.push_back([&] { last = Count(); });
    EXPECT_EQ(RunProgramWith(steps), 0);
    EXPECT_TRUE(fAllOpened) << round.pszName << " did not open every time";
    EXPECT_EQ(last.cPmWindows, first.cPmWindows);
    EXPECT_EQ(last.cWidgets, first.cWidgets);
    EXPECT_EQ(last.cQtWindows, first.cQtWindows);
    EXPECT_LE(last.cbHeap, first.cbHeap + kHeapSlack) << "heap grew from " << first.cbHeap << " to " << last.cbHeap;
}

INSTANTIATE_TEST_SUITE_P(
    EachDialog, DialogRoundsTest,
    ::testing::Values(DialogRound{"Open", IDD_OPEN, [] { Post(hwndClient, IDM_OPEN); },
                                  [] { PressKey(Qt::Key_Escape); }},
                      DialogRound{"Construction", IDD_CONSTRUCTION, [] { PressKey(Qt::Key_Return); },
                                  [] { PressKey(Qt::Key_Return); }},
                      DialogRound{"Properties", IDD_PROPERTIES, [] { PressKey(Qt::Key_Return, Qt::AltModifier); },
                                  [] { PressKey(Qt::Key_Escape); }}),
    [](const ::testing::TestParamInfo<DialogRound>& info) { return std::string(info.param.pszName); });

}  // namespace
