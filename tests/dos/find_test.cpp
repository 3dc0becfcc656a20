#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "bsedos.h"
#include "dos/drive_table.h"
#include "dos/temp_dir.h"
#include "dos/unprivileged.h"

namespace {

constexpr ULONG kBatch = 71;
constexpr ULONG kBufferSize = 20306;

struct Entry {
    std::string name;
    ULONG attributes;
    ULONG size;
    std::string record;  // the record's bytes behind oNextEntryOffset, up to the name's terminator
};

struct Listing {
    APIRET firstRc = NO_ERROR;
    std::vector<ULONG> batches;
    std::vector<Entry> entries;
    std::string fault;  // a record chain that left the buffer or a count that was exceeded
};

// Lists a search the way the Open dialog does, checking every batch's record chain.
Listing List(const char* fileSpec, ULONG attributes, ULONG batch = kBatch, ULONG bufferSize = kBufferSize) {
    Listing listing;
    std::vector<unsigned char> buffer(bufferSize);
    HDIR hdir = HDIR_CREATE;
    ULONG count = batch;
    APIRET rc = listing.firstRc =
        DosFindFirst(fileSpec, &hdir, attributes, buffer.data(), bufferSize, &count, FIL_STANDARD);
    while (rc == NO_ERROR) {
        if (count == 0 || count > batch) listing.fault = "count " + std::to_string(count);
        listing.batches.push_back(count);
        size_t offset = 0;
        for (ULONG i = 0; i < count; ++i) {
            FILEFINDBUF3 record;
            size_t nameOffset = offsetof(FILEFINDBUF3, achName);
            if (offset + nameOffset > bufferSize) {
                listing.fault = "record outside the buffer";
                break;
            }
            std::memcpy(&record, buffer.data() + offset, std::min(sizeof record, bufferSize - offset));
            if (offset + nameOffset + record.cchName + 1 > bufferSize) listing.fault = "name outside the buffer";
            const size_t end = std::min<size_t>(offset + nameOffset + record.cchName + 1, bufferSize);
            const size_t fields = offset + sizeof record.oNextEntryOffset;
            listing.entries.push_back({std::string(record.achName, record.cchName), record.attrFile, record.cbFile,
                                       std::string(buffer.begin() + fields, buffer.begin() + end)});
            if (record.achName[record.cchName] != '\0') listing.fault = "name not terminated";
            bool last = i + 1 == count;
            if (last != (record.oNextEntryOffset == 0)) listing.fault = "chain does not end at the last record";
            offset += record.oNextEntryOffset;
        }
        count = batch;
        rc = DosFindNext(hdir, buffer.data(), bufferSize, &count);
    }
    if (listing.firstRc == NO_ERROR) {
        EXPECT_EQ(rc, ERROR_NO_MORE_FILES);
        EXPECT_EQ(DosFindClose(hdir), NO_ERROR);
        EXPECT_EQ(DosFindClose(hdir), ERROR_INVALID_HANDLE);
    }
    return listing;
}

std::set<std::string> Names(const Listing& listing) {
    std::set<std::string> names;
    for (const Entry& e : listing.entries) names.insert(e.name);
    return names;
}

ULONG AttributesOf(const Listing& listing, const std::string& name) {
    for (const Entry& e : listing.entries)
        if (e.name == name) return e.attributes;
    return 0xFFFF;
}

class DosFindTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(getcwd(saved_, sizeof saved_), saved_);
        platform::dos::SetDriveTable({{.letter = 'C', .root = root_.path()}}, 'C');
    }
    void TearDown() override {
        platform::dos::ResetDriveTable();
        ASSERT_EQ(chdir(saved_), 0);
    }

    TempDir root_;
    char saved_[4096];
};

TEST_F(DosFindTest, ReadsLargeDirectoriesInFullBatches) {
    for (int i = 0; i < 500; ++i) root_.WriteFile(std::string(1, 'f').append(std::to_string(i)).append(".ico"), "");
    root_.MakeDir("sub");
    Listing files = List("*.*", FILE_NORMAL);
    EXPECT_EQ(files.fault, "");
    EXPECT_EQ(files.batches, (std::vector<ULONG>{71, 71, 71, 71, 71, 71, 71, 3}));
    EXPECT_EQ(Names(files).size(), 500u);
    EXPECT_EQ(Names(files).count("sub"), 0u);

    // 71 records with the longest names still fit into the dialog's buffer.
    ASSERT_EQ(DosSetCurrentDir("sub"), NO_ERROR);
    for (int i = 0; i < 150; ++i) {
        std::string name = std::to_string(i);
        root_.WriteFile("sub/" + name + std::string(255 - name.size(), 'x'), "");
    }
    Listing longNames = List("*.*", FILE_NORMAL);
    EXPECT_EQ(longNames.fault, "");
    EXPECT_EQ(longNames.batches, (std::vector<ULONG>{71, 71, 8}));
}

