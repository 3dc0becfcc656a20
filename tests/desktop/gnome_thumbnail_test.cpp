// Thumbnails through a real host: GNOME's desktop thumbnail factory finds tarvelo-thumbnailer
// by the installed MIME types and thumbnailer entry and runs it in its sandbox, which sees only
// /usr. So this test installs the build into /usr/local, and runs only when asked to.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "dos/temp_dir.h"
#include "support/read_rgba.h"
#include "support/icon_builder.h"

using namespace fixture;

namespace {

bool Asked() {
    const char* ci = std::getenv("CI");
    const char* install = std::getenv("TARVELO_TEST_INSTALL");
    return (ci && std::strcmp(ci, "true") == 0) || (install && std::strcmp(install, "1") == 0);
}

int Status(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The rows of a 32-pel-wide mask half: one 4-byte word repeated.
Bytes Rows(uint32_t cRows, std::initializer_list<uint8_t> row) {
    Bytes b;
    for (uint32_t y = 0; y < cRows; ++y) b.insert(b.end(), row);
    return b;
}

// An OS/2 2.x bitmap array: a 32 x 32 colour icon, transparent on the left and red on the
// right, and a 16 x 16 monochrome one that the thumbnail does not take.
Bytes RedRightArray() {
    Os2Image colour;
    colour.type = 0x4943;
    colour.colourBitCount = 4;
    colour.colourTable = Bytes(64, 0);
    (*colour.colourTable)[4 + 2] = 0xFF;  // entry 1: red
    colour.colourBits = Rows(32, {0, 0, 0, 0, 0, 0, 0, 0, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11});
    // Lower half XORed, upper half ANDed.
    Bytes mask = Rows(32, {0, 0, 0, 0});
    Append(mask, Rows(32, {0xFF, 0xFF, 0, 0}));
    colour.maskBits = mask;
    Os2Image mono;
    mono.cx = mono.cy = 16;
    return Os2Array(Os2::V2, {colour, mono});
}

// An OS/2 1.x monochrome pointer, 32 x 32: columns 0-15 transparent, 16-23 black, 24-31 white.
Bytes ThreeBandPointer() {
    Os2Image pointer;
    pointer.type = 0x5450;
    Bytes mask = Rows(32, {0, 0, 0, 0xFF});
    Append(mask, Rows(32, {0xFF, 0xFF, 0, 0}));
    pointer.maskBits = mask;
    return Os2Single(Os2::V1, pointer);
}

// A Windows icon whose one entry is a 64 x 64 PNG: transparent on the left, green on the right.
Bytes GreenRightPngIcon() {
    std::vector<uint32_t> argb(64 * 64);
    for (size_t i = 0; i < argb.size(); ++i) argb[i] = i % 64 < 32 ? 0x00000000 : 0xFF00FF00;
    WinImage entry;
    entry.cx = entry.cy = 64;
    entry.bitCount = 32;
    entry.png = EncodePng(64, 64, argb);
    return WinFile(1, {entry});
}

TEST(GnomeThumbnailFactory, ThumbnailsOs2AndWindowsFiles) {
#ifdef TARVELO_SANITIZED_BUILD
    GTEST_SKIP() << "a sanitizer build is not installed into /usr/local";
#endif
    if (!Asked()) GTEST_SKIP() << "installs into /usr/local: runs only with CI=true or TARVELO_TEST_INSTALL=1";
    ASSERT_EQ(Status("'" CMAKE_COMMAND "' --install '" BUILD_DIR "' --prefix /usr/local >/dev/null"), 0);

    TempDir dir;
    dir.MakeDir("out");
    struct Case {
        const char* name;
        Bytes bytes;
        uint32_t cx;
        uint32_t (*expected)(uint32_t x);
    };
    const Case cases[] = {
        {"array.ico", RedRightArray(), 32, [](uint32_t x) -> uint32_t { return x < 16 ? 0 : 0xFFFF0000; }},
        {"arrow.ptr", ThreeBandPointer(), 32,
         [](uint32_t x) -> uint32_t { return x < 16   ? 0
                                             : x < 24 ? 0xFF000000
                                                      : 0xFFFFFFFF; }},
        {"png.ico", GreenRightPngIcon(), 64, [](uint32_t x) -> uint32_t { return x < 32 ? 0 : 0xFF00FF00; }},
    };
    std::string command = "/usr/bin/python3 '" SCRIPT_DIR "/gnome_thumbnail.py' " + dir / "out";
    for (const Case& c : cases) {
        dir.WriteFile(c.name, AsString(c.bytes));
        command += " " + dir / c.name;
    }
    ASSERT_EQ(Status(command), 0);

    for (const Case& c : cases) {
        uint32_t cx = 0, cy = 0;
        const std::vector<uint32_t> pels = ReadRgba(dir / (std::string("out/") + c.name + ".png"), &cx, &cy);
        ASSERT_EQ(cx, c.cx) << c.name;
        ASSERT_EQ(cy, c.cx) << c.name;
        int cWrong = 0;
        for (uint32_t i = 0; i < pels.size(); ++i) {
            const uint32_t pel = pels[i] >> 24 ? pels[i] : 0;  // a transparent pel's colour does not matter
            if (pel != c.expected(i % cx) && ++cWrong <= 4)
                ADD_FAILURE() << c.name << " at " << i % cx << "," << i / cx << ": " << std::hex << pel;
        }
        EXPECT_EQ(cWrong, 0) << c.name;
    }
}

}  // namespace
