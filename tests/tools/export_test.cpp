// tarvelo-export as a command: one file as of old, collections of files and directories, its
// JSON, its PNG files, transparency, the command line, and where it may write.
#include <gtest/gtest.h>
#include <dirent.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

#include "dos/temp_dir.h"
#include "dos/unprivileged.h"
#include "iconfile/iconfile.h"
#include "support/amplifying_files.h"
#include "support/peak_memory.h"
#include "support/program_builder.h"

using fixture::Bytes;

namespace {

// What one run of the tool left behind. The texts are read back from files after the shell has
// ended, so a test sees them whole.
struct ExportRun {
    // The exit status, or -1 if the shell did not exit normally; no test expects -1, so such a run
    // fails its check.
    int status;
    std::string out;
    std::string err;
};

// The argument for sh, whatever bytes it holds.
std::string Quote(const std::string& s) {
    std::string q = "'";
    // Inside single quotes the shell takes all but the quote itself literally. A quote therefore
    // closes the string, adds an escaped quote and opens it again: a'b becomes 'a'\''b'.
    for (char ch : s) q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    return q + "'";
}

// A file that is missing or cannot be opened reads as an empty string, just as an empty file does.
// Export relies on this when stdout was sent elsewhere and no capture file exists.
std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Every regular file under root by its path relative to root, with its bytes.
void ListTree(const std::string& root, const std::string& rel, std::map<std::string, std::string>& files) {
    DIR* dir = opendir((root + "/" + rel).c_str());
    // A directory that cannot be opened adds nothing, so a missing root gives an empty map.
    // Directories themselves are not recorded either: an empty one leaves no trace in the result.
    if (!dir) return;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = rel.empty() ? name : rel + "/" + name;
        struct stat st;
        // lstat does not follow links. A link to a directory is thus recorded and not entered,
        // which keeps a loop from recursing for ever and lets tests see that a planted link is
        // still a link.
        if (lstat((root + "/" + path).c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode))
            ListTree(root, path, files);
        else
            files[path] = S_ISREG(st.st_mode) ? ReadWhole(root + "/" + path) : "(not a regular file)";
    }
    closedir(dir);
}

// The map sorts the paths by their bytes as unsigned values, whatever order readdir gave, so tests
// can compare the result with a fixed list: upper case comes before lower case, and the byte 0xFF
// last.
std::map<std::string, std::string> ListTree(const std::string& root) {
    std::map<std::string, std::string> files;
    ListTree(root, "", files);
    return files;
}

// Newlines are dropped and a final one adds no empty line, so "a\n" and "a" both give one line. A
// test that cares about the last newline has to compare the whole text.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Runs the tool through the shell. gtest builds a new fixture for each test, so each has its own
// temporary directory, and changes to ioDir_ and tool_ do not reach other tests.
class ExportTest : public ::testing::Test {
protected:
    // Runs the tool with args (already quoted); shellBefore runs first in the same shell, and
    // stdoutTo replaces the capture of stdout.
    ExportRun Export(const std::string& args, const std::string& shellBefore = "", const std::string& stdoutTo = "") {
        // These paths go into the command unquoted, as do tool_ and stdoutTo, so none of them may
        // hold a character that is special to the shell. Only args comes quoted from the caller.
        const std::string outFile = ioDir_ + "/stdout", errFile = ioDir_ + "/stderr";
        const std::string command =
            shellBefore + tool_ + " " + args + " >" + (stdoutTo.empty() ? outFile : stdoutTo) + " 2>" + errFile;
        // shellBefore needs its own separator at the end, such as "&& " or "; ", because the
        // tool's name follows it directly. What it sets, a directory or a limit, holds for this
        // one shell only.
        const int status = std::system(command.c_str());
        ExportRun run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadWhole(outFile), ReadWhole(errFile)};
        // Without this, a later run with stdoutTo would read back this run's text as its own. The
        // stderr file may stay, since the next run truncates it.
        unlink(outFile.c_str());
        return run;
    }
    // Returns the full path, which a test can hand to Quote or look for in the tool's output.
    std::string Write(const std::string& name, const Bytes& bytes) {
        dir_.WriteFile(name, fixture::AsString(bytes));
        return dir_ / name;
    }

    // Must be declared before ioDir_, whose initializer calls it: members are initialized in the
    // order of their declaration.
    TempDir dir_;
    std::string ioDir_ = dir_.path();  // where the captured stdout and stderr go
    std::string tool_ = TARVELO_EXPORT;
};

// A PNG's pels as 0x00RRGGBB and its alpha bytes, bottom row first like the loader's.
struct PngPels {
    // Both stay 0 when the PNG could not be read, so a check of the size or the pels then fails.
    LONG cx = 0, cy = 0;
    bool fAlpha = false;  // the file has an alpha channel
    std::vector<uint32_t> pels;
    std::vector<uint8_t> alpha;
};

// Reads through libpng's simplified interface, converting to 8-bit RGBA whatever the file stores.
// Colour and alpha are kept apart so that a test can check the colour that a clear pel still
// carries.
PngPels ReadPng(const std::string& path) {
    PngPels result;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return result;
    // Has to be read before the next line: up to here format describes the file, from there on
    // what libpng is to deliver.
    result.fAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_RGBA;
    // PNG_IMAGE_SIZE works from the format as well as the size, so it is right only once RGBA has
    // been set: 4 bytes a pel, 16 for a 2 x 2 image.
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    // A negative stride makes libpng put the bottom row first in the buffer. An image 2 pels wide
    // has a stride of -8.
    png_image_finish_read(&image, nullptr, rgba.data(), -static_cast<png_int_32>(4 * image.width), nullptr);
    result.cx = static_cast<LONG>(image.width);
    result.cy = static_cast<LONG>(image.height);
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        // The bytes 0x12, 0x34, 0x56 become 0x00123456, the same order as the digits of
        // --background.
        result.pels.push_back((rgba[i] << 16) | (rgba[i + 1] << 8) | rgba[i + 2]);
        result.alpha.push_back(rgba[i + 3]);
    }
    return result;
}