// A buffer smaller than the count asks for gets as many whole records as fit, never more.
TEST_F(DosFindTest, BatchesNeverOutgrowTheBuffer) {
    for (int i = 0; i < 40; ++i) root_.WriteFile("name" + std::to_string(i) + ".ptr", "");
    Listing listing = List("*", FILE_NORMAL, 71, 100);
    EXPECT_EQ(listing.fault, "");
    EXPECT_EQ(Names(listing).size(), 40u);
    for (ULONG count : listing.batches) EXPECT_LE(count, 2u);

    std::vector<unsigned char> tiny(20);
    HDIR hdir = HDIR_CREATE;
    ULONG count = 71;
    EXPECT_EQ(DosFindFirst("*.*", &hdir, FILE_NORMAL, tiny.data(), 20, &count, FIL_STANDARD), ERROR_BUFFER_OVERFLOW);
    EXPECT_EQ(hdir, HDIR_CREATE);
}

TEST_F(DosFindTest, AttributesAndMasks) {
    root_.MakeDir("sub");
    ASSERT_EQ(DosSetCurrentDir("sub"), NO_ERROR);
    const std::string here = root_ / "sub";
    root_.WriteFile("sub/plain.ico", "x");
    root_.WriteFile("sub/.hidden.ico", "x");
    root_.MakeDir("sub/dir.ico");
    root_.MakeDir("sub/.hiddendir");
    ASSERT_EQ(symlink("dir.ico", (here + "/linkdir").c_str()), 0);
    ASSERT_EQ(symlink("plain.ico", (here + "/linkfile.ico").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (here + "/dangling.ico").c_str()), 0);
    ASSERT_EQ(mkfifo((here + "/fifo.ico").c_str(), 0644), 0);
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string socketPath = here + "/sock.ico";
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    using Set = std::set<std::string>;
    const struct {
        ULONG mask;
        Set names;
    } cases[] = {
        {FILE_NORMAL, Set{"plain.ico", "linkfile.ico"}},
        {MUST_HAVE_DIRECTORY | FILE_DIRECTORY, Set{".", "..", "dir.ico", "linkdir"}},
        {FILE_HIDDEN, Set{"plain.ico", "linkfile.ico", ".hidden.ico"}},
        {FILE_SYSTEM, Set{"plain.ico", "linkfile.ico", "dangling.ico", "fifo.ico", "sock.ico"}},
        {MUST_HAVE_HIDDEN | FILE_HIDDEN | FILE_DIRECTORY, Set{".hidden.ico", ".hiddendir"}},
        {FILE_DIRECTORY | FILE_HIDDEN | FILE_SYSTEM,
         Set{".", "..", "plain.ico", "linkfile.ico", ".hidden.ico", "dir.ico", ".hiddendir", "linkdir", "dangling.ico",
             "fifo.ico", "sock.ico"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Names(List("*.*", c.mask)), c.names) << "mask " << std::hex << c.mask;

    Listing all = List("*.*", FILE_DIRECTORY | FILE_HIDDEN | FILE_SYSTEM);
    EXPECT_EQ(AttributesOf(all, "plain.ico"), FILE_NORMAL);
    EXPECT_EQ(AttributesOf(all, ".hidden.ico"), FILE_HIDDEN);
    EXPECT_EQ(AttributesOf(all, "linkdir"), FILE_DIRECTORY);
    EXPECT_EQ(AttributesOf(all, ".hiddendir"), FILE_DIRECTORY | FILE_HIDDEN);
    EXPECT_EQ(AttributesOf(all, "fifo.ico") & ~FILE_READONLY, FILE_SYSTEM);
    EXPECT_EQ(AttributesOf(all, "dangling.ico") & ~FILE_READONLY, FILE_SYSTEM);
    close(sock);
}

// Entries left out by their type before any stat, and the ones looked at one by one, a batch at a
// time or all in one batch (shared among threads), give the same records byte for byte, in the
// same order, each with its own file's size.
TEST_F(DosFindTest, RecordsAgreeWhateverTheBatch) {
    for (int i = 0; i < 1200; ++i) root_.WriteFile(std::to_string(i) + ".ico", std::string(i % 7, 'x'));
    root_.WriteFile(".hidden.ico", "");
    root_.MakeDir("dir");
    ASSERT_EQ(symlink("dir", (root_ / "linkdir").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (root_ / "dangling.ico").c_str()), 0);
    ASSERT_EQ(mkfifo((root_ / "fifo.ico").c_str(), 0644), 0);
    auto records = [](const Listing& listing) {
        std::vector<std::string> out;
        for (const Entry& e : listing.entries) out.push_back(e.record);
        return out;
    };
    for (ULONG mask : {FILE_NORMAL, FILE_DIRECTORY | FILE_HIDDEN | FILE_SYSTEM, MUST_HAVE_DIRECTORY | FILE_DIRECTORY}) {
        Listing single = List("*.*", mask, 1);
        Listing batches = List("*.*", mask);
        Listing whole = List("*.*", mask, 2000, 2000 * 286);
        EXPECT_EQ(batches.fault, "");
        EXPECT_EQ(whole.batches.size(), 1u);
        EXPECT_EQ(records(batches), records(single)) << "mask " << std::hex << mask;
        EXPECT_EQ(records(whole), records(single)) << "mask " << std::hex << mask;
        // A search of a hundred names is looked at entry by entry as it is handed out, one of
        // all 1,200 ahead of the caller on threads: the same records in the same order.
        Listing few = List("1??.ico", mask);
        Listing sameFew;
        for (const Entry& e : batches.entries)
            if (e.name.size() == 7 && e.name[0] == '1' && e.name.ends_with(".ico")) sameFew.entries.push_back(e);
        EXPECT_EQ(records(few), records(sameFew)) << "mask " << std::hex << mask;
        for (const Entry& e : whole.entries) {
            if (e.name.ends_with(".ico") && std::isdigit(static_cast<unsigned char>(e.name[0]))) {
                EXPECT_EQ(e.size, std::stoul(e.name) % 7) << e.name;
            }
        }
    }
    EXPECT_EQ(Names(List("*.*", FILE_NORMAL)).size(), 1200u);
}

// What changes behind the first batch shows in the later ones, though the entries were looked at
// ahead: a name that is gone, or is a directory now, is left out of a file search and the batch is
// filled from the names behind it; a file that grew, was replaced by a rename or was written through
// another of its names shows its new size.
TEST_F(DosFindTest, EntriesThatChangeAfterTheFirstBatch) {
    root_.MakeDir("elsewhere");
    for (int i = 0; i < 1000; ++i) {
        const std::string name = std::to_string(i) + ".ico";
        root_.WriteFile(name, "");
        if (i % 5 == 4) {
            ASSERT_EQ(link((root_ / name).c_str(), (root_ / ("elsewhere/" + std::to_string(i))).c_str()), 0);
        }
    }
    std::vector<unsigned char> buffer(2000 * 286);
    HDIR hdir = HDIR_CREATE;
    ULONG count = 1;
    ASSERT_EQ(DosFindFirst("*.*", &hdir, FILE_NORMAL, buffer.data(), buffer.size(), &count, FIL_STANDARD), NO_ERROR);
    FILEFINDBUF3 first;
    std::memcpy(&first, buffer.data(), sizeof first);
    std::map<std::string, ULONG> left;  // name -> size now
    for (int i = 0; i < 1000; ++i) {
        const std::string name = std::to_string(i) + ".ico";
        if (name == first.achName) continue;
        switch (i % 5) {
            case 0: ASSERT_EQ(unlink((root_ / name).c_str()), 0); break;
            case 1:
                ASSERT_EQ(unlink((root_ / name).c_str()), 0);
                root_.MakeDir(name);
                break;
            case 2:
                root_.WriteFile(name, "grown");
                left[name] = 5;
                break;
            case 3:
                root_.WriteFile("elsewhere/new", "replaced");
                ASSERT_EQ(rename((root_ / "elsewhere/new").c_str(), (root_ / name).c_str()), 0);
                left[name] = 8;
                break;
            case 4:
                root_.WriteFile("elsewhere/" + std::to_string(i), "by its other name");
                left[name] = 17;
                break;
        }
    }
    count = 2000;
    ASSERT_EQ(DosFindNext(hdir, buffer.data(), buffer.size(), &count), NO_ERROR);
    std::map<std::string, ULONG> names;
    size_t offset = 0;
    for (ULONG i = 0; i < count; ++i) {
        FILEFINDBUF3 record;
        std::memcpy(&record, buffer.data() + offset, std::min(sizeof record, buffer.size() - offset));
        EXPECT_EQ(record.attrFile, FILE_NORMAL) << record.achName;
        names[record.achName] = record.cbFile;
        offset += record.oNextEntryOffset;
    }
    EXPECT_EQ(names, left);
    count = 2000;
    EXPECT_EQ(DosFindNext(hdir, buffer.data(), buffer.size(), &count), ERROR_NO_MORE_FILES);
    EXPECT_EQ(DosFindClose(hdir), NO_ERROR);
}

// A search that starts while another of the same directory is open takes the names the other read
// only while none came, went or was renamed since; otherwise it reads the directory again.
TEST_F(DosFindTest, ASecondSearchSeesNamesChangedSinceTheFirst) {
    for (int i = 0; i < 300; ++i) root_.WriteFile(std::string(1, 'f').append(std::to_string(i)).append(".ico"), "");
    root_.MakeDir("d");
    const struct {
        const char* what;
        std::function<void()> change;
        ULONG mask;
        std::set<std::string> added, removed;
    } cases[] = {
        {"nothing", [] {}, FILE_NORMAL, {}, {}},
        {"a new file", [&] { root_.WriteFile("new.ico", ""); }, FILE_NORMAL, {"new.ico"}, {}},
        {"a file removed", [&] { unlink((root_ / "f7.ico").c_str()); }, FILE_NORMAL, {}, {"f7.ico"}},
        {"a file renamed",
         [&] { rename((root_ / "f8.ico").c_str(), (root_ / "g8.ico").c_str()); },
         FILE_NORMAL,
         {"g8.ico"},
         {"f8.ico"}},
        {"a new directory", [&] { root_.MakeDir("e"); }, MUST_HAVE_DIRECTORY | FILE_DIRECTORY, {"e"}, {}},
        {"a directory that is a file now",
         [&] {
             rmdir((root_ / "d").c_str());
             root_.WriteFile("d", "");
         },
         FILE_NORMAL,
         {"d"},
         {}},
    };
    for (const auto& c : cases) {
        const std::set<std::string> before = Names(List("*.*", c.mask));
        std::vector<unsigned char> buffer(kBufferSize);
        HDIR first = HDIR_CREATE;
        ULONG count = kBatch;
        ASSERT_EQ(DosFindFirst("*.*", &first, MUST_HAVE_DIRECTORY | FILE_DIRECTORY, buffer.data(), kBufferSize, &count,
                               FIL_STANDARD),
                  NO_ERROR);
        c.change();
        std::set<std::string> expected = before;
        for (const std::string& name : c.removed) expected.erase(name);
        expected.insert(c.added.begin(), c.added.end());
        EXPECT_EQ(Names(List("*.*", c.mask)), expected) << c.what;
        EXPECT_EQ(DosFindClose(first), NO_ERROR);
    }
}

// TRUE while the thread has not begun to exit. A joined thread may still be listed for a moment
// (join returns before the kernel reaps it), but by then it carries PF_EXITING in its flags.
bool IsLiveThread(const char* pszTid) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/task/%s/stat", pszTid);
    FILE* file = std::fopen(path, "r");
    if (!file) return false;  // reaped since the directory was read
    char stat[1024] = {};
    const size_t cb = std::fread(stat, 1, sizeof stat - 1, file);
    std::fclose(file);
    stat[cb] = '\0';
    const char* fields = std::strrchr(stat, ')');  // the name may hold spaces and parentheses
    unsigned long flags = 0;
    // state, ppid, pgrp, session, tty_nr and tpgid come before the flags.
    if (!fields || std::sscanf(fields + 1, " %*c %*d %*d %*d %*d %*d %lu", &flags) != 1) return true;
    const unsigned long kExiting = 0x4;  // PF_EXITING
    return (flags & kExiting) == 0;
}

int ThreadCount() {
    int threads = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks)) threads += entry->d_name[0] != '.' && IsLiveThread(entry->d_name);
        closedir(tasks);
    }
    return threads;
}

