/*
 * Checks how drive letters map onto host directories. Tests install a drive table whose roots are
 * temporary directories, or let the table form from the host, then query and change drives through
 * the Dos calls and compare the answers with the process's real working directory. The table and
 * that directory are process-wide state, so the fixture puts both back after a test. The host
 * mount test instead feeds mount text through ParseMountInfo and ScanHostDrives into a list of its
 * own. Drive numbers count from 1 for A:, and 0 stands for the current drive.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "bsedos.h"
#include "dos/drive_table.h"
#include "dos/drives.h"
#include "dos/host_drives.h"
#include "dos/temp_dir.h"

namespace {

using platform::dos::DriveSpec;

constexpr uint64_t GiB = 1ull << 30;

// The host's view of the working directory, which the tests hold against the drive table's view. A
// failing getcwd gives an empty string.
std::string Cwd() {
    char buffer[4096];
    return getcwd(buffer, sizeof buffer) ? buffer : "";
}

// Folds a failure into the returned text, as in "error 21" for code 21, so one comparison covers
// both outcomes. On success the text has neither drive letter nor leading backslash, and a drive's
// root is the empty string.
std::string CurrentDir(ULONG drive) {
    BYTE buffer[257];
    ULONG length = sizeof buffer;
    APIRET rc = DosQueryCurrentDir(drive, buffer, &length);
    return rc == NO_ERROR ? std::string(reinterpret_cast<char*>(buffer)) : "error " + std::to_string(rc);
}

// The driver name of a DosQueryFSAttach reply, found where the program looks for it.
std::string AttachedFsName(const char* device, APIRET* rc) {
    unsigned char reply[1024];
    ULONG length = sizeof reply;
    *rc = DosQueryFSAttach(device, 1, FSAIL_QUERYNAME, reinterpret_cast<PFSQBUFFER2>(reply), &length);
    // A refused query leaves nothing to parse; the tables below therefore pair an error code with
    // an empty name.
    if (*rc != NO_ERROR) return "";
    auto* buffer = reinterpret_cast<PFSQBUFFER2>(reply);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer->szName)), device);
    // The driver name follows the device name and its terminator. For "C:" with cbName 2 it starts
    // 3 bytes after the start of szName.
    const char* fsd = reinterpret_cast<char*>(reply) + offsetof(FSQBUFFER2, szName) + buffer->cbName + 1;
    EXPECT_EQ(std::strlen(fsd), buffer->cbFSDName);
    return fsd;
}

// Setting a table or a current directory can move the whole process, so SetUp remembers where it
// was. The TempDir members are destroyed after TearDown, by which time the process has left them.
// If getcwd failed in SetUp, saved_ is empty and the chdir in TearDown reports it.
class DosDrivesTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = Cwd(); }
    void TearDown() override {
        platform::dos::ResetDriveTable();
        ASSERT_EQ(chdir(saved_.c_str()), 0);
    }

    TempDir a_, b_, c_, d_, x_;
    std::string saved_;
};

// Diskette drives, a labelled hard disk, a CD drive, a drive without medium, a drive whose probe
// fails otherwise, and a gap before X:.
TEST_F(DosDrivesTest, TheTableThroughTheSeam) {
    platform::dos::SetDriveTable({{.letter = 'A', .root = a_.path()},
                                  {.letter = 'B', .root = b_.path()},
                                  {.letter = 'C', .root = c_.path(), .label = "SYSTEM"},
                                  {.letter = 'D', .root = d_.path(), .fsName = "CDFS"},
                                  {.letter = 'E', .root = d_.path(), .ready = false},
                                  {.letter = 'F', .root = d_.path(), .attachError = ERROR_INVALID_FUNCTION},
                                  {.letter = 'X', .root = x_.path(), .fsName = "NFS", .label = "A LONG LABEL TEXT"}},
                                 'X');
    ULONG disk = 0, map = 0;
    ASSERT_EQ(DosQueryCurrentDisk(&disk, &map), NO_ERROR);
    // X is the 24th letter. In the map, bit 0 is A:, so 0x3F covers A: to F: and bit 23 is X:. E:
    // is counted although it has no medium, and so is F: although its attach query fails.
    EXPECT_EQ(disk, 24u);
    EXPECT_EQ(map, 0x3Fu | (1u << 23));
    // Installing the table with X: as the current drive has already moved the process to that
    // drive's root.
    EXPECT_EQ(Cwd(), x_.path());

    const struct {
        const char* device;
        APIRET rc;
        const char* fsName;
        // An empty string means the query succeeds and the label is empty, as for F:, where only
        // the attach query fails.
        const char* label;  // nullptr: the label query fails
    } cases[] = {
        {"A:", NO_ERROR, "FAT", ""},
        {"C:", NO_ERROR, "FAT", "SYSTEM"},
        {"D:", NO_ERROR, "CDFS", ""},
        {"E:", ERROR_NOT_READY, "", nullptr},
        {"F:", ERROR_INVALID_FUNCTION, "", ""},
        {"G:", ERROR_INVALID_DRIVE, "", nullptr},
        {"X:", NO_ERROR, "NFS", "A LONG LABE"},
    };
    for (const auto& c : cases) {
        APIRET rc;
        EXPECT_EQ(AttachedFsName(c.device, &rc), c.fsName) << c.device;
        EXPECT_EQ(rc, c.rc) << c.device;
        FSINFO info;
        // Filling the structure with a nonzero byte keeps a label length or terminator that was
        // never written from passing as zero.
        std::memset(&info, 0x55, sizeof info);
        // Turns the letter into a drive number: 'C' - 'A' + 1 is 3. X:'s 17-character label comes
        // back cut to its first 11 characters, "A LONG LABE".
        rc = DosQueryFSInfo(static_cast<ULONG>(c.device[0] - 'A' + 1), FSIL_VOLSER, &info, sizeof info);
        if (c.label) {
            ASSERT_EQ(rc, NO_ERROR) << c.device;
            EXPECT_STREQ(info.vol.szVolLabel, c.label);
            EXPECT_EQ(info.vol.cch, std::strlen(c.label));
        } else {
            EXPECT_NE(rc, NO_ERROR) << c.device;
        }
    }
    // Drive 0 is the current one.
    FSINFO info;
    ASSERT_EQ(DosQueryFSInfo(0, FSIL_VOLSER, &info, sizeof info), NO_ERROR);
    EXPECT_STREQ(info.vol.szVolLabel, "A LONG LABE");

    // Eight bytes cannot hold the fixed fields and both names, so the call must report the
    // overflow.
    unsigned char small[8];
    ULONG length = sizeof small;
    EXPECT_EQ(DosQueryFSAttach("C:", 1, FSAIL_QUERYNAME, reinterpret_cast<PFSQBUFFER2>(small), &length),
              ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(DosError(FERR_DISABLEHARDERR), NO_ERROR);
    EXPECT_EQ(platform::dos::QueryHardErrorSetting(), ULONG{FERR_DISABLEHARDERR});
    EXPECT_EQ(DosError(FERR_ENABLEHARDERR), NO_ERROR);
}

// The free space is exact as the product of the three figures, beyond 2 and 4 GiB as well.
TEST_F(DosDrivesTest, FreeSpaceIsExact) {
    // The odd values are the hard ones: 4 GiB + 1 is a product of three whole numbers only if each
    // of them is odd, so a fixed sector size of 512 could not express it.
    const uint64_t values[] = {
        0, 512, 2 * GiB + 512, 4 * GiB, 4 * GiB + 1, 5 * GiB + 4096 * 3, 3 * GiB - 1, (1ull << 40) + 512, 17ull << 40};
    for (uint64_t free : values) {
        // The total lies 1 GiB above the free space, so even the row with nothing free describes a
        // disk of nonzero size.
        platform::dos::SetDriveTable({{.letter = 'C', .root = c_.path(), .freeBytes = free, .totalBytes = free + GiB}},
                                     'C');
        FSALLOCATE allocation;
        ASSERT_EQ(DosQueryFSInfo(3, FSIL_ALLOC, &allocation, 20), NO_ERROR);
        // Widening the first factor makes the whole multiplication 64-bit; in 32 bits, 4 GiB would
        // wrap to 0.
        uint64_t product = uint64_t{allocation.cUnitAvail} * allocation.cSectorUnit * allocation.cbSector;
        EXPECT_EQ(product, free) << free;
        EXPECT_NE(allocation.cbSector, 0u);
        EXPECT_GE(allocation.cUnit, allocation.cUnitAvail) << free;
    }
    // Without an override the host's figure for the directory's file system counts.
    platform::dos::SetDriveTable({{.letter = 'C', .root = c_.path()}}, 'C');
    FSALLOCATE allocation;
    ASSERT_EQ(DosQueryFSInfo(0, FSIL_ALLOC, &allocation, sizeof allocation), NO_ERROR);
    // The host's real figures are unknown to the test, so it checks only that a unit has a size.
    EXPECT_NE(uint64_t{allocation.cSectorUnit} * allocation.cbSector, 0u);
}

// Follows two drives with separate current directories. Only a change on the current drive, or a
// switch of drives, moves the process; returning to a drive restores the directory it had.
TEST_F(DosDrivesTest, EachDriveKeepsItsDirectoryAndTheProcessFollows) {
    c_.MakeDir("sub");
    c_.MakeDir("sub/deeper");
    d_.MakeDir("x");
    c_.WriteFile("file", "");
    platform::dos::SetDriveTable({{.letter = 'C', .root = c_.path()},
                                  {.letter = 'D', .root = d_.path()},
                                  {.letter = 'E', .root = x_.path(), .ready = false}},
                                 'C');
    EXPECT_EQ(CurrentDir(0), "");
    EXPECT_EQ(DosSetCurrentDir("sub"), NO_ERROR);
    EXPECT_EQ(Cwd(), c_ / "sub");
    EXPECT_EQ(DosSetDefaultDisk(4), NO_ERROR);
    EXPECT_EQ(Cwd(), d_.path());
    EXPECT_EQ(DosSetCurrentDir("x"), NO_ERROR);
    EXPECT_EQ(Cwd(), d_ / "x");
    // Another drive's directory changes without the process moving.
    EXPECT_EQ(DosSetCurrentDir("C:deeper"), NO_ERROR);
    EXPECT_EQ(Cwd(), d_ / "x");
    // "C:deeper" was resolved from C:'s own directory, sub, and not from D:'s x.
    EXPECT_EQ(CurrentDir(3), "sub\\deeper");
    EXPECT_EQ(CurrentDir(4), "x");
    EXPECT_EQ(CurrentDir(0), "x");
    EXPECT_EQ(DosSetDefaultDisk(3), NO_ERROR);
    EXPECT_EQ(Cwd(), c_ / "sub/deeper");

    // Refusals change nothing.
    const struct {
        const char* name;
        APIRET rc;
    } refused[] = {
        {"missing", ERROR_PATH_NOT_FOUND}, {"\\file", ERROR_PATH_NOT_FOUND}, {"Q:\\", ERROR_INVALID_DRIVE},
        {"E:\\", ERROR_NOT_READY},         {"", ERROR_PATH_NOT_FOUND},
    };
    // The current directory is C:\sub\deeper here. "\file" does exist, but as a regular file, and
    // gets the same code as a missing path.
    for (const auto& r : refused) EXPECT_EQ(DosSetCurrentDir(r.name), r.rc) << r.name;
    // Drive 5 is E:, listed but not ready; drive 7 is G:, which the table lacks. The checks after
    // these show that neither attempt moved anything.
    EXPECT_EQ(DosSetDefaultDisk(5), ERROR_NOT_READY);
    EXPECT_EQ(DosSetDefaultDisk(7), ERROR_INVALID_DRIVE);
    EXPECT_EQ(CurrentDir(0), "sub\\deeper");
    EXPECT_EQ(Cwd(), c_ / "sub/deeper");
    EXPECT_EQ(CurrentDir(5), "error " + std::to_string(ERROR_NOT_READY));

    // ".." never climbs above the drive's root; absolute names start there.
    EXPECT_EQ(DosSetCurrentDir("..\\..\\..\\.."), NO_ERROR);
    // Four steps up from a directory two levels deep end at the root, whose text is empty.
    EXPECT_EQ(CurrentDir(0), "");
    EXPECT_EQ(Cwd(), c_.path());
    EXPECT_EQ(DosSetCurrentDir(".."), NO_ERROR);
    EXPECT_EQ(Cwd(), c_.path());
    // The "." component and the trailing backslash both drop out of the stored text.
    EXPECT_EQ(DosSetCurrentDir("\\sub\\.\\deeper\\"), NO_ERROR);
    EXPECT_EQ(CurrentDir(0), "sub\\deeper");

    // The directory's text does not fit: the length it needs comes back.
    BYTE buffer[5];
    ULONG length = sizeof buffer;
    EXPECT_EQ(DosQueryCurrentDir(0, buffer, &length), ERROR_BUFFER_OVERFLOW);
    // "sub\deeper" has 10 characters, and the terminator makes 11.
    EXPECT_EQ(length, 11u);
}

// The host's table: C: is "/", mounts under /media, /run/media and /mnt take D: onwards in path
// order and keep their letters when they come and go.
TEST_F(DosDrivesTest, HostMountsBecomeDrives) {
    // /proc and /mnt itself get no letter, since only "/" and mounts below the three directories
    // count. The \040 is mountinfo's octal escape for a space. The stick's line stands before the
    // CD's, yet the CD sorts first by path and takes D:. The types vfat, iso9660 and udf turn into
    // FAT and CDFS, the others into their upper-case names.
    const std::string mountinfo =
        "28 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
        "40 28 0:40 / /proc rw - proc proc rw\n"
        "41 28 8:17 / /media/user/USB\\040STICK rw shared:1 - vfat /dev/sdb1 rw\n"
        "42 28 11:0 / /media/user/CD rw - iso9660 /dev/sr0 ro\n"
        "43 28 8:33 / /mnt/data rw - xfs /dev/sdc1 rw\n"
        "44 28 8:34 / /mnt rw - ext4 /dev/sdc2 rw\n"
        "45 28 8:35 / /run/media/u/disc rw - udf /dev/sr1 ro\n";
    std::vector<platform::dos::HostMount> mounts = platform::dos::ParseMountInfo(mountinfo);
    std::vector<platform::dos::Drive> drives;
    // The list is both input and result: empty now, it is handed in again for the second scan,
    // which is how letters are remembered.
    platform::dos::ScanHostDrives(drives, mounts);
    const struct {
        char letter;
        const char* root;
        const char* fsName;
    } expected[] = {
        {'C', "/", "EXT4"},        {'D', "/media/user/CD", "CDFS"},    {'E', "/media/user/USB STICK", "FAT"},
        {'F', "/mnt/data", "XFS"}, {'G', "/run/media/u/disc", "CDFS"},
    };
    ASSERT_EQ(drives.size(), std::size(expected));
    for (size_t i = 0; i < drives.size(); ++i) {
        EXPECT_EQ(drives[i].letter, expected[i].letter);
        EXPECT_EQ(drives[i].root, expected[i].root);
        EXPECT_EQ(drives[i].fsName, expected[i].fsName);
        EXPECT_TRUE(drives[i].present);
    }

    // The CD goes and a new stick comes: the CD keeps D: without medium, the stick takes H:.
    mounts.erase(mounts.begin() + 1);
    mounts.push_back({"/media/user/NEW", "exfat"});
    platform::dos::ScanHostDrives(drives, mounts);
    ASSERT_EQ(drives.size(), 6u);
    EXPECT_FALSE(drives[1].present);
    EXPECT_EQ(drives[5].letter, 'H');
    EXPECT_EQ(drives[5].root, "/media/user/NEW");
}

// By default the current drive and directory come from the process's working directory.
TEST_F(DosDrivesTest, StartsWhereTheProcessIs) {
    c_.MakeDir("start here");
    ASSERT_EQ(chdir((c_ / "start here").c_str()), 0);
    // The reset has to follow the chdir, so that the drive state is formed anew from this
    // directory.
    platform::dos::ResetDriveTable();
    ULONG disk = 0, map = 0;
    ASSERT_EQ(DosQueryCurrentDisk(&disk, &map), NO_ERROR);
    // C: is the host's "/", so this expects the temporary directory to lie outside any mount that
    // has a letter of its own.
    EXPECT_EQ(disk, 3u);
    EXPECT_TRUE(map & (1u << 2));
    // Drops the leading slash and turns the others round: "/tmp/a/start here" becomes "tmp\a\start
    // here".
    std::string expected = (c_ / "start here").substr(1);
    for (char& ch : expected)
        if (ch == '/') ch = '\\';
    EXPECT_EQ(CurrentDir(0), expected);
    APIRET rc;
    EXPECT_NE(AttachedFsName("C:", &rc), "");
    EXPECT_EQ(rc, NO_ERROR);
    FSALLOCATE allocation;
    EXPECT_EQ(DosQueryFSInfo(3, FSIL_ALLOC, &allocation, sizeof allocation), NO_ERROR);
    FSINFO info;
    EXPECT_EQ(DosQueryFSInfo(3, FSIL_VOLSER, &info, sizeof info), NO_ERROR);
    EXPECT_LE(info.vol.cch, 11);
}

// Host names are placed on the drive whose root holds them, relative ones from the working
// directory; names with a drive or a backslash are the drive table's. The name need not exist.
TEST_F(DosDrivesTest, FullNamesOfHostAndDriveNames) {
    c_.MakeDir("sub");
    c_.MakeDir("sub/deeper");
    // D:'s root lies inside C:'s, so a host path can fit both drives. The deepest root that holds
    // it wins: the process stands in C:\sub, yet "a.ico" becomes D:\a.ico, while ".." leaves D:'s
    // root and becomes C:\. "/" is above both roots and has no name. "C:\sub\deeper" already names
    // its drive and is not rewritten to D:.
    platform::dos::SetDriveTable({{.letter = 'C', .root = c_.path()}, {.letter = 'D', .root = c_ / "sub"}}, 'C');
    ASSERT_EQ(DosSetCurrentDir("sub"), NO_ERROR);
    const struct {
        std::string name;
        APIRET rc;
        std::string full;
    } cases[] = {
        {"a.ico", NO_ERROR, "D:\\a.ico"},
        {"deeper/../x/./b.ico", NO_ERROR, "D:\\x\\b.ico"},
        {"..", NO_ERROR, "C:\\"},
        {c_ / "sub/deeper/missing.ico", NO_ERROR, "D:\\deeper\\missing.ico"},
        {c_ / "other", NO_ERROR, "C:\\other"},
        {"/", ERROR_PATH_NOT_FOUND, ""},
        {"C:\\sub\\deeper", NO_ERROR, "C:\\sub\\deeper"},
        {"Q:\\x", ERROR_INVALID_DRIVE, ""},
    };
    for (const auto& c : cases) {
        char sz[CCHMAXPATH] = "";
        EXPECT_EQ(DosQueryPathInfo(c.name.c_str(), FIL_QUERYFULLNAME, sz, sizeof sz), c.rc) << c.name;
        if (c.rc == NO_ERROR) {
            EXPECT_EQ(std::string(sz), c.full) << c.name;
        }
    }
    // "D:\a.ico" needs 9 bytes with its terminator, so 4 are too few.
    char sz[4] = "";
    EXPECT_EQ(DosQueryPathInfo("a.ico", FIL_QUERYFULLNAME, sz, sizeof sz), ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(DosQueryPathInfo("a.ico", FIL_STANDARD, sz, sizeof sz), ERROR_INVALID_LEVEL);
}

}  // namespace