// The smallest input that converts: one image with the fixture's defaults, which the tool reports
// as 32 x 32 with 1 bit a pel. MonoImageJson has to agree with those defaults.
const Bytes kMonoIcon = fixture::WinFile(1, {fixture::WinImage{}});

// kMonoIcon's image, whatever its name: an icon's entry holds no hotspot.
std::string MonoImageJson(const std::string& png) {
    return "{\"index\": 0, \"element\": 0, \"type\": \"icon\", \"cx\": 32, \"cy\": 32, \"bpp\": 1, \"colours\": 2, "
           "\"colour\": false, \"png\": \"" +
           png + "\"}";
}

TEST_F(ExportTest, OneFileWritesItsImagesIntoOutdirAndOneJsonObject) {
    // mono keeps the fixture's defaults, and colour differs in both depth and size, so mixing up
    // the two images would show in the JSON and in the pels.
    fixture::WinImage mono, colour;
    colour.bitCount = 8;
    colour.cx = colour.cy = 16;
    const Bytes file = fixture::WinFile(1, {mono, colour});
    const std::string path = Write("two.ICO", file);
    const ExportRun run = Export(Quote(path) + " " + Quote(dir_ / "out"));
    ASSERT_EQ(run.status, 0) << run.err;
    // The whole output is compared, with its order of keys, its spacing and the newline at its
    // end. The PNG names have no directory before them, because a single file's images go straight
    // into OUTDIR.
    EXPECT_EQ(run.out, "{\"file\": \"" + path + "\", \"format\": \"Windows 3.x\", \"images\": [" +
                           MonoImageJson("00.png") +
                           ", {\"index\": 1, \"element\": 1, \"type\": \"icon\", \"cx\": 16, \"cy\": 16, \"bpp\": 8, "
                           "\"colours\": 256, \"colour\": true, \"png\": \"01.png\"}]}\n");
    EXPECT_EQ(run.err, "") << "no summary for one file";

    // The decoder is now called in the test's own process, so the thread gets an anchor block
    // first, unless it already has one.
    if (WinQueryAnchorBlock(HWND_DESKTOP) == NULLHANDLE) WinInitialize(0);
    DecodedFile decoded;
    // The tool ran without --background, so the pels below match only if its default gives the
    // same result as 0xFFFFFF does here.
    DecodeIconImages(file.data(), static_cast<ULONG>(file.size()), TRUE, BACKDROP{0xFFFFFF, 0xFFFFFF, 0}, decoded);
    const std::vector<DecodedImage>& images = decoded.images;
    // Stops the test before the loop indexes two images that might not be there.
    ASSERT_EQ(images.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const PngPels png = ReadPng(dir_ / ("out/0" + std::to_string(i) + ".png"));
        EXPECT_FALSE(png.fAlpha) << "RGB without --alpha";
        EXPECT_EQ(png.pels, images[i].pels) << i;
        EXPECT_EQ(png.cx, images[i].cx);
        EXPECT_EQ(png.cy, images[i].cy);
    }
}