// Closing a search that was only begun stops its lookers at once: no thread outlives it.
TEST_F(DosFindTest, ClosingEarlyLeavesNoThreadBehind) {
    for (int i = 0; i < 5000; ++i) root_.WriteFile(std::to_string(i) + ".ico", "");
    const int before = ThreadCount();
    std::vector<unsigned char> buffer(kBufferSize);
    for (int round = 0; round < 20; ++round) {
        HDIR hdir = HDIR_CREATE;
        ULONG count = kBatch;
        ASSERT_EQ(DosFindFirst("*.*", &hdir, FILE_NORMAL, buffer.data(), kBufferSize, &count, FIL_STANDARD), NO_ERROR);
        EXPECT_EQ(count, kBatch);
        EXPECT_EQ(DosFindClose(hdir), NO_ERROR);
        EXPECT_EQ(ThreadCount(), before);
    }
    EXPECT_EQ(Names(List("*.*", FILE_NORMAL)).size(), 5000u);
}

// A child forked in the middle of a search has none of its parent's threads; both finish the
// search with every name.
TEST_F(DosFindTest, AForkedChildFinishesTheSearch) {
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
    GTEST_SKIP() << "ThreadSanitizer counts the parent's threads as the child's own and reports them at its exit";
#endif
#if __has_feature(address_sanitizer)
    // glibc's malloc is made safe for a forked child; this sanitizer's allocator is not, and a
    // child forked while a looker holds its lock waits for it for ever.
    GTEST_SKIP() << "AddressSanitizer's allocator may be locked by a looker at the fork";
#endif
#endif
    for (int i = 0; i < 3000; ++i) root_.WriteFile(std::to_string(i) + ".ico", "");
    std::vector<unsigned char> buffer(kBufferSize);
    HDIR hdir = HDIR_CREATE;
    ULONG count = kBatch;
    ASSERT_EQ(DosFindFirst("*.*", &hdir, FILE_NORMAL, buffer.data(), kBufferSize, &count, FIL_STANDARD), NO_ERROR);
    auto rest = [&] {
        ULONG total = count;
        for (ULONG n = kBatch; DosFindNext(hdir, buffer.data(), kBufferSize, &n) == NO_ERROR; n = kBatch) total += n;
        return total + (DosFindClose(hdir) == NO_ERROR ? 0 : 1);
    };
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(rest() == 3000 ? 0 : 1);
    EXPECT_EQ(rest(), 3000u);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(DosFindTest, TheRootHasNeitherDotNorDotDot) {
    root_.MakeDir("sub");
    EXPECT_EQ(Names(List("*.*", MUST_HAVE_DIRECTORY | FILE_DIRECTORY)), std::set<std::string>{"sub"});
    ASSERT_EQ(DosSetCurrentDir("sub"), NO_ERROR);
    EXPECT_EQ(Names(List("*.*", MUST_HAVE_DIRECTORY | FILE_DIRECTORY)), (std::set<std::string>{".", ".."}));
}

TEST_F(DosFindTest, PatternsAndEmptyResults) {
    root_.WriteFile("a.ico", "");
    root_.WriteFile("b.ptr", "");
    root_.WriteFile("noext", "");
    const struct {
        const char* fileSpec;
        std::set<std::string> names;
    } cases[] = {
        {"*.*", {"a.ico", "b.ptr", "noext"}},
        {"*", {"a.ico", "b.ptr", "noext"}},
        {"*.ico", {"a.ico"}},
        {"?.ptr", {"b.ptr"}},
        {"noext", {"noext"}},
        {"C:*.ptr", {"b.ptr"}},
        {"\\a.ico", {"a.ico"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Names(List(c.fileSpec, FILE_NORMAL)), c.names) << c.fileSpec;

    EXPECT_EQ(List("missing", FILE_NORMAL).firstRc, ERROR_NO_MORE_FILES);
    EXPECT_EQ(List("*.*", MUST_HAVE_DIRECTORY | FILE_DIRECTORY).firstRc, ERROR_NO_MORE_FILES);
    EXPECT_EQ(List("Q:*.*", FILE_NORMAL).firstRc, ERROR_INVALID_DRIVE);
    ULONG count = 71;
    unsigned char buffer[400];
    EXPECT_EQ(DosFindNext(0x12345678, buffer, sizeof buffer, &count), ERROR_INVALID_HANDLE);
}

// Names come back as the bytes they are, and the same bytes open the file or enter the
// directory: bytes that are not UTF-8, the longest names, spaces, backslashes, leading dashes.
TEST_F(DosFindTest, NamesAreBytesThatWorkAgain) {
    const std::string names[] = {"\xff\xfe\x80.ico", std::string(251, 'n') + ".ico",
                                 "with space.ico",   "back\\slash.ico",
                                 "-dash.ico",        "C:colon.ico"};
    for (const std::string& name : names) {
        root_.WriteFile(name, name);
        root_.MakeDir("dir " + name);
    }
    Listing files = List("*.*", FILE_NORMAL);
    EXPECT_EQ(Names(files), std::set<std::string>(std::begin(names), std::end(names)));
    for (const Entry& entry : files.entries) {
        HFILE hf = 0;
        ULONG action;
        ASSERT_EQ(
            DosOpen(entry.name.c_str(), &hf, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS, OPEN_SHARE_DENYNONE, nullptr),
            NO_ERROR)
            << entry.name;
        char content[300] = {};
        ULONG read = 0;
        EXPECT_EQ(DosRead(hf, content, sizeof content, &read), NO_ERROR);
        EXPECT_EQ(std::string(content, read), entry.name);
        DosClose(hf);
    }
    for (const std::string& name : names) {
        if (name.size() > 250) continue;  // "dir " would make it too long
        std::string dir = "dir " + name;
        ASSERT_EQ(DosSetCurrentDir(dir.c_str()), NO_ERROR) << dir;
        BYTE current[300];
        ULONG length = sizeof current;
        ASSERT_EQ(DosQueryCurrentDir(0, current, &length), NO_ERROR);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(current)), dir);
        char cwd[4096];
        EXPECT_EQ(std::string(getcwd(cwd, sizeof cwd)), root_ / dir);
        ASSERT_EQ(DosSetCurrentDir(".."), NO_ERROR);
    }
}

TEST_F(DosFindTest, ARemovedCurrentDirectoryFailsTheSearch) {
    root_.MakeDir("gone");
    ASSERT_EQ(DosSetCurrentDir("gone"), NO_ERROR);
    ASSERT_EQ(rmdir((root_ / "gone").c_str()), 0);
    APIRET rc = List("*.*", MUST_HAVE_DIRECTORY | FILE_DIRECTORY).firstRc;
    EXPECT_NE(rc, NO_ERROR);
    EXPECT_NE(rc, ERROR_NO_MORE_FILES);
    // Entering the drive again lands in the nearest directory that still exists.
    EXPECT_EQ(DosSetDefaultDisk(3), NO_ERROR);
    BYTE current[300];
    ULONG length = sizeof current;
    ASSERT_EQ(DosQueryCurrentDir(0, current, &length), NO_ERROR);
    EXPECT_STREQ(reinterpret_cast<char*>(current), "");
}

TEST_F(DosFindTest, PermissionsForAnOrdinaryUser) {
    ASSERT_EQ(chmod(root_.path().c_str(), 0755), 0);
    root_.WriteFile("ro.ico", "");
    root_.WriteFile("rw.ico", "");
    root_.MakeDir("closed");
    ASSERT_EQ(chmod((root_ / "ro.ico").c_str(), 0444), 0);
    ASSERT_EQ(chmod((root_ / "rw.ico").c_str(), 0666), 0);
    ASSERT_EQ(chmod((root_ / "closed").c_str(), 0), 0);
    std::string failure = RunUnprivileged([&]() -> std::string {
        Listing listing = List("*.*", FILE_NORMAL);
        if (AttributesOf(listing, "ro.ico") != FILE_READONLY) return "ro.ico is not read-only";
        if (AttributesOf(listing, "rw.ico") != FILE_NORMAL) return "rw.ico is read-only";
        if (DosSetCurrentDir("closed") == NO_ERROR) return "entered an unreadable directory";
        BYTE current[300];
        ULONG length = sizeof current;
        if (DosQueryCurrentDir(0, current, &length) != NO_ERROR || current[0] != '\0') return "moved";
        APIRET rc = List("closed\\*.*", FILE_DIRECTORY).firstRc;
        if (rc == NO_ERROR || rc == ERROR_NO_MORE_FILES) return "searched an unreadable directory";
        return "";
    });
    EXPECT_EQ(failure, "");
}

}  // namespace
