// tarvelo-export as a command: its JSON, its PNG files, its options and exit statuses.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "dos/temp_dir.h"
#include "iconfile/iconfile.h"
#include "support/icon_builder.h"

using fixture::Bytes;

namespace {

// What one run of the command left: its exit status, or -1 if it did not exit normally, and the
// full text of stdout and stderr.
struct ExportRun {
    int status;
    std::string out;
    std::string err;
};

class ExportTest : public ::testing::Test {
protected:
    // args goes to the shell as it stands, so spaces separate arguments and a caller would have to
    // quote special characters. popen passes on stdout only, which is why stderr is sent to a file
    // in the test's directory; each run overwrites it.
    ExportRun Export(const std::string& args) {
        const std::string errFile = dir_ / "stderr";
        const std::string command = std::string(TARVELO_EXPORT) + " " + args + " 2>" + errFile;
        ExportRun run{};
        FILE* p = popen(command.c_str(), "r");
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) run.out.append(buf, n);
        // pclose waits for the command to end, so the stderr file is complete when it is read
        // below.
        const int status = pclose(p);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream in(errFile);
        std::stringstream ss;
        ss << in.rdbuf();
        run.err = ss.str();
        return run;
    }
    std::string Write(const std::string& name, const Bytes& bytes) {
        dir_.WriteFile(name, fixture::AsString(bytes));
        return dir_ / name;
    }

    // googletest builds a new fixture object for each test, so no test sees another's files.
    TempDir dir_;
};

// A PNG's pels as 0x00RRGGBB, bottom row first like the loader's.
std::vector<uint32_t> ReadPng(const std::string& path, LONG* pcx, LONG* pcy) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    // Checks the format stored in the file. This has to come before the next line, which replaces
    // it with the format wanted for reading.
    EXPECT_EQ(image.format, static_cast<png_uint_32>(PNG_FORMAT_RGB)) << "RGB, no alpha";
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    // A negative row stride makes libpng store the bottom row first. Its size is the row length
    // without padding: -48 for an image 16 pels wide.
    png_image_finish_read(&image, nullptr, rgb.data(), -static_cast<png_int_32>(3 * image.width), nullptr);
    *pcx = static_cast<LONG>(image.width);
    *pcy = static_cast<LONG>(image.height);
    std::vector<uint32_t> pels;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) pels.push_back((rgb[i] << 16) | (rgb[i + 1] << 8) | rgb[i + 2]);
    return pels;
}

TEST_F(ExportTest, WritesEachComposedImageAndDescribesThem) {
    fixture::WinImage mono, colour;
    colour.bitCount = 8;
    colour.cx = colour.cy = 16;
    const Bytes file = fixture::WinFile(1, {mono, colour});
    const std::string path = Write("two.ICO", file);
    const ExportRun run = Export(path + " " + (dir_ / "out"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "{\"file\": \"" + path + "\", \"format\": \"Windows 3.x\", \"images\": ["
                       "{\"index\": 0, \"cx\": 32, \"cy\": 32, \"colour\": false, \"png\": \"00.png\"}, "
                       "{\"index\": 1, \"cx\": 16, \"cy\": 16, \"colour\": true, \"png\": \"01.png\"}]}\n");

    // The expected pels come from decoding the same bytes in this process, which needs an anchor
    // block. The backdrop is plain white, so the comparison also fixes white as the command's
    // background when no option is given.
    if (hab == NULLHANDLE) hab = WinInitialize(0);
    DecodedFile decoded;
    DecodeIconImages(file.data(), static_cast<ULONG>(file.size()), TRUE, BACKDROP{0xFFFFFF, 0xFFFFFF, 0}, decoded);
    const std::vector<DecodedImage>& images = decoded.images;
    ASSERT_EQ(images.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        LONG cx = 0, cy = 0;
        EXPECT_EQ(ReadPng(dir_ / ("out/0" + std::to_string(i) + ".png"), &cx, &cy), images[i].pels) << i;
        EXPECT_EQ(cx, images[i].cx);
        EXPECT_EQ(cy, images[i].cy);
    }
}

TEST_F(ExportTest, TheOptionsChooseTheFileKindAndTheBackground) {
    // Upper mask half (AND) all 1, lower (XOR) all 0: every pel shows the background.
    fixture::Os2Image img;
    img.type = BFT_COLORICON;
    img.cx = img.cy = 8;
    img.colourBitCount = 4;
    // A row of 8 one-bit pels is padded to 4 bytes. The first 32 bytes are the lower half, all 0,
    // and the resize adds 32 bytes of 0xFF as the upper half.
    img.maskBits = Bytes(4 * 8, 0);
    img.maskBits->resize(4 * 16, 0xFF);
    img.colourBits = Bytes(4 * 8, 0);
    img.colourTable = Bytes(64, 0);
    const std::string path = Write("x.ico", fixture::Os2Single(fixture::Os2::V2, img));
    // --as pointer goes against the .ico extension, and the background is given as RRGGBB, the
    // layout ReadPng returns.
    const ExportRun run = Export("--as pointer --background 00FF80 " + path + " " + (dir_ / "o"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\"format\": \"OS/2 2.x\""), std::string::npos);
    EXPECT_NE(run.out.find("\"colour\": true"), std::string::npos) << "CI is colour in a pointer file too";
    LONG cx, cy;
    EXPECT_EQ(ReadPng(dir_ / "o/00.png", &cx, &cy), std::vector<uint32_t>(64, 0x00FF80));
}

TEST_F(ExportTest, FailuresExitWithOneLineOrUsage) {
    // The signature is there, but the file ends after 8 bytes, long before a whole header. The
    // command can open it and must then fail to decode it.
    const std::string bm = Write("bm.ico", Bytes{'B', 'M', 26, 0, 0, 0, 0, 0});
    const struct {
        std::string args;
        int status;
    } cases[] = {
        {(dir_ / "missing.ico") + " " + (dir_ / "o"), 1},
        {bm + " " + (dir_ / "o"), 1},
        {"", 2},
        {bm, 2},
        {bm + " a b", 2},
        {"--as cursor " + bm + " o", 2},
        {"--background 12345 " + bm + " o", 2},
        {"--background GGGGGG " + bm + " o", 2},
        {"--colour " + bm + " o", 2},
        {"--as", 2},
    };
    // Status 1 stands for a file that cannot be read or decoded, status 2 for a wrong command
    // line: too few or too many arguments, an unknown option or kind, a missing value, or a colour
    // that is not six hex digits. stdout has to stay empty in both cases, so a caller never gets
    // partial JSON.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        const ExportRun run = Export(c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_TRUE(run.out.empty());
        if (c.status == 1) {
            // A single newline means one line of message, without the usage text.
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        } else {
            EXPECT_NE(run.err.find("usage:"), std::string::npos);
        }
    }
}

}  // namespace