// --list describes what each file holds, in every layout, without an OUTDIR and without writing.
TEST_F(ExportTest, ListSaysWhatEachFileHolds) {
    using fixture::Os2Image;
    // Builds a square image of the given type. The plain BFT_ICON and BFT_POINTER images below
    // pass 0 for bits, and the listing is expected to show them with 1 bit a pel.
    auto os2 = [](uint16_t type, uint32_t side, uint16_t bits) {
        Os2Image img;
        img.type = type;
        img.cx = img.cy = side;
        img.colourBitCount = bits;
        return img;
    };
    // Element E of an array: its display size at E + 10 and its mask's hotspot at E + 20. Hotspots
    // count from the top-left pel, OS/2 files' from the bottom row; Windows icons have none.
    Bytes array = fixture::Os2Array(fixture::Os2::V2, {os2(BFT_COLORICON, 32, 4), os2(BFT_ICON, 16, 0)});
    // The field at offset 6 of an array element holds the file offset of the next one. The first
    // element starts at 0, so its own fields need no base, while the second's are counted from
    // here.
    const uint32_t second = fixture::Get32(&array[6]);
    // Two 16-bit values in one 32-bit write, the low word first: 1024 across and 768 down, listed
    // as "display": [1024, 768].
    fixture::Set32(array, 10, 1024 | 768u << 16);
    // 3 from the left and 4 up from the bottom of a 16-pel image, so the listed row is 16 - 1 - 4
    // = 11. The first element keeps 0, 0 and is listed as [0, 31].
    fixture::Set32(array, second + 20, 3 | 4u << 16);
    Bytes damaged = fixture::Os2Array(fixture::Os2::V1, {os2(BFT_POINTER, 32, 0), os2(BFT_POINTER, 32, 0)});
    // Sends the second element's data far past the end of the file. Only that image may be
    // skipped; the first one must still be listed.
    fixture::Set32(damaged, fixture::Get32(&damaged[6]) + 24, 0x7FFFFFF0);
    Bytes pointer = fixture::Os2Single(fixture::Os2::V2, os2(BFT_COLORPOINTER, 32, 8));
    // A file without an array has its hotspot at offset 6. 6 up from the bottom of 32 rows is row
    // 32 - 1 - 6 = 25 from the top, as the listing shows.
    fixture::Set32(pointer, 6, 5 | 6u << 16);
    // cursor is used twice: in windows.cur its hotspot is listed, while in windows.ico the same
    // image must come out without one.
    fixture::WinImage cursor, png;
    cursor.bitCount = 4;
    // The same pel as pointer.ptr's hotspot, counted from the top row.
    cursor.word4 = 5;
    cursor.word6 = 25;
    png.cx = png.cy = 64;
    png.png = fixture::EncodePng(64, 64, std::vector<uint32_t>(64 * 64, 0x80FF0000));
    // Has to stay sorted by name: the loop below compares line i of the output with entry i, and
    // the tool lists a directory in name order.
    const struct {
        const char* name;
        Bytes bytes;
        std::string images;  // the images' objects, as the line holds them
        std::string tail;    // what follows them
    } cases[] = {
        {"array.ico", array,
         "{\"index\": 0, \"element\": 0, \"type\": \"colour icon\", \"cx\": 32, \"cy\": 32, \"bpp\": 4, \"colours\": "
         "16, "
         "\"colour\": true, \"hotspot\": [0, 31], \"display\": [1024, 768]}, "
         "{\"index\": 1, \"element\": 1, \"type\": \"icon\", \"cx\": 16, \"cy\": 16, \"bpp\": 1, \"colours\": 2, "
         "\"colour\": false, \"hotspot\": [3, 11]}",
         "}"},
        {"damaged.ptr", damaged,
         "{\"index\": 0, \"element\": 0, \"type\": \"pointer\", \"cx\": 32, \"cy\": 32, \"bpp\": 1, \"colours\": 2, "
         "\"colour\": false, \"hotspot\": [0, 31]}",
         ", \"skipped\": [{\"index\": 1, \"reason\": \"has a colour table or pels outside the file\"}]}"},
        {"pointer.ptr", pointer,
         "{\"index\": 0, \"element\": 0, \"type\": \"colour pointer\", \"cx\": 32, \"cy\": 32, \"bpp\": 8, "
         "\"colours\": 256, \"colour\": true, \"hotspot\": [5, 25]}",
         "}"},
        {"windows.cur", fixture::WinFile(2, {cursor}),
         "{\"index\": 0, \"element\": 0, \"type\": \"cursor\", \"cx\": 32, \"cy\": 32, \"bpp\": 4, \"colours\": 16, "
         "\"colour\": true, \"hotspot\": [5, 25]}",
         "}"},
        {"windows.ico", fixture::WinFile(1, {cursor, png}),
         "{\"index\": 0, \"element\": 0, \"type\": \"icon\", \"cx\": 32, \"cy\": 32, \"bpp\": 4, \"colours\": 16, "
         "\"colour\": true}, "
         "{\"index\": 1, \"element\": 1, \"type\": \"icon\", \"cx\": 64, \"cy\": 64, \"bpp\": 32, \"colours\": 0, "
         "\"colour\": true, \"compression\": \"png\"}",
         "}"},
    };
    dir_.MakeDir("in");
    for (const auto& c : cases) Write(std::string("in/") + c.name, c.bytes);
    // The cd makes the temporary directory the current one, so a file written under a relative
    // name would land there and not where the tests are run.
    const ExportRun run = Export("--list -j 1 " + Quote(dir_ / "in"), "cd " + Quote(dir_.path()) + " && ");
    // A skipped image alone is no failure: damaged.ptr still has one image to show, so the status
    // stays 0.
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), std::size(cases)) << run.out;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string name = dir_ / "in/" + cases[i].name;
        EXPECT_EQ(lines[i], "{\"file\": \"" + name + "\", \"format\": \"" +
                                (name.find("windows") != std::string::npos   ? "Windows 3.x"
                                 : name.find("damaged") != std::string::npos ? "OS/2 1.x"
                                                                             : "OS/2 2.x") +
                                "\", \"images\": [" + cases[i].images + "]" + cases[i].tail);
    }
    // The images are 2 in array.ico, 1 each in damaged.ptr, pointer.ptr and windows.cur, and 2 in
    // windows.ico; the skipped one is not among the 7.
    EXPECT_NE(run.err.find("5 files, 7 images, 1 skipped, 0 failed"), std::string::npos) << run.err;
    EXPECT_EQ(ListTree(dir_.path()).count("in/array.ico/00.png"), 0u);
    EXPECT_EQ(ListTree(dir_ / "in").size(), std::size(cases)) << "nothing written";
}

TEST_F(ExportTest, TheOptionsChooseTheFileKindAndTheBackground) {
    // AND mask (upper half) all 1, XOR mask all 0: every pel shows the background.
    fixture::Os2Image img;
    // An icon type on purpose, while the run says --as pointer: the image must be converted all
    // the same.
    img.type = BFT_COLORICON;
    img.cx = img.cy = 8;
    img.colourBitCount = 4;
    // Rows of 1-bit pels are padded to 4 bytes, so 8 rows take 32 bytes. These are the XOR half,
    // and the resize appends 32 bytes of 0xFF as the AND half.
    img.maskBits = Bytes(4 * 8, 0);
    img.maskBits->resize(4 * 16, 0xFF);
    img.colourBits = Bytes(4 * 8, 0);
    // 16 entries of 4 bytes, all black. A pel wrongly drawn from the colour image would be
    // 0x000000 and not the background.
    img.colourTable = Bytes(64, 0);
    const std::string path = Write("x.ico", fixture::Os2Single(fixture::Os2::V2, img));
    const ExportRun run = Export("--as pointer --background 00FF80 " + Quote(path) + " " + Quote(dir_ / "o"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\"format\": \"OS/2 2.x\""), std::string::npos);
    EXPECT_NE(run.out.find("\"colour\": true"), std::string::npos) << "CI is colour in a pointer file too";
    // All 8 x 8 pels. The three bytes of 00FF80 differ, so swapped channels would be noticed.
    EXPECT_EQ(ReadPng(dir_ / "o/00.png").pels, std::vector<uint32_t>(64, 0x00FF80));
}

