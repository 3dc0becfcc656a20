// Replacing host files whole: DosReplaceHostFile, which the viewer's settings, Export Image and
// Save As write through, and the replacement under it that the tools share.
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>

#include "bsedos.h"
#include "dos/temp_dir.h"
#include "hostfile/replace_file.h"

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> Names(const std::string& dir) {
    std::set<std::string> names;
    DIR* d = opendir(dir.c_str());
    while (const dirent* e = readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
    closedir(d);
    return names;
}

mode_t ModeOf(const std::string& path, bool fFollow = true) {
    struct stat st {};
    (fFollow ? stat : lstat)(path.c_str(), &st);
    return st.st_mode;
}

APIRET Replace(const std::string& path, const std::string& bytes) {
    return DosReplaceHostFile(path.c_str(), bytes.data(), static_cast<ULONG>(bytes.size()));
}

// Names that lead to anything but a regular file are refused and stay as they were, links
// included; nothing is left beside them. A device node is made where the test may make one (as
// root); else the link leads to the machine's /dev/null.
TEST(ReplaceHostFile, WhatIsNotARegularFileIsRefusedAndStays) {
    TempDir dir;
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    dir.MakeDir("folder");
    const std::string device =
        mknod((dir / "device").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0 ? dir / "device" : "/dev/null";
    const struct {
        const char* name;
        std::string target;  // of the link made as name; none when name is the thing itself
    } cases[] = {
        {"fifo", ""},          {"folder", ""},          {"to-fifo", dir / "fifo"},
        {"to-device", device}, {"to-folder", "folder"}, {"loop-a", "loop-b"},
        {"loop-b", "loop-a"},
    };
    for (const auto& c : cases) {
        if (!c.target.empty()) {
            ASSERT_EQ(symlink(c.target.c_str(), (dir / c.name).c_str()), 0) << c.name;
        }
    }
    const std::set<std::string> before = Names(dir.path());
    for (const auto& c : cases) {
        const mode_t mode = ModeOf(dir / c.name, false);
        EXPECT_EQ(Replace(dir / c.name, "bytes"), ERROR_ACCESS_DENIED) << c.name;
        EXPECT_EQ(ModeOf(dir / c.name, false), mode) << c.name;
    }
    EXPECT_TRUE(S_ISCHR(ModeOf(device))) << "the device stays a device";
    EXPECT_EQ(Names(dir.path()), before) << "no temporary file is left";
    EXPECT_EQ(Replace("relative/name", "bytes"), ERROR_INVALID_PARAMETER);
}

// A file keeps its permissions, a private one stays private whatever the umask; a link to a file
// stays a link and the file it leads to, in another folder, is what changes.
TEST(ReplaceHostFile, KeepsTheModeAndFollowsALinkToAFile) {
    TempDir dir;
    dir.MakeDir("elsewhere");
    dir.WriteFile("private", "old");
    ASSERT_EQ(chmod((dir / "private").c_str(), 0600), 0);
    dir.WriteFile("elsewhere/shared", "old");
    ASSERT_EQ(chmod((dir / "elsewhere/shared").c_str(), 0664), 0);
    ASSERT_EQ(symlink("elsewhere/shared", (dir / "link").c_str()), 0);
    const mode_t umaskWas = umask(0077);
    EXPECT_EQ(Replace(dir / "private", "new private"), NO_ERROR);
    EXPECT_EQ(Replace(dir / "link", "new shared"), NO_ERROR);
    EXPECT_EQ(Replace(dir / "fresh", "new"), NO_ERROR);
    umask(umaskWas);
    EXPECT_EQ(ReadAll(dir / "private"), "new private");
    EXPECT_EQ(ModeOf(dir / "private") & 07777, 0600u);
    EXPECT_TRUE(S_ISLNK(ModeOf(dir / "link", false)));
    EXPECT_EQ(ReadAll(dir / "elsewhere/shared"), "new shared");
    EXPECT_EQ(ModeOf(dir / "elsewhere/shared") & 07777, 0664u);
    EXPECT_EQ(ModeOf(dir / "fresh") & 07777, 0600u) << "a new file gets the process's default";
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"elsewhere", "fresh", "link", "private"}));
    EXPECT_EQ(Names(dir / "elsewhere"), (std::set<std::string>{"shared"}));
}

// A write that fails half way (a file size limit, as a full disk would) leaves the old file as it
// was and nothing beside it.
TEST(ReplaceHostFile, AFailedWriteLeavesTheOldFileAndNothingElse) {
    TempDir dir;
    dir.WriteFile("file", "old");
    rlimit was{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
    const auto handlerWas = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = was;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const APIRET rc = Replace(dir / "file", std::string(100000, 'x'));
    setrlimit(RLIMIT_FSIZE, &was);
    std::signal(SIGXFSZ, handlerWas);
    EXPECT_EQ(rc, ERROR_DISK_FULL);
    EXPECT_EQ(ReadAll(dir / "file"), "old");
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"file"}));
}

// Two writers of one name at once each write a file of their own: every write succeeds and the
// name always holds one of them whole.
TEST(ReplaceHostFile, TwoWritersOfOneNameDoNotClash) {
    TempDir dir;
    const std::string path = dir / "shared";
    const std::string a(50000, 'a'), b(70000, 'b');
    int cFailed = 0;
    std::thread other([&] {
        for (int i = 0; i < 200; i++) cFailed += Replace(path, b) != NO_ERROR;
    });
    int cFailedHere = 0, cTorn = 0;
    for (int i = 0; i < 200; i++) {
        cFailedHere += Replace(path, a) != NO_ERROR;
        const std::string now = ReadAll(path);
        cTorn += now != a && now != b;
    }
    other.join();
    EXPECT_EQ(cFailed + cFailedHere, 0);
    EXPECT_EQ(cTorn, 0);
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"shared"}));
}

// Names in a tree that a writer must not leave (the export tool's output folder): a link there is
// refused and stays, whatever it leads to, with the reason in words.
TEST(ReplaceFileAt, LinksRefusedStayLinks) {
    TempDir dir;
    dir.WriteFile("victim", "keep");
    ASSERT_EQ(symlink((dir / "victim").c_str(), (dir / "00.png").c_str()), 0);
    const int dirFd = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(dirFd, 0);
    hostfile::ReplaceError error;
    EXPECT_FALSE(hostfile::ReplaceFileAt(dirFd, "00.png", "png", 3, {hostfile::Links::Refuse, false}, error));
    EXPECT_EQ(error.errnum, 0);
    EXPECT_EQ(error.reason, "it is a symbolic link");
    EXPECT_TRUE(hostfile::ReplaceFileAt(dirFd, "01.png", "png", 3, {hostfile::Links::Refuse, false}, error));
    close(dirFd);
    EXPECT_TRUE(S_ISLNK(ModeOf(dir / "00.png", false)));
    EXPECT_EQ(ReadAll(dir / "victim"), "keep");
    EXPECT_EQ(ReadAll(dir / "01.png"), "png");
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"00.png", "01.png", "victim"}));
}

}  // namespace
