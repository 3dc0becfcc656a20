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

// What one call of ParseCommandLine gave back and printed, held as plain strings so that a table
// row can be compared with it directly.
struct Parsed {
    // -1 lets the program go on to its window, 0 ends it after --help or --version, and 2 ends it
    // after an unknown option.
    int iExit;
    std::string files;  // the files given, each followed by "|"
    std::string out, err;
};

// Takes args by value because argv needs writable characters. The files are joined into a string
// before args goes out of scope, so no pointer into it leaves the function.
Parsed Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "tarvelo");
    // The pointers are gathered only once the program name is in place: inserting at the front
    // moves the strings, and pointers taken earlier would dangle.
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    std::vector<PCSZ> files;
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    int iExit = ParseCommandLine(static_cast<int>(argv.size()), argv.data(), files);
    Parsed parsed{iExit, "", "", ""};
    for (PCSZ pszFile : files) parsed.files += std::string(pszFile) + "|";
    // Fetching the output also ends the capture. Both streams must be fetched before the next call
    // of Parse, as GoogleTest allows one capture of each at a time.
    parsed.out = ::testing::internal::GetCapturedStdout();
    parsed.err = ::testing::internal::GetCapturedStderr();
    return parsed;
}

// Only options can be wrong on the command line: names and URIs are the window's to judge.
TEST(CommandLine, OptionsAndFiles) {
    // A lone "-" counts as a file, and "--" ends the options: behind it "--help" and "-x" come out
    // as "--help|-x|". An option is still recognised after a file name.
    const struct {
        std::vector<std::string> args;
        int iExit;
        std::string files;
    } cases[] = {
        {{}, -1, ""},
        {{"a.ico"}, -1, "a.ico|"},
        {{"a.ico", "b.ico", "file:///c.ico"}, -1, "a.ico|b.ico|file:///c.ico|"},
        {{"-"}, -1, "-|"},
        {{"--", "--help", "-x"}, -1, "--help|-x|"},
        {{"file://elsewhere/tmp/a.ico"}, -1, "file://elsewhere/tmp/a.ico|"},
        {{"--help"}, 0, ""},
        {{"a.ico", "--version"}, 0, ""},
        {{"--bogus"}, 2, ""},
        {{"a.ico", "-x"}, 2, ""},
    };
    for (const auto& c : cases) {
        std::string what = c.args.empty() ? "(no arguments)" : c.args[0];
        Parsed parsed = Parse(c.args);
        EXPECT_EQ(parsed.iExit, c.iExit) << what;
        // The files column counts only where the program would go on; for exits 0 and 2 it is not
        // compared.
        if (c.iExit == -1) {
            EXPECT_EQ(parsed.files, c.files) << what;
        }
        if (c.iExit == 2) {
            EXPECT_NE(parsed.err.find("tarvelo"), std::string::npos) << what;
            EXPECT_TRUE(parsed.out.empty()) << what;
        }
    }
    // rfind from position 0 can match only at the very start, so this checks how the text begins.
    EXPECT_EQ(Parse({"--help"}).out.rfind("usage: tarvelo [FILE...]\n", 0), 0u);
    EXPECT_EQ(Parse({"--version"}).out, "tarvelo " TARVELO_VERSION "\n");
    EXPECT_NE(Parse({"--bogus"}).err.find("usage: tarvelo [FILE...]"), std::string::npos);
}