TEST_F(ExportTest, AlphaMakesTransparentPelsClearAndCountsInvertedOnes) {
    // 2 x 2, bottom row first: transparent (AND 1, XOR 0), inverted (AND 1, XOR 1), then black
    // and white.
    fixture::WinImage img;
    img.cx = img.cy = 2;
    // Each row is padded to 4 bytes and uses its top two bits. 0x40 is 01, so in both rows the
    // left pel has XOR 0 and the right one XOR 1; below, 0xC0 sets AND for both pels of the bottom
    // row and 0x00 for neither of the top row.
    img.xorBits = Bytes{0x40, 0, 0, 0, 0x40, 0, 0, 0};
    img.andBits = Bytes{0xC0, 0, 0, 0, 0x00, 0, 0, 0};
    const std::string path = Write("a.ico", fixture::WinFile(1, {img}));
    const ExportRun run = Export("--alpha " + Quote(path) + " " + Quote(dir_ / "o"));
    ASSERT_EQ(run.status, 0) << run.err;
    // The inverted pel cannot be expressed in a PNG, so its number is reported beside the file
    // name.
    EXPECT_NE(run.out.find("\"png\": \"00.png\", \"inverted\": 1}"), std::string::npos) << run.out;
    const PngPels png = ReadPng(dir_ / "o/00.png");
    EXPECT_TRUE(png.fAlpha);
    EXPECT_EQ(png.alpha, (std::vector<uint8_t>{0, 255, 255, 255}));
    // Starts at the second pel: the first is fully transparent, and its colour is deliberately
    // left unchecked.
    EXPECT_EQ(std::vector<uint32_t>(png.pels.begin() + 1, png.pels.end()),
              (std::vector<uint32_t>{0x000000, 0x000000, 0xFFFFFF}))
        << "inverted pels as over white";
}

// A 2 x 2 PNG entry of partial alpha: --alpha writes the PNG's own colours and alpha, and
// --background blends them over the colour, each channel rounded.
TEST_F(ExportTest, APngEntryKeepsItsAlphaAndBlendsOverTheBackground) {
    fixture::WinImage png;
    png.cx = png.cy = 2;
    // Top row first, as the PNG stores it.
    png.png = fixture::EncodePng(2, 2, {0x00123456, 0x40FF0000, 0xC00000FF, 0xFF20A060});
    const std::string path = Write("p.ico", fixture::WinFile(1, {png}));
    ExportRun run = Export("--alpha " + Quote(path) + " " + Quote(dir_ / "a"));
    ASSERT_EQ(run.status, 0) << run.err;
    PngPels written = ReadPng(dir_ / "a/00.png");
    // ReadPng gives the bottom row first, so the last two values passed to EncodePng come first
    // here.
    EXPECT_EQ(written.alpha, (std::vector<uint8_t>{0xC0, 0xFF, 0x00, 0x40}));
    // Colours come back as stored and not multiplied by alpha; even the fully clear pel keeps its
    // 0x123456.
    EXPECT_EQ(written.pels, (std::vector<uint32_t>{0x0000FF, 0x20A060, 0x123456, 0xFF0000}));
    // Over 0x808080: 0x40 of 0xFF0000 gives red 0xFF x 64/255 + 0x80 x 191/255 = 159.9, so 0xA0,
    // and green and blue 0x80 x 191/255 = 95.9, so 0x60.
    run = Export("--background 808080 " + Quote(path) + " " + Quote(dir_ / "b"));
    ASSERT_EQ(run.status, 0) << run.err;
    written = ReadPng(dir_ / "b/00.png");
    EXPECT_FALSE(written.fAlpha);
    // The first pel is blue at alpha 0xC0: blue is 255 x 192/255 + 128 x 63/255 = 223.6, so 0xE0,
    // and red and green are 31.6, so 0x20. The opaque pel is unchanged, and the clear one is the
    // background itself.
    EXPECT_EQ(written.pels, (std::vector<uint32_t>{0x2020E0, 0x20A060, 0x808080, 0xA06060}));
}

