// tarvelo-thumbnailer: which image it takes, how it scales, and as a command: transparency,
// inverted pels, URIs, and hostile files that must leave OUTPUT as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <sstream>

#include "dos/temp_dir.h"
#include "support/read_rgba.h"
#include "support/amplifying_files.h"
#include "support/peak_memory.h"
#include "support/program_builder.h"
#include "tarvelo-thumbnailer/thumbnail.h"

using namespace fixture;

namespace {

// An opaque image of the given size whose pels hold cColours distinct colours, stored at
// cBitCount bits per pel (8 for a colour image, 1 for a monochrome one, unless said).
DecodedImage Picture(LONG cx, LONG cy, BOOL fColor, uint32_t cColours, USHORT cBitCount = 0) {
    DecodedImage image;
    image.cx = cx;
    image.cy = cy;
    image.fColor = fColor;
    image.info.cBitCount = cBitCount ? cBitCount : fColor ? 8 : 1;
    for (LONG i = 0; i < cx * cy; ++i) {
        const uint32_t pel = static_cast<uint32_t>(i) % cColours * 0x010203u;
        image.rgba.insert(image.rgba.end(), {static_cast<uint8_t>(pel >> 16), static_cast<uint8_t>(pel >> 8),
                                             static_cast<uint8_t>(pel), 255});
    }
    return image;
}

TEST(ChooseThumbnailImage, SmallestAtLeastTheSizeElseTheLargestThenTheDeepestThenTheMostColours) {
    struct Case {
        const char* what;
        std::vector<DecodedImage> images;
        LONG lSize;
        LONG iExpected;
    };
    const DecodedImage mono32 = Picture(32, 32, FALSE, 2), colour32 = Picture(32, 32, TRUE, 16);
    const Case cases[] = {
        {"exactly the size", {Picture(16, 16, TRUE, 16), colour32, Picture(48, 48, TRUE, 16)}, 32, 1},
        {"the next larger", {Picture(48, 48, TRUE, 16), Picture(16, 16, TRUE, 16), colour32}, 24, 2},
        {"none large enough: the largest", {Picture(16, 16, TRUE, 16), Picture(48, 48, TRUE, 16), colour32}, 256, 1},
        {"all larger: the smallest", {Picture(64, 64, TRUE, 16), colour32}, 16, 1},
        {"colour before monochrome", {mono32, colour32, mono32}, 32, 1},
        {"then the most colours", {colour32, Picture(32, 32, TRUE, 200), Picture(32, 32, TRUE, 40)}, 32, 1},
        {"more bits per pel before more colours",
         {Picture(32, 32, TRUE, 5, 4), Picture(32, 32, TRUE, 5, 8), Picture(32, 32, TRUE, 16, 4)},
         32,
         1},
        {"all alike: the first", {colour32, colour32}, 32, 0},
        {"the longer side counts", {Picture(64, 16, TRUE, 16), Picture(48, 48, TRUE, 16)}, 56, 0},
        {"no image", {}, 32, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(ChooseThumbnailImage(c.images, c.lSize), c.iExpected) << c.what;
}

TEST(ScaleImageToFit, NeverUpAndAveragesWhatEachPelCovers) {
    const DecodedImage small = Picture(16, 8, TRUE, 7);
    const DecodedImage same = ScaleImageToFit(small, 16);
    EXPECT_EQ(same.rgba, small.rgba);
    EXPECT_EQ(ScaleImageToFit(small, 128).cx, 16);

    // 4 x 2 to 2 x 1: the left 2 x 2 block is half transparent black, half opaque red; the right
    // block is transparent throughout.
    DecodedImage image;
    image.cx = 4;
    image.cy = 2;
    image.fColor = TRUE;
    const uint8_t clear[4] = {0, 0, 0, 0}, red[4] = {0xFF, 0, 0, 0xFF};
    for (const uint8_t* pel : {clear, red, clear, clear, red, clear, clear, clear})
        image.rgba.insert(image.rgba.end(), pel, pel + 4);
    const DecodedImage scaled = ScaleImageToFit(image, 2);
    ASSERT_EQ(scaled.cx, 2);
    ASSERT_EQ(scaled.cy, 1);
    EXPECT_EQ(scaled.rgba, (std::vector<uint8_t>{0xFF, 0, 0, 128, 0, 0, 0, 0})) << "transparent pels lend no colour";

    // The longer side becomes the size; the shorter keeps the proportion.
    const DecodedImage wide = ScaleImageToFit(Picture(300, 100, TRUE, 3), 120);
    EXPECT_EQ(wide.cx, 120);
    EXPECT_EQ(wide.cy, 40);
}

struct ThumbnailRun {
    int status;
    std::string err;
};

class ThumbnailerTest : public ::testing::Test {
protected:
    ThumbnailRun Thumbnail(const std::string& args) {
        const std::string errFile = dir_ / "stderr";
        const int status = std::system((std::string(TARVELO_THUMBNAILER) + " " + args + " 2>" + errFile).c_str());
        std::ifstream in(errFile);
        std::stringstream ss;
        ss << in.rdbuf();
        std::remove(errFile.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ss.str()};
    }
    std::string Write(const std::string& name, const Bytes& bytes) {
        dir_.WriteFile(name, AsString(bytes));
        return dir_ / name;
    }
    // Names in the directory that a thumbnailer left behind while writing: ".OUTPUT.*.tarvelo-part".
    std::vector<std::string> Leftovers() {
        std::vector<std::string> names;
        DIR* d = opendir(dir_.path().c_str());
        while (dirent* e = readdir(d))
            if (e->d_name[0] == '.' && std::strstr(e->d_name, ".tarvelo-part")) names.push_back(e->d_name);
        closedir(d);
        return names;
    }

    TempDir dir_;
};

// An 8 x 8 Windows icon, 24 bits per pel, the same in every row: columns 0-3 transparent (AND 1,
// black), 4-5 inverting (AND 1, white), 6-7 opaque red (AND 0).
Bytes TransparentInvertedOpaque() {
    WinImage img;
    img.cx = img.cy = 8;
    img.bitCount = 24;
    Bytes pels, mask;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const uint32_t bgr = x < 4 ? 0x000000 : x < 6 ? 0xFFFFFF : 0x0000FF;
            pels.push_back(static_cast<uint8_t>(bgr >> 16));
            pels.push_back(static_cast<uint8_t>(bgr >> 8));
            pels.push_back(static_cast<uint8_t>(bgr));
        }
        mask.insert(mask.end(), {0xFC, 0, 0, 0});
    }
    img.xorBits = pels;
    img.andBits = mask;
    return WinFile(1, {img});
}

TEST_F(ThumbnailerTest, TransparentPelsGetAlphaZeroAndInvertedOnesShowAsOverWhite) {
    const std::string input = Write("mixed.ico", TransparentInvertedOpaque());
    struct Case {
        const char* size;
        uint32_t cx;
        std::vector<uint32_t> row;  // every row alike
    };
    const Case cases[] = {
        {"8", 8, {0, 0, 0, 0, 0xFF000000, 0xFF000000, 0xFFFF0000, 0xFFFF0000}},
        {"64", 8, {0, 0, 0, 0, 0xFF000000, 0xFF000000, 0xFFFF0000, 0xFFFF0000}},
        {"4", 4, {0, 0, 0xFF000000, 0xFFFF0000}},
    };
    for (const Case& c : cases) {
        const std::string output = dir_ / (std::string("out") + c.size + ".png");
        const ThumbnailRun run = Thumbnail(std::string("-s ") + c.size + " " + input + " " + output);
        ASSERT_EQ(run.status, 0) << run.err;
        uint32_t cx = 0, cy = 0;
        png_uint_32 format = 0;
        const std::vector<uint32_t> pels = ReadRgba(output, &cx, &cy, &format);
        EXPECT_EQ(format, static_cast<png_uint_32>(PNG_FORMAT_RGBA)) << "an alpha channel";
        ASSERT_EQ(cx, c.cx) << "size " << c.size;
        ASSERT_EQ(cy, c.cx) << "size " << c.size;
        for (uint32_t y = 0; y < cy; ++y)
            for (uint32_t x = 0; x < cx; ++x) {
                const uint32_t pel = pels[y * cx + x];
                // A transparent pel's colour does not matter.
                EXPECT_EQ(pel >> 24 ? pel : 0, c.row[x]) << "size " << c.size << " at " << x << "," << y;
            }
    }
    EXPECT_TRUE(Leftovers().empty());
}

// A 32-bit entry with alpha keeps it: 4 x 4, column x of alpha 0, 64, 192, 255, all blue. At
// size 2 each pel averages a 2 x 2 block's alpha, and its colour stays blue.
TEST_F(ThumbnailerTest, PartlyTransparentPelsKeepTheFilesAlpha) {
    WinImage img;
    img.cx = img.cy = 4;
    img.bitCount = 32;
    Bytes pels;
    for (int i = 0; i < 16; ++i) pels.insert(pels.end(), {0xFF, 0, 0, std::array<uint8_t, 4>{0, 64, 192, 255}[i % 4]});
    img.xorBits = pels;
    img.andBits = Bytes{};
    const std::string input = Write("soft.ico", WinFile(1, {img}));
    const struct {
        const char* size;
        std::vector<uint32_t> row;  // 0xAARRGGBB, every row alike
    } cases[] = {
        {"4", {0, 0x400000FF, 0xC00000FF, 0xFF0000FF}},
        {"2", {0x200000FF, 0xE00000FF}},
    };
    for (const auto& c : cases) {
        const std::string output = dir_ / (std::string("soft") + c.size + ".png");
        const ThumbnailRun run = Thumbnail(std::string("-s ") + c.size + " " + input + " " + output);
        ASSERT_EQ(run.status, 0) << run.err;
        uint32_t cx = 0, cy = 0;
        const std::vector<uint32_t> written = ReadRgba(output, &cx, &cy);
        ASSERT_EQ(cx, c.row.size());
        for (uint32_t i = 0; i < written.size(); ++i) {
            // A transparent pel's colour does not matter.
            EXPECT_EQ(written[i] >> 24 ? written[i] : 0, c.row[i % cx]) << "size " << c.size << ", pel " << i;
        }
    }
}

// A program's thumbnail is its own icon's, as the system shows the program: an OS/2 program's
// icon with id 1, else its lowest id; a Windows program's first icon group in its resource
// directory. Each is compared with the thumbnail of that icon saved as a file.
TEST_F(ThumbnailerTest, AProgramShowsItsOwnIcon) {
    fixture::Os2Image a, b, c;
    a.seed = 1;
    b.seed = 2;
    c.seed = 3;
    c.colourBitCount = 4;
    using fixture::Os2;
    const Bytes iconA = fixture::Os2Single(Os2::V2, a), iconB = fixture::Os2Single(Os2::V2, b),
                iconC = fixture::Os2Single(Os2::V2, c);
    WinImage x, y;
    x.cx = x.cy = y.cx = y.cy = 16;
    x.bitCount = 4;
    y.bitCount = 8;
    x.word4 = y.word4 = 1;
    x.word6 = 4;
    y.word6 = 8;
    x.seed = 4;
    y.seed = 5;
    const Bytes windows = fixture::PeModule({{3, 1, 1033, x.Data()},
                                             {3, 2, 1033, y.Data()},
                                             {14, 2, 1033, fixture::Group(1, {{y, 2}})},
                                             {14, 7, 1033, fixture::Group(1, {{x, 1}})}});
    const struct {
        const char* what;
        std::string program;
        std::string icon;
    } cases[] = {
        {"an LX DLL with icon 1", Write("one.dll", fixture::LxIconModule({{3, iconA}, {1, iconB}, {2, iconC}}, 9)),
         Write("one.ptr", iconB)},
        {"an LX program without", Write("low.EXE", fixture::LxIconModule({{5, iconA}, {3, iconC}}, 9)),
         Write("low.ptr", iconC)},
        {"a PE program", Write("win.exe", windows), Write("win.ico", WinFile(1, {y}))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ThumbnailRun program = Thumbnail("-s 32 " + c.program + " " + dir_ / "program.png");
        ASSERT_EQ(program.status, 0) << program.err;
        const ThumbnailRun icon = Thumbnail("-s 32 " + c.icon + " " + dir_ / "icon.png");
        ASSERT_EQ(icon.status, 0) << icon.err;
        uint32_t cxProgram = 0, cyProgram = 0, cxIcon = 0, cyIcon = 0;
        const std::vector<uint32_t> pels = ReadRgba(dir_ / "program.png", &cxProgram, &cyProgram);
        EXPECT_FALSE(pels.empty());
        EXPECT_EQ(pels, ReadRgba(dir_ / "icon.png", &cxIcon, &cyIcon));
        EXPECT_EQ(cxProgram, cxIcon);
    }
    const std::string none = Write("none.dll", fixture::LxModule({{0, Bytes(512, 1)}}, {{2, 1, 100, 1, 0}}));
    const ThumbnailRun failed = Thumbnail("-s 32 " + none + " " + dir_ / "none.png");
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err, "tarvelo-thumbnailer: " + none + " holds no icon or pointer\n");
}

TEST_F(ThumbnailerTest, TakesAPathOrAFileUri) {
    // A backslash is part of the name, as in the viewer.
    Write("back\\slash.ico", TransparentInvertedOpaque());
    EXPECT_EQ(Thumbnail("-s 32 '" + dir_ / "back\\slash.ico' " + dir_ / "back.png").status, 0);
    Write("a b%.ico", TransparentInvertedOpaque());
    const ThumbnailRun run = Thumbnail("-s 32 'file://" + dir_.path() + "/a%20b%25.ico' " + dir_ / "out.png");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(access((dir_ / "out.png").c_str(), F_OK), 0);
    const ThumbnailRun remote =
        Thumbnail("-s 32 file://elsewhere" + dir_.path() + "/a%20b%25.ico " + dir_ / "out2.png");
    EXPECT_EQ(remote.status, 1);
}

TEST_F(ThumbnailerTest, HelpAndVersionGoToStandardOutput) {
    EXPECT_EQ(Thumbnail("--help > " + dir_ / "help").status, 0);
    EXPECT_EQ(Thumbnail("--version > " + dir_ / "version").status, 0);
    std::ifstream help(dir_ / "help"), version(dir_ / "version");
    std::string line;
    std::getline(help, line);
    EXPECT_EQ(line, "usage: tarvelo-thumbnailer -s SIZE INPUT OUTPUT");
    std::getline(version, line);
    EXPECT_EQ(line, "tarvelo-thumbnailer " TARVELO_VERSION);
    for (const char* option : {"--help", "--version"})
        EXPECT_EQ(Thumbnail(std::string(option) + " > /dev/full").status, 1) << option << ": lost output is a failure";
}

TEST_F(ThumbnailerTest, BadArgumentsGiveTheUsage) {
    for (const char* args : {"", "-s 0 a b", "-s 12x a b", "-s 32 a", "-s 32 a b c", "--size 32 a b"}) {
        const ThumbnailRun run = Thumbnail(args);
        EXPECT_EQ(run.status, 2) << args;
        EXPECT_NE(run.err.find("usage: tarvelo-thumbnailer"), std::string::npos) << args;
    }
}

// Files that show no image, or that a loader could trip over, end with status 0 or 1; on 1 a
// single line says why and OUTPUT keeps what it held before; no temporary file stays behind.
// A PNG entry whose text chunk claims 2 GiB that the file does not hold, and 32 of them: no
// thumbnail, and little more memory than for a small icon.
TEST_F(ThumbnailerTest, PngEntriesClaimingHugeChunksFailWithinBounds) {
    const std::string small = Write("small.ico", WinFile(1, {WinImage{}})), output = dir_ / "out.png";
    for (uint32_t cEntries : {1u, 32u}) {
        SCOPED_TRACE(std::to_string(cEntries) + " entries");
        const std::string file = Write("huge-chunks.ico", WinFileOfPngsClaimingHugeTextChunks(cEntries));
        int status = 0;
        const std::optional<long long> growth = ProgramPeakAboveSmallFile(
            TARVELO_THUMBNAILER,
            [&](const std::string& path) {
                return std::vector<std::string>{"-s", "128", path, output};
            },
            small, file, &status);
        EXPECT_EQ(status, 1);
        ASSERT_TRUE(growth) << "the tool could not be run";
        EXPECT_LT(*growth, 64 * kMiB);
    }
}

TEST_F(ThumbnailerTest, HostileFilesLeaveOutputAsItWas) {
    Os2Image colour;
    colour.type = 0x4943;
    colour.colourBitCount = 8;
    const Bytes array = Os2Array(Os2::V2, {colour, Os2Image{}});
    WinImage pngEntry;
    pngEntry.png = EncodePng(4, 4, std::vector<uint32_t>(16, 0xFF00FF00));
    const Bytes winPng = WinFile(1, {pngEntry});
    const Bytes single = Os2Single(Os2::V2, colour);

    std::vector<std::pair<std::string, Bytes>> files = {
        {"empty.ico", {}},
        {"five.ico", {'B', 'A', 92, 0, 0}},
        {"text.ico", {'h', 'e', 'l', 'l', 'o', '\n'}},
    };
    auto patched = [](Bytes b, size_t off, uint32_t v) {
        Set32(b, off, v);
        return b;
    };
    files.push_back({"loop.ico", patched(array, 6, 0)});
    files.push_back({"self.ico", patched(array, 6 + 0, 0)});
    files.push_back({"cx-huge.ico", patched(single, 104, 0xFFFFFFFF)});
    files.push_back({"cy-huge.ico", patched(single, 108, 0xFFFFFFFF)});
    files.push_back({"offbits-far.ico", patched(single, 96, 0xFFFFFFF0)});
    files.push_back({"win-count.ico", patched(winPng, 2, 0xFFFF0001)});
    for (const Bytes* whole : {&array, &winPng})
        for (size_t cb = 1; cb < whole->size(); cb += 13)
            files.push_back(
                {"cut" + std::to_string(files.size()) + ".ico", Bytes(whole->begin(), whole->begin() + cb)});
    std::vector<std::string> inputs;
    for (const auto& [name, bytes] : files) inputs.push_back(Write(name, bytes));

    dir_.MakeDir("directory.ico");
    inputs.push_back(dir_ / "directory.ico");
    ASSERT_EQ(mkfifo((dir_ / "pipe.ico").c_str(), 0644), 0);
    inputs.push_back(dir_ / "pipe.ico");
    inputs.push_back(dir_ / "missing.ico");
    {
        // Over the read limit, without writing 64 MiB.
        std::ofstream big(dir_ / "big.ico");
        big.write(reinterpret_cast<const char*>(single.data()), static_cast<std::streamsize>(single.size()));
    }
    ASSERT_EQ(truncate((dir_ / "big.ico").c_str(), (64 << 20) + 1), 0);
    inputs.push_back(dir_ / "big.ico");

    const std::string output = dir_ / "thumbnail.png";
    for (const std::string& input : inputs) {
        dir_.WriteFile("thumbnail.png", "before");
        const ThumbnailRun run = Thumbnail("-s 128 " + input + " " + output);
        ASSERT_TRUE(run.status == 0 || run.status == 1) << input << ": " << run.err;
        if (run.status == 1) {
            std::ifstream in(output);
            std::string kept;
            std::getline(in, kept);
            EXPECT_EQ(kept, "before") << input;
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << input << ": " << run.err;
        } else {
            uint32_t cx = 0, cy = 0;
            EXPECT_FALSE(ReadRgba(output, &cx, &cy).empty()) << input;
        }
    }
    for (const char* name : {"empty.ico", "text.ico", "directory.ico", "pipe.ico", "missing.ico", "big.ico"}) {
        dir_.WriteFile("thumbnail.png", "before");
        EXPECT_EQ(Thumbnail("-s 128 " + dir_ / name + " " + output).status, 1) << name;
    }
    EXPECT_TRUE(Leftovers().empty());
}

// OUTPUT is replaced only when it is a regular file, nothing yet, or a link to one of them; whatever
// else it names or a link leads to stays as it was, and the message says why in the system's words.
TEST_F(ThumbnailerTest, AnOutputThatCannotBeWrittenFailsAndSaysWhy) {
    const std::string input = Write("mixed.ico", TransparentInvertedOpaque());
    ASSERT_EQ(mkfifo((dir_ / "fifo.png").c_str(), 0644), 0);
    dir_.MakeDir("directory.png");
    ASSERT_EQ(symlink((dir_ / "fifo.png").c_str(), (dir_ / "to-fifo.png").c_str()), 0);
    ASSERT_EQ(symlink("/dev/full", (dir_ / "to-device.png").c_str()), 0);
    const struct {
        std::string output;
        const char* why;
    } cases[] = {
        {dir_ / "no/such/dir/out.png", "No such file or directory"},
        {dir_ / "fifo.png", "not a regular file"},
        {dir_ / "directory.png", "directory"},
        {"/dev/full", "not a regular file"},
        {dir_ / "to-fifo.png", "not a regular file"},
        {dir_ / "to-device.png", "not a regular file"},
    };
    for (const auto& c : cases) {
        const ThumbnailRun run = Thumbnail("-s 32 " + input + " " + c.output);
        EXPECT_EQ(run.status, 1) << c.output;
        EXPECT_NE(run.err.find(c.output + " cannot be written: "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.why), std::string::npos) << run.err;
    }
    struct stat st;
    ASSERT_EQ(lstat((dir_ / "fifo.png").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe stays a pipe";
    ASSERT_EQ(stat("/dev/full", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << "the device stays a device";
    for (const char* link : {"to-fifo.png", "to-device.png"}) {
        ASSERT_EQ(lstat((dir_ / link).c_str(), &st), 0);
        EXPECT_TRUE(S_ISLNK(st.st_mode)) << link;
    }
    EXPECT_TRUE(Leftovers().empty());

    // A link to a file as OUTPUT: the file it leads to gets the PNG, in its own mode, and the
    // link stays a link.
    Write("target", Bytes{'k', 'e', 'e', 'p'});
    ASSERT_EQ(chmod((dir_ / "target").c_str(), 0640), 0);
    ASSERT_EQ(symlink((dir_ / "target").c_str(), (dir_ / "link.png").c_str()), 0);
    ASSERT_EQ(Thumbnail("-s 32 " + input + " " + dir_ / "link.png").status, 0);
    ASSERT_EQ(lstat((dir_ / "link.png").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(stat((dir_ / "target").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    uint32_t cx = 0, cy = 0;
    EXPECT_FALSE(ReadRgba(dir_ / "target", &cx, &cy).empty());
    EXPECT_TRUE(Leftovers().empty());
}

// A name holding control bytes keeps its message on one line, escaped as JSON escapes them.
TEST_F(ThumbnailerTest, ControlBytesInANameAreEscapedInItsMessage) {
    const ThumbnailRun run = Thumbnail("-s 32 '" + dir_ / "new\nline\t.ico' " + dir_ / "out.png");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find("new\\u000aline\\u0009.ico cannot be found"), std::string::npos) << run.err;
}

}  // namespace