TEST(FileUri, PathsOfThisMachineAndWhatCannotBeOne) {
    // The scheme matches in either case and the host may be empty or localhost. Escapes become raw
    // bytes, so %ff passes although it is not valid UTF-8, while %00 is refused because it would
    // end the C string early.
    const struct {
        const char* uri;
        const char* path;  // nullptr: refused
    } cases[] = {
        {"file:///tmp/a%20b.ico", "/tmp/a b.ico"},
        {"FILE:///tmp/%E2%82%AC.ico", "/tmp/\xE2\x82\xAC.ico"},
        {"file://localhost/tmp/a.ico", "/tmp/a.ico"},
        {"file:///tmp/%ff.ico", "/tmp/\xFF.ico"},
        {"file://elsewhere/tmp/a.ico", nullptr},
        {"file:/tmp/a.ico", nullptr},
        {"file:///tmp/a%2.ico", nullptr},
        {"file:///tmp/a%zz.ico", nullptr},
        {"file:///tmp/a%00.ico", nullptr},
        {"file:///tmp/a.ico#frag", nullptr},
    };
    for (const auto& c : cases) {
        std::string path(c.uri);
        EXPECT_TRUE(IsFileUri(c.uri)) << c.uri;
        // With NULL for the buffer only the verdict is asked for; the second call writes the path.
        EXPECT_EQ(DecodeFileUri(c.uri, NULL), c.path != nullptr) << c.uri;
        if (c.path && DecodeFileUri(c.uri, path.data())) {
            EXPECT_STREQ(path.c_str(), c.path) << c.uri;
        }
    }
    EXPECT_FALSE(IsFileUri("/tmp/file:a.ico"));
}

class StartFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // D: lies inside C:'s directory, so a file under d could be named through either drive;
        // the tests expect D:, the closer one.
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
        // Stays -1 if the step never runs, which keeps that apart from a window that came up with
        // 0 images.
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
                                     // Disks count from 1 for A:, so D: is 4. Drive 0 in the next
                                     // call means the current one, and its directory comes back
                                     // without drive letter or leading backslash, hence "icons".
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
    const std::string uri = "file://" + dir_.path() + "/d/icons/sun%20ray.ico";
    for (const std::string& path : {std::string("d/icons/sun ray.ico"), dir_ / "d/icons/sun ray.ico", uri}) {
        // Opening the file makes D: current. Going back to C: before each path keeps one run's
        // result from satisfying the next run's check.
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
    // The message names the full path tried, also where the directory is missing.
    const struct {
        std::string path, text;
    } cases[] = {
        {"d/icons/gone.ico", "\"D:\\icons\\gone.ico\" cannot be found."},
        {dir_ / "nowhere/gone.ico", "\"C:\\nowhere\\gone.ico\" cannot be found."},
    };
    for (const auto& [path, text] : cases) {
        Started started = Start(path);
        EXPECT_EQ(started.failure, text) << path;
        EXPECT_EQ(started.title, "Tarvelo") << path;
        EXPECT_EQ(started.cImages, 0) << path;
    }
}

// The first file that shows is shown, whatever failed before it; each failure before it gets its
// box, in the order given, and a URI of another scheme is no local file.
TEST_F(StartFileTest, TheFirstFileThatShowsIsShownAfterTheFailuresBeforeIt) {
    dir_.WriteFile("notes.ico", "not an icon");
    // These strings are named because files holds bare pointers into them, which must stay valid
    // for the whole run.
    const std::string gone = dir_ / "gone.ico", notes = dir_ / "notes.ico", sun = dir_ / "d/icons/sun ray.ico";
    const std::vector<PCSZ> files = {gone.c_str(), "http://example.com/y.ico", notes.c_str(), sun.c_str(),
                                     "ftp://host/z.ico"};
    std::vector<std::string> boxes;
    std::string title;
    LONG cShown = 0;
    apptest::Steps steps;
    // One box is taken per step. The fifth take comes back empty, which shows that no further box
    // followed the four expected.
    for (int i = 0; i < 5; i++) steps.push_back([&] { boxes.push_back(TakeFailureBox()); });
    steps.push_back([&] {
        title = Title();
        cShown = cImages;
    });
    EXPECT_EQ(apptest::RunProgramWithFiles(steps, files), 0);
    // The ftp URI stands behind the file that is shown and still gets its box, after those of the
    // earlier failures.
    EXPECT_EQ(boxes, (std::vector<std::string>{"\"C:\\gone.ico\" cannot be found.",
                                               "\"http://example.com/y.ico\" is not a local file.",
                                               "\"C:\\notes.ico\" is not an icon or pointer file.",
                                               "\"ftp://host/z.ico\" is not a local file.", ""}));
    EXPECT_EQ(title, "Tarvelo - sun ray.ico [OS/2 2.x format]");
    EXPECT_EQ(cShown, 1);
}

}  // namespace