TEST_F(ExportTest, ATreeConvertsInNameOrderIntoTheSameTreeWithOneLineEach) {
    const std::string in = dir_ / "in";
    dir_.MakeDir("in");
    // A directory whose name ends like an icon file's; it must be entered, not read as a file.
    dir_.MakeDir("in/x.ico");
    dir_.MakeDir("in/deep");
    dir_.MakeDir("in/deep/er");
    // Extensions in different cases, a file two directories down, a byte that is not valid UTF-8
    // and a backslash, which is an ordinary character in a file name here.
    for (const char* name :
         {"in/A.ICO", "in/b.Cur", "in/x.ico/inner.ptr", "in/deep/er/c.ico", "in/\xff.ico", "in/back\\slash.ico"})
        Write(name, kMonoIcon);
    // A valid icon under another extension. It gets no line below, as files in a directory are
    // chosen by their names.
    Write("in/notes.txt", kMonoIcon);
    Write("in/bad.ico", Bytes{'B', 'M', 26, 0, 0, 0, 0, 0});
    // A link back to the directory itself. If it were followed, the same files would turn up again
    // below loop/.
    ASSERT_EQ(symlink(".", (in + "/loop").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (in + "/dangling.ico").c_str()), 0) << "passed over";

    const ExportRun run = Export("-j 1 " + Quote(in) + " " + Quote(dir_ / "out"));
    // The other files are converted all the same, as the lines and the tree below show.
    EXPECT_EQ(run.status, 1) << "one file failed";
    auto line = [&](const std::string& rel, const std::string& png) {
        return "{\"file\": \"" + in + "/" + rel + "\", \"format\": \"Windows 3.x\", \"images\": [" +
               MonoImageJson(png) + "]}";
    };
    // The order is by bytes of the path relative to the input: "b.Cur" precedes "back\slash.ico"
    // because '.' sorts before 'a', and the name starting with 0xFF comes last.
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 7u) << run.out;
    EXPECT_EQ(lines[0], line("A.ICO", "A.ICO/00.png"));
    EXPECT_EQ(lines[1], line("b.Cur", "b.Cur/00.png"));
    // Only the start of the failing file's line is compared, so the wording of the reason stays
    // free.
    const std::string badStart = "{\"file\": \"" + in + "/bad.ico\", \"format\": null, \"images\": [], \"error\": \"";
    // The file has one backslash in its name. JSON doubles it, and the C++ literal doubles each of
    // those again.
    EXPECT_EQ(lines[2], "{\"file\": \"" + in + "/back\\\\slash.ico\", \"format\": \"Windows 3.x\", \"images\": [" +
                            MonoImageJson("back\\\\slash.ico/00.png") + "]}");
    EXPECT_EQ(lines[3].substr(0, badStart.size()), badStart);
    EXPECT_EQ(lines[4], line("deep/er/c.ico", "deep/er/c.ico/00.png"));
    EXPECT_EQ(lines[5], line("x.ico/inner.ptr", "x.ico/inner.ptr/00.png"));
    // The escape is 0xDC00 + 0xFF, so the line stays valid ASCII and the original byte can still
    // be told from it.
    EXPECT_EQ(lines[6], line("\\udcff.ico", "\\udcff.ico/00.png")) << "the byte 0xFF as a lone surrogate";

    std::vector<std::string> written;
    for (const auto& [path, bytes] : ListTree(dir_ / "out")) written.push_back(path);
    // On disk the names keep their raw bytes; the escapes belong to the JSON only. bad.ico leaves
    // no file.
    EXPECT_EQ(written, (std::vector<std::string>{"A.ICO/00.png", "b.Cur/00.png", "back\\slash.ico/00.png",
                                                 "deep/er/c.ico/00.png", "x.ico/inner.ptr/00.png", "\xff.ico/00.png"}));
    EXPECT_NE(run.err.find(in + "/bad.ico "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("7 files, 6 images, 0 skipped, 1 failed"), std::string::npos) << run.err;

    const ExportRun parallel = Export("-j 8 " + Quote(in) + " " + Quote(dir_ / "out8"));
    // The outputs can be equal although OUTDIR differs, because PNG names are given relative to
    // it. The order of the lines must not depend on which thread ends first.
    EXPECT_EQ(parallel.out, run.out);
    EXPECT_EQ(ListTree(dir_ / "out8"), ListTree(dir_ / "out")) << "the same bytes on eight threads";
}

// A program's icon and pointer resources go under their type and id (under the program's own
// directory among other files), one line of JSON for the program with each resource in it, and
// the one that cannot be read skipped with the reason; --no-programs leaves programs in
// directories out.
TEST_F(ExportTest, AProgramsResourcesGoUnderTheirTypeAndId) {
    fixture::Os2Image mono;
    const Bytes icon = fixture::Os2Single(fixture::Os2::V2, mono);
    dir_.MakeDir("in");
    // Resources 5 and 7 of this module are expected to convert, while 6 is expected to be skipped
    // over a fault in page 2.
    const std::string dll = Write("in/ICONS.DLL", fixture::LxIconModule({{5, icon}, {6, icon}, {7, icon}}, 1));
    Write("in/a.ico", kMonoIcon);
    // outName is what stands before the type and id in the PNG names: empty for a program
    // converted alone, "ICONS.DLL/" for one found in a directory.
    auto expectProgramLine = [&](const std::string& line, const std::string& outName) {
        SCOPED_TRACE(line);
        // The line is checked by its start, some parts in between and its end, which leaves the
        // details of the images open.
        const std::string start = "{\"file\": \"" + dll +
                                  "\", \"program\": \"LX\", \"bitmaps\": 0, \"resources\": [{\"resource\": "
                                  "{\"type\": \"pointer\", \"id\": 5}, \"format\": \"OS/2 2.x\", \"images\": [{";
        EXPECT_EQ(line.substr(0, start.size()), start);
        EXPECT_NE(line.find("{\"resource\": {\"type\": \"pointer\", \"id\": 7}, \"format\": \"OS/2 2.x\""),
                  std::string::npos);
        for (const char* png : {"pointer-5/00.png", "pointer-7/00.png"})
            EXPECT_NE(line.find("\"png\": \"" + outName + png + "\""), std::string::npos) << png;
        const std::string end =
            "], \"skipped\": [{\"resource\": {\"type\": \"pointer\", \"id\": 6}, \"reason\": "
            "\"page 2: a copy reaches before the page's start\"}]}";
        // Without this check a short line would make the subtraction below wrap round, and substr
        // would throw.
        ASSERT_GE(line.size(), end.size());
        EXPECT_EQ(line.substr(line.size() - end.size()), end);
    };

    const ExportRun alone = Export(Quote(dll) + " " + Quote(dir_ / "alone"));
    // One unreadable resource does not fail the program as long as others could be converted.
    EXPECT_EQ(alone.status, 0) << alone.err;
    // Drops the newline, since the check compares the very end of the line.
    expectProgramLine(alone.out.substr(0, alone.out.size() - 1), "");
    std::vector<std::string> written;
    for (const auto& [path, bytes] : ListTree(dir_ / "alone")) written.push_back(path);
    EXPECT_EQ(written, (std::vector<std::string>{"pointer-5/00.png", "pointer-7/00.png"}));

    const ExportRun tree = Export("-q " + Quote(dir_ / "in") + " " + Quote(dir_ / "tree"));
    EXPECT_EQ(tree.status, 0) << tree.err;
    const std::vector<std::string> lines = Lines(tree.out);
    ASSERT_EQ(lines.size(), 2u) << tree.out;
    // ICONS.DLL precedes a.ico because upper-case letters sort before lower-case ones.
    expectProgramLine(lines[0], "ICONS.DLL/");
    written.clear();
    for (const auto& [path, bytes] : ListTree(dir_ / "tree")) written.push_back(path);
    EXPECT_EQ(written,
              (std::vector<std::string>{"ICONS.DLL/pointer-5/00.png", "ICONS.DLL/pointer-7/00.png", "a.ico/00.png"}));

    const ExportRun listed = Export("--list -q --no-programs " + Quote(dir_ / "in"));
    // The one line left is a.ico's.
    EXPECT_EQ(Lines(listed.out).size(), 1u) << listed.out;
    EXPECT_EQ(listed.out.find("ICONS.DLL"), std::string::npos);

    // A program without an icon or pointer fails with the reason, its bitmaps counted, and a bitmap
    // that cannot be read is named as a shown resource is.
    const std::string none = Write("none.exe", fixture::LxModule({{0, Bytes(512, 1)}, {9, Bytes(512, 1)}},
                                                                 {{2, 1, 100, 1, 0}, {2, 2, 100, 1, 512}}));
    const ExportRun failed = Export("--list " + Quote(none));
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err, "tarvelo-export: " + none + " holds no icon or pointer\n");
    const ExportRun listedWithOthers = Export("--list -q " + Quote(none) + " " + Quote(dll));
    ASSERT_FALSE(Lines(listedWithOthers.out).empty()) << listedWithOthers.err;
    // The files come in the order of the arguments, so none.exe is first. The unreadable bitmap is
    // counted among the 2 and also appears as skipped.
    EXPECT_EQ(Lines(listedWithOthers.out)[0],
              "{\"file\": \"" + none +
                  "\", \"program\": \"LX\", \"bitmaps\": 2, \"resources\": [], \"skipped\": [{\"resource\": "
                  "{\"type\": \"bitmap\", \"id\": 2}, \"reason\": \"page 2 has an unknown kind (9)\"}], \"error\": "
                  "\"holds no icon or pointer\"}");
}

