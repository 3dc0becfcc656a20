// The command line: its options and URIs as a table, a file opened at start as if chosen in the
// Open dialog, and the message box that says why a chosen file shows nothing.
#include <string>

#include "app/program_run.h"
#include "dos/drive_table.h"
#include "dos/temp_dir.h"
#include "opendlg/opendlg.h"

namespace {

using apptest::ColourImage;
using apptest::FailureBox;
using apptest::RunProgramWith;
using apptest::TakeFailureBox;
using apptest::Title;

struct Parsed {
    int iExit;
    std::string file;  // "(none)" when no file was given
    std::string out, err;
};

Parsed Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "tarvelo");
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    PCSZ pszFile = nullptr;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    int iExit = ParseCommandLine(static_cast<int>(argv.size()), argv.data(), &pszFile);
    Parsed parsed{iExit, pszFile ? pszFile : "(none)", "", ""};
    parsed.out = ::testing::internal::GetCapturedStdout();
    parsed.err = ::testing::internal::GetCapturedStderr();
    return parsed;
}

TEST(CommandLine, OptionsFilesAndUris) {
    const struct {
        std::vector<std::string> args;
        int iExit;
        std::string file;
    } cases[] = {
        {{}, -1, "(none)"},
        {{"a.ico"}, -1, "a.ico"},
        {{"-"}, -1, "-"},
        {{"--", "--help"}, -1, "--help"},
        {{"--help"}, 0, "(none)"},
        {{"--version"}, 0, "(none)"},
        {{"--bogus"}, 2, "(none)"},
        {{"-x", "a.ico"}, 2, "(none)"},
        {{"a.ico", "b.ico"}, 2, "a.ico"},
        {{"file:///tmp/a%20b.ico"}, -1, "/tmp/a b.ico"},
        {{"FILE:///tmp/%E2%82%AC.ico"}, -1, "/tmp/\xE2\x82\xAC.ico"},
        {{"file://localhost/tmp/a.ico"}, -1, "/tmp/a.ico"},
        {{"file://elsewhere/tmp/a.ico"}, 2, "(none)"},
        {{"file:/tmp/a.ico"}, 2, "(none)"},
        {{"file:///tmp/a%2.ico"}, 2, "(none)"},
        {{"file:///tmp/a%zz.ico"}, 2, "(none)"},
        {{"file:///tmp/a%00.ico"}, 2, "(none)"},
        {{"file:///tmp/a.ico#frag"}, 2, "(none)"},
    };
    for (const auto& c : cases) {
        std::string what = c.args.empty() ? "(no arguments)" : c.args[0];
        Parsed parsed = Parse(c.args);
        EXPECT_EQ(parsed.iExit, c.iExit) << what;
        EXPECT_EQ(parsed.file, c.file) << what;
        if (c.iExit == 2) {
            EXPECT_NE(parsed.err.find("tarvelo"), std::string::npos) << what;
            EXPECT_TRUE(parsed.out.empty()) << what;
        }
    }
    EXPECT_EQ(Parse({"--help"}).out.rfind("usage: tarvelo [FILE]\n", 0), 0u);
    EXPECT_EQ(Parse({"--version"}).out, "tarvelo " TARVELO_VERSION "\n");
    EXPECT_NE(Parse({"--bogus"}).err.find("usage: tarvelo [FILE]"), std::string::npos);
}

class StartFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::dos::SetDriveTable({{'C', dir_.path()}, {'D', dir_ / "d"}}, 'C');
        dir_.MakeDir("d");
        dir_.MakeDir("d/icons");
        dir_.WriteFile("d/icons/sun ray.ico",
                       fixture::AsString(fixture::Os2Array(fixture::Os2::V2, {ColourImage(32, 32)})));
    }
    void TearDown() override { platform::dos::ResetDriveTable(); }

    // What the program shows once it has started with that file.
    struct Started {
        std::string title, failure, dir;
        ULONG disk = 0;
        LONG cImages = -1;
    };
    Started Start(const std::string& path) {
        Started started;
        EXPECT_EQ(RunProgramWith({[&] {
                                     started.failure = TakeFailureBox();
                                     started.title = Title();
                                     started.cImages = cImages;
                                     ULONG ulMap = 0, cb = CCHMAXPATH;
                                     char sz[CCHMAXPATH] = "";
                                     DosQueryCurrentDisk(&started.disk, &ulMap);
                                     DosQueryCurrentDir(0, reinterpret_cast<PBYTE>(sz), &cb);
                                     started.dir = sz;
                                 }},
                                 path.c_str()),
                  0);
        return started;
    }

    TempDir dir_;
};

// Relative and absolute paths and a URI all open the file on its drive and in its directory.
TEST_F(StartFileTest, OpensTheFileInItsDirectory) {
    std::string uri = "file://" + dir_.path() + "/d/icons/sun%20ray.ico";
    std::vector<char> uriBytes(uri.begin(), uri.end());
    uriBytes.push_back('\0');
    char* argv[] = {const_cast<char*>("tarvelo"), uriBytes.data()};
    PCSZ pszFromUri = nullptr;
    ASSERT_EQ(ParseCommandLine(2, argv, &pszFromUri), -1);

    for (const std::string& path :
         {std::string("d/icons/sun ray.ico"), dir_ / "d/icons/sun ray.ico", std::string(pszFromUri)}) {
        platform::dos::SetDriveTable({{'C', dir_.path()}, {'D', dir_ / "d"}}, 'C');
        Started started = Start(path);
        EXPECT_EQ(started.failure, "") << path;
        EXPECT_EQ(started.title, "Tarvelo - sun ray.ico [OS/2 2.x format]") << path;
        EXPECT_EQ(started.cImages, 1) << path;
        EXPECT_EQ(started.disk, 4u) << path;  // D:
        EXPECT_EQ(started.dir, "icons") << path;
        EXPECT_STREQ(szFileName, "sun ray.ico");
    }
}

TEST_F(StartFileTest, AMissingFileIsSaidAndTheWindowStartsEmpty) {
    for (const std::string& path : {std::string("d/icons/gone.ico"), std::string("nowhere/gone.ico")}) {
        Started started = Start(path);
        EXPECT_EQ(started.failure, "\"gone.ico\" cannot be found.") << path;
        EXPECT_EQ(started.title, "Tarvelo") << path;
        EXPECT_EQ(started.cImages, 0) << path;
    }
}

}  // namespace
