// The drive table and drive list through the drive-table seam, and the path, volume and free
// space lines.
#include <cstdint>

#include "opendlg_fixture.h"

namespace opendlgtest {
namespace {

class DriveListTest : public OpenDlgTest {
protected:
    // Each drive on its own directory of the temporary tree.
    std::vector<DriveSpec> Drives(std::vector<DriveSpec> drives) {
        for (DriveSpec& drive : drives) {
            std::string name(1, drive.letter);
            dir_.MakeDir(name);
            drive.root = dir_ / name;
        }
        return drives;
    }
    // One opening's listing into an emptied combo box.
    std::vector<std::string> ListDrives() {
        WinSendMsg(hwndDrives_, LM_DELETEALL, MPVOID, MPVOID);
        fDrivesListed = FALSE;
        FillDriveList(hwndDrives_);
        EXPECT_TRUE(fDrivesListed);
        return Items(hwndDrives_);
    }
};

struct DriveCase {
    const char* name;
    std::vector<DriveSpec> drives;
    char current;
    std::vector<std::string> listed;
    SHORT selected;
};

TEST_F(DriveListTest, ListsDrivesInLetterOrderWithLabels) {
    const DriveCase cases[] = {
        {"diskettes, labelled disk, CD",
         {{.letter = 'A', .label = "DISK"},
          {.letter = 'B', .ready = false},
          {.letter = 'C', .label = "SYSTEM"},
          {.letter = 'D', .fsName = "CDFS", .label = "CDROM"}},
         'C',
         {"A:\\ ", "B:\\ ", "C:\\ [ SYSTEM ]", "D:\\ "},
         2},
        {"gap before a network drive",
         {{.letter = 'C', .label = "SYSTEM"}, {.letter = 'X', .fsName = "LAN", .label = "SERVER"}},
         'X',
         {"C:\\ [ SYSTEM ]", "X:\\ [ SERVER ]"},
         1},
        {"probe error closes up",
         {{.letter = 'C', .label = "SYSTEM"},
          {.letter = 'D', .attachError = ERROR_INVALID_DRIVE},
          {.letter = 'E', .label = "DATA"}},
         'D',
         {"C:\\ [ SYSTEM ]", "E:\\ [ DATA ]"},
         LIT_NONE},
        {"not ready, unlabelled, longest label",
         {{.letter = 'C'}, {.letter = 'D', .ready = false}, {.letter = 'E', .label = "ELEVENCHARS"}},
         'E',
         {"C:\\ ", "D:\\ ", "E:\\ [ ELEVENCHARS ]"},
         2},
        {"CDFS only when exact",
         {{.letter = 'C', .fsName = "CDFSX", .label = "ONE"}, {.letter = 'D', .fsName = "cdfs", .label = "TWO"}},
         'C',
         {"C:\\ [ ONE ]", "D:\\ [ TWO ]"},
         0},
    };
    CreateControls();
    for (const DriveCase& c : cases) {
        SCOPED_TRACE(c.name);
        ulDriveMap = 0;  // as at the program's start
        platform::dos::SetDriveTable(Drives(c.drives), c.current);
        EXPECT_EQ(ListDrives(), c.listed);
        EXPECT_EQ(Selection(hwndDrives_), c.selected);
        EXPECT_EQ(platform::dos::QueryHardErrorSetting(), static_cast<ULONG>(FERR_ENABLEHARDERR));
    }
}

// The probe runs only when the drive map changes; the labels are read at every listing.
TEST_F(DriveListTest, RebuildsOnlyForANewDriveMap) {
    CreateControls();
    platform::dos::SetDriveTable(
        Drives({{.letter = 'C', .label = "SYSTEM"}, {.letter = 'D', .ready = false}, {.letter = 'E', .label = "DATA"}}),
        'C');
    EXPECT_EQ(ListDrives(), (std::vector<std::string>{"C:\\ [ SYSTEM ]", "D:\\ ", "E:\\ [ DATA ]"}));

    // Same map: a disk in D: and E: now a CD stay as probed; the new labels show.
    platform::dos::SetDriveTable(Drives({{.letter = 'C', .label = "RENAMED"},
                                         {.letter = 'D', .label = "INSERTED"},
                                         {.letter = 'E', .fsName = "CDFS", .label = "NOWCD"}}),
                                 'C');
    EXPECT_EQ(ListDrives(), (std::vector<std::string>{"C:\\ [ RENAMED ]", "D:\\ ", "E:\\ [ NOWCD ]"}));

    // A label that cannot be read keeps the text of the last listing.
    platform::dos::SetDriveTable(Drives({{.letter = 'C', .label = "RENAMED"},
                                         {.letter = 'D', .label = "INSERTED"},
                                         {.letter = 'E', .ready = false}}),
                                 'C');
    EXPECT_EQ(ListDrives(), (std::vector<std::string>{"C:\\ [ RENAMED ]", "D:\\ ", "E:\\ [ NOWCD ]"}));

    // A drive attached: a new map, a new probe; the CD's old place is a labelled disk now.
    platform::dos::SetDriveTable(Drives({{.letter = 'C', .fsName = "CDFS", .label = "CD"},
                                         {.letter = 'D', .label = "INSERTED"},
                                         {.letter = 'E', .fsName = "CDFS", .label = "NOWCD"},
                                         {.letter = 'F', .label = "NEW"}}),
                                 'F');
    EXPECT_EQ(ListDrives(), (std::vector<std::string>{"C:\\ ", "D:\\ [ INSERTED ]", "E:\\ ", "F:\\ [ NEW ]"}));
    EXPECT_EQ(Selection(hwndDrives_), 3);
    EXPECT_EQ(ulDriveMap, 0x3Cu);
}

struct FreeCase {
    uint64_t freeBytes;
    const char* shown;
};

TEST_F(DriveListTest, ShowsPathVolumeAndExactFreeSpace) {
    const FreeCase cases[] = {
        {0, "0 Bytes"},
        {2147483648ull + 4096, "2147487744 Bytes"},
        {4294967297ull, "4294967297 Bytes"},
        {5ull * 1024 * 1024 * 1024 * 1024 + 512, "5497558139392 Bytes"},
    };
    CreateControls();
    for (const FreeCase& c : cases) {
        SCOPED_TRACE(c.shown);
        platform::dos::SetDriveTable(Drives({{.letter = 'C', .label = "SYSTEM", .freeBytes = c.freeBytes}}), 'C');
        ShowPathAndVolume(hwndParent_, IDC_PATH, IDC_VOLUME, IDC_FREE);
        EXPECT_EQ(DlgItemText(hwndParent_, IDC_PATH), "C:\\");
        EXPECT_EQ(DlgItemText(hwndParent_, IDC_VOLUME), "SYSTEM");
        EXPECT_EQ(DlgItemText(hwndParent_, IDC_FREE), c.shown);
    }

    dir_.MakeDir("D");
    dir_.MakeDir("D/sub");
    dir_.MakeDir("D/sub/deeper dir");
    platform::dos::SetDriveTable(Drives({{.letter = 'C', .label = "SYSTEM"}, {.letter = 'D', .freeBytes = 1}}), 'D');
    ASSERT_EQ(DosSetCurrentDir("sub\\deeper dir"), NO_ERROR);
    ShowPathAndVolume(hwndParent_, IDC_PATH, IDC_VOLUME, IDC_FREE);
    EXPECT_EQ(DlgItemText(hwndParent_, IDC_PATH), "D:\\sub\\deeper dir");
    EXPECT_EQ(DlgItemText(hwndParent_, IDC_VOLUME), "");
    EXPECT_EQ(DlgItemText(hwndParent_, IDC_FREE), "1 Bytes");
}

// A drive without a disk: the lines that cannot be read keep their texts.
TEST_F(DriveListTest, LinesKeepTheirTextsWhenTheDriveCannotBeRead) {
    CreateControls();
    platform::dos::SetDriveTable(Drives({{.letter = 'C', .label = "SYSTEM"}, {.letter = 'D', .ready = false}}), 'D');
    ShowPathAndVolume(hwndParent_, IDC_PATH, IDC_VOLUME, IDC_FREE);
    EXPECT_EQ(DlgItemText(hwndParent_, IDC_VOLUME), "unchanged");
    EXPECT_EQ(DlgItemText(hwndParent_, IDC_FREE), "unchanged");
}

}  // namespace
}  // namespace opendlgtest
