// tarvelo-make as a command: what its options do to the file it makes, the inputs and outputs it
// refuses (one line, status 1, nothing left behind) and the command lines it refuses (status 2).
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "dos/temp_dir.h"
#include "iconfile/iconfile.h"
#include "support/icon_builder.h"

using fixture::Bytes;

namespace {

// Holds what one run of the command gave: its exit status, or -1 when the process did not exit
// normally, and everything it wrote to stderr.
struct MakeRun {
    int status;
    std::string err;
};

// A file that cannot be opened reads as an empty string, so a missing file and an empty one look
// alike to the caller.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sorted because readdir promises no order and the tests compare whole lists with ==. A folder
// that cannot be opened gives an empty list, and subfolders are named but not entered.
std::vector<std::string> Names(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* entry = readdir(d))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..") names.push_back(entry->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

class MakeTest : public ::testing::Test {
protected:
    // The shell splits args, so each caller joins options and paths with spaces and nothing is
    // quoted. Stderr goes to io_ rather than dir_, or the capture file itself would show up in the
    // listings of dir_ that the tests compare.
    MakeRun Make(const std::string& args) {
        const std::string errFile = io_.path() + "/stderr";
        const int status = std::system((std::string(TARVELO_MAKE) + " " + args + " 2>" + errFile).c_str());
        // std::system returns a wait status, not the exit code, hence the unpacking before a test
        // can compare it with 0, 1 or 2.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadWhole(errFile)};
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        dir_.WriteFile(name, bytes);
        return dir_ / name;
    }
    DecodedFile Decode(const std::string& path, bool fIconFile) {
        const std::string bytes = ReadWhole(path);
        DecodedFile decoded;
        const BACKDROP white = {0xFFFFFF, 0xFFFFFF, 0};
        DecodeIconImages((const BYTE*)bytes.data(), (ULONG)bytes.size(), fIconFile, white, decoded);
        return decoded;
    }

    TempDir dir_;
    TempDir io_;
};

// A 32 x 32 picture: opaque red, a column of magenta, a transparent corner.
std::string PicturePng() {
    std::vector<uint32_t> argb(32 * 32, 0xFFFF0000);
    // Column 7 in each of the 32 rows, so exactly 32 pels carry the colour that --invert FF00FF
    // names; the pointer test counts them.
    for (int y = 0; y < 32; ++y) argb[(size_t)y * 32 + 7] = 0xFFFF00FF;
    argb[0] = 0x00000000;
    return fixture::AsString(fixture::EncodePng(32, 32, argb));
}

TEST_F(MakeTest, OptionsShapeThePointer) {
    const std::string png = Write("in.png", PicturePng());
    const std::string ptr = dir_ / "out.ptr";
    const MakeRun run = Make("--hotspot 3,4 --invert FF00FF --sizes 16,32 " + png + " " + ptr);
    ASSERT_EQ(run.status, 0) << run.err;
    const DecodedFile decoded = Decode(ptr, FALSE);
    ASSERT_EQ(decoded.images.size(), 2u);
    EXPECT_EQ(decoded.images[0].cx, 16);
    EXPECT_EQ(decoded.images[1].cx, 32);
    EXPECT_EQ(decoded.images[1].info.type, IMAGETYPE_COLORPOINTER);
    EXPECT_EQ(decoded.images[1].cInverted, 32u);
    const ICONIMAGEINFO &small = decoded.images[0].info, &large = decoded.images[1].info;
    // The hotspot holds as given at 32 x 32 and is halved at 16 x 16, rounding down: 3 * 16 / 32
    // gives 1 and 4 * 16 / 32 gives 2.
    EXPECT_EQ(std::make_pair(large.xHotspot, large.yHotspot), std::make_pair(LONG{3}, LONG{4}));
    EXPECT_EQ(std::make_pair(small.xHotspot, small.yHotspot), std::make_pair(LONG{1}, LONG{2}));
}

// A bad INPUT or an OUTPUT that cannot be written: one line naming the file and why, status 1,
// and no OUTPUT, nor anything else, left in its folder.
TEST_F(MakeTest, BadFilesFailAndLeaveNothing) {
    const std::string png = Write("good.png", PicturePng());
    // Sixty bytes keep the PNG signature (8) and the header chunk (25), so the file is still
    // recognisable as a PNG but breaks off after them.
    const std::string damaged = Write("damaged.png", PicturePng().substr(0, 60));
    const std::string text = Write("notes.ico", "These are not the icons you are looking for.\n");
    mkdir((dir_ / "folder.ico").c_str(), 0755);
    struct Case {
        std::string input;
        std::string output;
        std::string named;  // the file the message names
        std::string reason;
    } cases[] = {
        {damaged, dir_ / "out.ico", damaged, "damaged PNG"},
        {text, dir_ / "out.ico", text, "is not an icon or pointer file"},
        {png, dir_ / "folder.ico", dir_ / "folder.ico", "cannot be written: it is a directory"},
        {png, dir_ / "missing/out.ico", dir_ / "missing/out.ico", "cannot be written"},
        {dir_ / "gone.png", dir_ / "out.ico", dir_ / "gone.png", "cannot be found"},
    };
    // Taken once the inputs and folder.ico exist, so that only what a run adds or removes makes a
    // difference.
    const std::vector<std::string> before = Names(dir_.path());
    for (const Case& c : cases) {
        const MakeRun run = Make(c.input + " " + c.output);
        EXPECT_EQ(run.status, 1) << c.reason;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        // rfind with position 0 matches only at the start of the text, and the space after the
        // name makes sure the whole path was printed.
        EXPECT_EQ(run.err.rfind("tarvelo-make: " + c.named + " ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        // Compared after every run, so a leftover is reported under the case that made it.
        EXPECT_EQ(Names(dir_.path()), before) << c.reason;
    }
}

// One side more than a file holds images.
std::string TooManySides() {
    std::string sides = "16";
    // The sides are all equal, so the refusal expected for this list means that repeats count
    // towards the limit.
    for (int i = 0; i < MAX_IMAGES; ++i) sides += ",16";
    return sides;
}

TEST_F(MakeTest, BadCommandLinesGetUsage) {
    const std::string png = Write("in.png", PicturePng());
    const std::string out = dir_ / "out.ico";
    // The input is a readable picture throughout, so status 2 has to come from the command line.
    // The last entry is the input alone, with no output.
    for (const std::string& args : {"--colours 7 " + png + " " + out, "--alpha " + png + " " + out,
                                    "--to windows --format 1.x " + png + " " + out, png + " " + dir_ / "out.png",
                                    "--hotspot 1,2 " + png + " " + out, "--sizes 0,16 " + png + " " + out,
                                    "--sizes " + TooManySides() + " " + png + " " + out,
                                    "--matte red " + png + " " + out, "--frobnicate " + png + " " + out, png}) {
        const MakeRun run = Make(args);
        EXPECT_EQ(run.status, 2) << args;
        EXPECT_NE(run.err.find("usage: tarvelo-make"), std::string::npos) << args;
    }
    EXPECT_EQ(Names(dir_.path()), std::vector<std::string>{"in.png"});
}

}  // namespace
