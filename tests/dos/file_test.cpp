/*
 * Checks the Dos file calls against real files: opening, reading, moving the pointer, querying the
 * size and closing. Each test creates what it needs in a temporary directory that is also the
 * current directory, so the names passed to DosOpen are mostly relative. A handle from
 * OpenForReading then goes through the calls under test, and results are compared with bytes or
 * sizes known beforehand. Failure cases check the exact return code where one is fixed, and often
 * that the output variable kept its old value.
 */
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "bsedos.h"
#include "dos/temp_dir.h"

namespace {

// Opens an existing file and fails for a missing one instead of creating it. The action DosOpen
// reports is dropped, so callers see only the return code and the handle.
APIRET OpenForReading(const std::string& name, HFILE* hf) {
    ULONG action = 0;
    return DosOpen(name.c_str(), hf, &action, 0, FILE_NORMAL, OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
                   OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr);
}

// The working directory belongs to the whole process, so it is saved and put back around each
// test. TearDown runs before dir_ is destroyed, so the process has left the directory by then.
class DosFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // getcwd returns the buffer it was given, or null on failure, so comparing with saved_
        // checks for success.
        ASSERT_EQ(getcwd(saved_, sizeof saved_), saved_);
        ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    }
    void TearDown() override { ASSERT_EQ(chdir(saved_), 0); }

    TempDir dir_;
    char saved_[4096];
};

TEST_F(DosFileTest, ReadsARegularFileWhole) {
    std::string bytes(100000, '\0');
    // The pattern repeats only every 256 bytes, as 7 and 256 share no factor, so a piece put at a
    // wrong offset shows unless the shift is a multiple of 256.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    dir_.WriteFile("x.ico", bytes);

    HFILE hf = 0;
    ASSERT_EQ(OpenForReading("x.ico", &hf), NO_ERROR);
    FILESTATUS3 status{};
    ASSERT_EQ(DosQueryFileInfo(hf, FIL_STANDARD, &status, sizeof status), NO_ERROR);
    EXPECT_EQ(status.cbFile, bytes.size());
    EXPECT_EQ(status.attrFile & FILE_DIRECTORY, 0u);

    // Asking for more than there is reports what was read.
    std::string read(bytes.size() + 10, 'z');
    ULONG actual = 0;
    ASSERT_EQ(DosRead(hf, read.data(), static_cast<ULONG>(read.size()), &actual), NO_ERROR);
    EXPECT_EQ(actual, bytes.size());
    EXPECT_TRUE(read.substr(0, actual) == bytes);
    // At the end of the file a read succeeds with a count of zero; it is not an error.
    EXPECT_EQ(DosRead(hf, read.data(), 10, &actual), NO_ERROR);
    EXPECT_EQ(actual, 0u);

    EXPECT_EQ(DosClose(hf), NO_ERROR);
    EXPECT_EQ(DosClose(hf), ERROR_INVALID_HANDLE);
    EXPECT_EQ(DosRead(hf, read.data(), 10, &actual), ERROR_INVALID_HANDLE);
}

TEST_F(DosFileTest, MovesTheFilePointerFromTheStartThePointerOrTheEnd) {
    dir_.WriteFile("x.exe", "0123456789");
    HFILE hf = 0;
    ASSERT_EQ(OpenForReading("x.exe", &hf), NO_ERROR);
    // Each move starts where the one before left the pointer, so the order matters: 3, then 3 + 2
    // = 5, then 10 - 4 = 6 from the end, then 6 - 6 = 0.
    const struct {
        LONGLONG ib;
        ULONG method;
        LONGLONG at;
    } moves[] = {{3, FILE_BEGIN, 3}, {2, FILE_CURRENT, 5}, {-4, FILE_END, 6}, {-6, FILE_CURRENT, 0}};
    for (const auto& move : moves) {
        LONGLONG at = -1;
        ASSERT_EQ(DosSetFilePtrL(hf, move.ib, move.method, &at), NO_ERROR);
        EXPECT_EQ(at, move.at);
    }
    char ch = 0;
    ULONG actual = 0;
    // The new position may be left unasked with a null pointer. Reading '7' moves the pointer to
    // 8, which the refused seek below must keep.
    ASSERT_EQ(DosSetFilePtrL(hf, 7, FILE_BEGIN, nullptr), NO_ERROR);
    ASSERT_EQ(DosRead(hf, &ch, 1, &actual), NO_ERROR);
    EXPECT_EQ(ch, '7');
    // Before the start is refused and leaves the pointer where it was.
    EXPECT_EQ(DosSetFilePtrL(hf, -1, FILE_BEGIN, nullptr), ERROR_NEGATIVE_SEEK);
    ASSERT_EQ(DosRead(hf, &ch, 1, &actual), NO_ERROR);
    EXPECT_EQ(ch, '8');
    EXPECT_EQ(DosSetFilePtrL(hf, 0, 3, nullptr), ERROR_INVALID_FUNCTION);
    DosClose(hf);
    EXPECT_EQ(DosSetFilePtrL(hf, 0, FILE_BEGIN, nullptr), ERROR_INVALID_HANDLE);
}