TEST_F(ExportTest, ManyFilesOfMixedLayoutsGiveTheSameBytesOnOneAndEightThreads) {
    std::string inputs;
    for (uint32_t i = 0; i < 24; ++i) {
        // Depths, sizes and seeds vary with i, with b growing from 16 to 39 pels a side, so files
        // differ in content and in the work they need, and one file's output put in another's
        // place would be noticed.
        fixture::WinImage a, b;
        a.bitCount = static_cast<uint16_t>(i % 2 ? 4 : 8);
        a.seed = i;
        b.cx = b.cy = 16 + i;
        b.bitCount = 24;
        b.seed = i + 100;
        inputs.append(" ").append(
            Quote(Write(std::string(1, 'f').append(std::to_string(i)).append(".ico"), fixture::WinFile(1, {a, b}))));
    }
    const ExportRun one = Export("-j 1" + inputs + " " + Quote(dir_ / "one"));
    const ExportRun eight = Export("-j 8" + inputs + " " + Quote(dir_ / "eight"));
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(Lines(one.out).size(), 24u);
    EXPECT_EQ(eight.out, one.out);
    const auto files = ListTree(dir_ / "one");
    // 24 files with two images each.
    EXPECT_EQ(files.size(), 48u);
    EXPECT_EQ(ListTree(dir_ / "eight"), files);
}

TEST_F(ExportTest, NoWriteLeavesOutdirWhateverTheNamesAndLinksInIt) {
    dir_.MakeDir("in");
    dir_.MakeDir("in/sub");
    Write("in/A.ICO", kMonoIcon);
    Write("in/b.ico", kMonoIcon);
    dir_.MakeDir("elsewhere");
    Write("elsewhere/victim", Bytes{'k', 'e', 'e', 'p'});
    dir_.MakeDir("out");
    dir_.MakeDir("out/b.ico");
    // Planted: a link where a file's directory goes, and one where a PNG goes.
    ASSERT_EQ(symlink((dir_ / "elsewhere").c_str(), (dir_ / "out/A.ICO").c_str()), 0);
    ASSERT_EQ(symlink((dir_ / "elsewhere/victim").c_str(), (dir_ / "out/b.ico/00.png").c_str()), 0);

    // The path with ".." in it must still go to A.ICO under OUTDIR, which is where the planted
    // link waits.
    const ExportRun run =
        Export(Quote(dir_ / "in/sub/../A.ICO") + " " + Quote(dir_ / "in/b.ico") + " " + Quote(dir_ / "out"));
    // Neither file can be written without going through a link, so both fail.
    EXPECT_EQ(run.status, 1);
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string& line : lines) EXPECT_NE(line.find("\"error\": "), std::string::npos) << line;
    EXPECT_NE(run.err.find("A.ICO"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("00.png: it is a symbolic link"), std::string::npos) << run.err;

    // Catches both ways out: a new file made through the directory link, and the victim
    // overwritten through the link to it.
    EXPECT_EQ(ListTree(dir_ / "elsewhere"), (std::map<std::string, std::string>{{"victim", "keep"}}));
    const auto written = ListTree(dir_ / "out");
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written.at("A.ICO"), "(not a regular file)") << "the planted link stays as it was";
    EXPECT_EQ(written.at("b.ico/00.png"), "(not a regular file)") << "the link where a PNG goes stays, unfollowed";
}