// Files of /proc deliver about a page per read call, so a long read must gather many pieces.
TEST_F(DosFileTest, GathersShortReads) {
    const size_t want = 200000;
    int fd = open("/proc/kallsyms", O_RDONLY);
    if (fd < 0) GTEST_SKIP() << "no /proc/kallsyms";
    std::string expected(want, '\0');
    size_t got = 0;
    // Stops when the buffer is full, at the end of the file (0) or on an error (-1); the last two
    // leave got below want and skip the test.
    for (ssize_t n; got < want && (n = read(fd, expected.data() + got, want - got)) > 0;) got += n;
    close(fd);
    if (got < want) GTEST_SKIP() << "/proc/kallsyms is short";

    HFILE hf = 0;
    ASSERT_EQ(OpenForReading("/proc/kallsyms", &hf), NO_ERROR);
    std::string read(want, '\0');
    ULONG actual = 0;
    EXPECT_EQ(DosRead(hf, read.data(), want, &actual), NO_ERROR);
    EXPECT_EQ(actual, want);
    EXPECT_TRUE(read == expected);
    DosClose(hf);
}

// A file that shrinks after its size was taken yields the bytes that are left.
TEST_F(DosFileTest, ShrunkenFileReportsWhatWasRead) {
    dir_.WriteFile("s.ico", std::string(1000, 'a'));
    HFILE hf = 0;
    ASSERT_EQ(OpenForReading("s.ico", &hf), NO_ERROR);
    FILESTATUS3 status{};
    ASSERT_EQ(DosQueryFileInfo(hf, FIL_STANDARD, &status, sizeof status), NO_ERROR);
    // status still holds 1000, so the read below asks for 1000 bytes when only 600 are left.
    ASSERT_EQ(truncate("s.ico", 600), 0);
    std::string buffer(status.cbFile, '\0');
    ULONG actual = 0;
    EXPECT_EQ(DosRead(hf, buffer.data(), status.cbFile, &actual), NO_ERROR);
    EXPECT_EQ(actual, 600u);
    DosClose(hf);
}

// Everything that is not a regular file is refused at once; a FIFO without a writer must not
// block the caller.
TEST_F(DosFileTest, RefusesWhatIsNotARegularFile) {
    dir_.MakeDir("dir.ico");
    ASSERT_EQ(mkfifo("fifo.ico", 0644), 0);
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string socketPath = dir_ / "sock.ico";
    // Strictly less leaves room for the terminating zero, which copy does not write; it comes from
    // the zeroed address.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(symlink("nowhere", "dangling.ico"), 0);

    const struct {
        const char* name;
        APIRET rc;
    } cases[] = {
        {"missing.ico", ERROR_FILE_NOT_FOUND},
        {"dangling.ico", ERROR_FILE_NOT_FOUND},
        {"dir.ico", ERROR_ACCESS_DENIED},
        {"fifo.ico", ERROR_ACCESS_DENIED},
        {"sock.ico", ERROR_ACCESS_DENIED},
        {"/dev/null", ERROR_ACCESS_DENIED},
        {"", ERROR_FILE_NOT_FOUND},
    };
    for (const auto& c : cases) {
        HFILE hf = 0;
        EXPECT_EQ(OpenForReading(c.name, &hf), c.rc) << c.name;
        // A refused open leaves the handle at its initial 0.
        EXPECT_EQ(hf, 0u) << c.name;
    }
    close(sock);
}

// Either reason alone is enough for refusal: write access with a harmless open action, or a
// replacing action with read-only access.
TEST_F(DosFileTest, OpensForReadingOnly) {
    dir_.WriteFile("x.ico", "abc");
    HFILE hf = 0;
    ULONG action = 0;
    EXPECT_EQ(DosOpen("x.ico", &hf, &action, 0, 0, OPEN_ACTION_OPEN_IF_EXISTS, OPEN_ACCESS_READWRITE, nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(DosOpen("x.ico", &hf, &action, 0, 0, OPEN_ACTION_REPLACE_IF_EXISTS, OPEN_ACCESS_READONLY, nullptr),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(hf, 0u);
}

// Sizes beyond 32 bits cannot be reported in cbFile.
TEST_F(DosFileTest, RefusesTheStatusOfAHugeFile) {
    dir_.WriteFile("huge.ico", "");
    // The low 32 bits of this size are 1, so a size cut to 32 bits would look like a valid tiny
    // file.
    if (truncate("huge.ico", (1LL << 32) + 1) != 0) GTEST_SKIP() << "no sparse files here";
    HFILE hf = 0;
    ASSERT_EQ(OpenForReading("huge.ico", &hf), NO_ERROR);
    FILESTATUS3 status{};
    // 7 is neither the true size nor its cut-off value 1, so finding it afterwards shows the
    // failed query wrote nothing to cbFile.
    status.cbFile = 7;
    EXPECT_NE(DosQueryFileInfo(hf, FIL_STANDARD, &status, sizeof status), NO_ERROR);
    EXPECT_EQ(status.cbFile, 7u);
    // An unknown level gets its own error even for this file, whose size already fails the
    // standard level.
    EXPECT_EQ(DosQueryFileInfo(hf, 2, &status, sizeof status), ERROR_INVALID_LEVEL);
    DosClose(hf);
}

}  // namespace