TEST_F(ExportTest, ADirectoryThatCannotBeReadFailsAloneAndAClosedOutdirFailsFirst) {
    // The runs below are made without privileges, and they have to pass through the temporary
    // directory to reach anything in it.
    ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
    dir_.MakeDir("in");
    dir_.MakeDir("in/closed");
    Write("in/closed/hidden.ico", kMonoIcon);
    Write("in/open.ico", kMonoIcon);
    // Mode 0 would not stop root, which is why the tool is run through RunUnprivileged.
    ASSERT_EQ(chmod((dir_ / "in/closed").c_str(), 0), 0);
    // io takes the captured output and out the PNG files, both opened to everyone below; shut
    // keeps the mode it was made with, so the unprivileged run cannot write in it.
    for (const char* name : {"io", "out", "shut"}) dir_.MakeDir(name);
    ASSERT_EQ(chmod((dir_ / "io").c_str(), 0777), 0);
    ASSERT_EQ(chmod((dir_ / "out").c_str(), 0777), 0);
    ioDir_ = dir_ / "io";
    // The build tree may lie under a directory only root can enter: run a copy of the tool.
    tool_ = dir_ / "tarvelo-export";
    ASSERT_EQ(std::system(("cp " + Quote(TARVELO_EXPORT) + " " + Quote(tool_)).c_str()), 0);
    // The function reports a failure as text and success as an empty string; the one gtest check
    // on it stands outside.
    const std::string failure = RunUnprivileged([&]() -> std::string {
        const ExportRun run = Export(Quote(dir_ / "in") + " " + Quote(dir_ / "out"));
        const std::vector<std::string> lines = Lines(run.out);
        // Comes first because the checks after it index both lines.
        if (run.status != 1 || lines.size() != 2) return "status " + std::to_string(run.status) + ": " + run.out;
        if (lines[0].find("/in/closed\", \"format\": null, \"images\": [], \"error\": ") == std::string::npos)
            return "no error line for the closed directory: " + lines[0];
        if (lines[1].find("\"error\"") != std::string::npos) return "the open file failed: " + lines[1];
        const ExportRun shut = Export(Quote(dir_ / "in/open.ico") + " " + Quote(dir_ / "shut"));
        // An OUTDIR that cannot be written in is found before any file is converted, so stdout
        // holds not a single line.
        if (shut.status != 1 || !shut.out.empty() || shut.err.find("cannot write in") == std::string::npos)
            return "a closed OUTDIR: " + shut.err;
        return "";
    });
    EXPECT_EQ(failure, "");
}

TEST_F(ExportTest, TheStatusSaysWhetherEveryFileConverted) {
    const std::string good = Write("good.ico", kMonoIcon), bm = Write("bm.ico", Bytes{'B', 'M', 26, 0, 0, 0, 0, 0});
    dir_.MakeDir("dir.ico");
    const std::string o = " " + Quote(dir_ / "o");
    // The same file twice clashes because both would use good.ico under OUTDIR. An empty directory
    // is no failure, even with a name like an icon's. The last OUTDIR lies below a regular file,
    // so it cannot be made.
    const struct {
        std::string args;
        int status;
        std::string why;  // in the message on stderr
    } cases[] = {
        {Quote(good) + " " + Quote(good) + o, 1, "same output directory"},
        {Quote(good) + " " + Quote(dir_ / "dir.ico") + o, 0, ""},
        {Quote(dir_ / "missing.ico") + o, 1, "missing.ico"},
        {Quote(bm) + o, 1, "bm.ico"},
        {Quote(good) + " " + Quote(bm) + o, 1, "bm.ico"},
        {Quote(good) + " " + Quote(good + "/o"), 1, "cannot make"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const ExportRun run = Export(c.args);
        EXPECT_EQ(run.status, c.status);
        // An empty why marks a case that succeeds and has no message to look for.
        if (!c.why.empty()) {
            EXPECT_NE(run.err.find(c.why), std::string::npos) << run.err;
        }
    }
}

// A PNG entry whose text chunk claims 2 GiB that the file does not hold, and 32 of them: each is
// left out, and the tool takes little more memory than for a small icon.
TEST_F(ExportTest, PngEntriesClaimingHugeChunksAreLeftOutWithinBounds) {
    const std::string small = Write("small.ico", kMonoIcon), out = dir_ / "out";
    // The same limit holds for 1 and for 32 entries, so memory taken per entry and kept would show
    // up in the second round.
    for (uint32_t cEntries : {1u, 32u}) {
        SCOPED_TRACE(std::to_string(cEntries) + " entries");
        const std::string file = Write("huge-chunks.ico", fixture::WinFileOfPngsClaimingHugeTextChunks(cEntries));
        int status = 0;
        // Measures how far the tool's peak memory with the large-claim file exceeds that with
        // small.ico. The arguments are a list and do not pass through a shell, so they are not
        // quoted.
        const std::optional<long long> growth = fixture::ProgramPeakAboveSmallFile(
            tool_,
            [&](const std::string& path) {
                return std::vector<std::string>{path, out};
            },
            small, file, &status);
        EXPECT_EQ(status, 1) << "no image that can be shown";
        ASSERT_TRUE(growth) << "the tool could not be run";
        // 64 MiB is a 32nd of the 2 GiB that a single entry claims, so reserving even one claimed
        // chunk in full would be over the limit if it counted as used.
        EXPECT_LT(*growth, 64 * fixture::kMiB);
    }
}

TEST_F(ExportTest, TheCommandLineIsReadAsPeopleExpect) {
    const std::string good = Write("good.ico", kMonoIcon);
    const std::string o = " " + Quote(good) + " " + Quote(dir_ / "o");
    // Status 2 means a command line that was refused, unlike 1 for files that failed. A colour
    // needs exactly six hex digits: 0x00FF has six characters and is refused, though strtoul would
    // accept it, as it would the leading space. --alpha and --background exclude each other.
    const struct {
        std::string args;
        int status;
    } cases[] = {
        {"--background FFFFFF" + o, 0},
        {"--background 3a7bc1" + o, 0},
        {"--background=3a7bc1" + o, 0},
        {"--background 0x00FF" + o, 2},
        {"--background ' 00FF00'" + o, 2},
        {"--background GGGGGG" + o, 2},
        {"--background 12345" + o, 2},
        {"--alpha --background FFFFFF" + o, 2},
        {"--as cursor" + o, 2},
        {"-j 0" + o, 2},
        {"-j2" + o, 0},
        {"--colour" + o, 2},
        {"--as", 2},
        {"--list " + Quote(good), 0},
        {"--list", 2},
        {Quote(good), 2},
        {"", 2},
    };
    // The accepted cases write to the same OUTDIR one after another, so PNG files from an earlier
    // run must not be an obstacle.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const ExportRun run = Export(c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        // Usage errors go to stderr alone, so a program reading the JSON never gets the usage text
        // from a refused command.
        if (c.status == 2) {
            EXPECT_TRUE(run.out.empty());
            EXPECT_NE(run.err.find("usage:"), std::string::npos);
        }
    }

    const ExportRun help = Export("--help");
    EXPECT_EQ(help.status, 0);
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(help.out.rfind("usage: tarvelo-export", 0), 0u) << "the usage on stdout";
    EXPECT_EQ(help.err, "");
    const ExportRun version = Export("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("tarvelo-export ", 0), 0u);

    // After --, a name that begins with - is a name; the parents of OUTDIR are made.
    Write("-dash.ico", kMonoIcon);
    // The cd is needed to give the name without a directory; a full path would begin with a slash
    // and not test the dash.
    const ExportRun run = Export("-- -dash.ico new/parents/o", "cd " + Quote(dir_.path()) + " && ");
    EXPECT_EQ(run.status, 0) << run.err;
    // ReadPng leaves the width 0 if there is no PNG, so 32 shows that it was written where
    // expected.
    EXPECT_TRUE(ReadPng(dir_ / "new/parents/o/00.png").cx == 32);
}

TEST_F(ExportTest, LostOutputIsAFailure) {
    const std::string good = Write("good.ico", kMonoIcon);
    // On /dev/full every write fails for lack of space, so the tool has to notice that its JSON
    // was lost although the PNG could be written.
    const ExportRun full = Export(Quote(good) + " " + Quote(dir_ / "o"), "", "/dev/full");
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.err.find("stdout"), std::string::npos) << full.err;

    // A PNG that cannot be written whole (here: over the file size limit) is not left behind.
    fixture::WinImage big;
    // 128 x 128 pels of 3 bytes are 48 KiB before compression, to go well over the limit of a few
    // KiB set below.
    big.cx = big.cy = 128;
    big.bitCount = 24;
    const std::string path = Write("big.ico", fixture::WinFile(1, {big}));
    // Going over the limit normally raises SIGXFSZ, which would kill the tool. An ignored signal
    // stays ignored in programs the shell starts, so the write fails with an error instead, and
    // the tool can clean up and report it.
    const ExportRun cut = Export(Quote(path) + " " + Quote(dir_ / "cut"), "ulimit -f 8; trap '' XFSZ; ");
    EXPECT_EQ(cut.status, 1);
    EXPECT_NE(cut.err.find(dir_ / "cut/00.png"), std::string::npos) << cut.err;
    // ListTree includes hidden names, so a temporary file left behind would be found too.
    EXPECT_TRUE(ListTree(dir_ / "cut").empty()) << "neither the PNG nor a part of it";
}

// Names beside a PNG that look like another writer's temporary file (one a killed run left, a
// link planted under such a name) are neither in the way, nor followed, nor removed.
TEST_F(ExportTest, TemporaryNamesOfOtherWritersAreLeftAlone) {
    fixture::WinImage colour;
    colour.bitCount = 8;
    const std::string path = Write("two.ico", fixture::WinFile(1, {fixture::WinImage{}, colour}));
    dir_.MakeDir("out");
    // The start of a PNG, as a writer stopped halfway would leave it.
    Write("out/.00.png.1-0.tarvelo-part", Bytes{0x89, 'P', 'N'});
    Write("victim", Bytes{'k', 'e', 'e', 'p'});
    ASSERT_EQ(symlink((dir_ / "victim").c_str(), (dir_ / "out/.01.png.1-1.tarvelo-part").c_str()), 0);
    const ExportRun run = Export(Quote(path) + " " + Quote(dir_ / "out"));
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> names;
    for (const auto& [name, bytes] : ListTree(dir_ / "out")) names.push_back(name);
    // Exactly the two planted names and the two PNG files: the tool's own temporary files are
    // gone, and the others are still there.
    EXPECT_EQ(names,
              (std::vector<std::string>{".00.png.1-0.tarvelo-part", ".01.png.1-1.tarvelo-part", "00.png", "01.png"}));
    EXPECT_EQ(ReadPng(dir_ / "out/00.png").cx, 32);
    EXPECT_EQ(ReadWhole(dir_ / "victim"), "keep");
}

// A failing name with a newline or another control byte keeps its message on one line.
TEST_F(ExportTest, ControlBytesInAFailingNameAreEscapedOnStderr) {
    dir_.MakeDir("in");
    // 0x1B is the escape byte. The hex escape in the literal ends only because '.' is not a hex
    // digit.
    Write("in/new\nline\x1b.ico", Bytes{'B', 'M', 26, 0, 0, 0, 0, 0});
    const ExportRun run = Export("-j 1 " + Quote(dir_ / "in") + " " + Quote(dir_ / "out"));
    EXPECT_EQ(run.status, 1);
    const std::vector<std::string> lines = Lines(run.err);
    // The failure and the summary. A raw newline in the name would make it three lines.
    ASSERT_EQ(lines.size(), 2u) << run.err;
    EXPECT_EQ(lines[0], "tarvelo-export: " + dir_ / "in/new\\u000aline\\u001b.ico is not an icon or pointer file");
    EXPECT_NE(run.out.find("new\\u000aline\\u001b.ico"), std::string::npos) << "as in the JSON";
}

}  // namespace
