// What `cmake --install` lays out under DESTDIR, and the MIME types as the desktop's own database
// (shared-mime-info, read by GIO and by QMimeDatabase) tells them from names and contents.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <QMimeDatabase>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dos/temp_dir.h"
#include "support/desktop_hosts.h"
#include "support/icon_builder.h"
#include "support/run_command.h"

using namespace fixture;

namespace {

// Checks a finished installation from the outside: that the tree under kPrefix holds its files,
// that the desktop entry passes the validator, and that the MIME package gives test files the
// expected types. The tests share nothing but this prefix and do not run the install themselves,
// so it must be in place before they start. Checks that depend on an external tool are skipped
// when that tool is not on the path.
const std::string kPrefix = INSTALL_PREFIX;

// An empty file does not count. A failed stat ends the expression before st, which is then unset,
// is read; stat follows symbolic links, so a link to a regular file passes.
bool IsFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

TEST(Install, HoldsEveryFile) {
    const char* const files[] = {
        "bin/tarvelo",
        "bin/tarvelo-export",
        "bin/tarvelo-thumbnailer",
        "bin/tarvelo-make",
        "share/applications/tarvelo.desktop",
        "share/mime/packages/tarvelo.xml",
        "share/thumbnailers/tarvelo.thumbnailer",
        "share/man/man1/tarvelo.1.gz",
        "share/man/man1/tarvelo-export.1.gz",
        "share/man/man1/tarvelo-thumbnailer.1.gz",
        "share/man/man1/tarvelo-make.1.gz",
        PIXBUF_LOADER,
        QT_IMAGE_PLUGIN,
    };
    for (const char* file : files) EXPECT_TRUE(IsFile(kPrefix + "/" + file)) << file;
    // IsFile does not look at the execute bits, so the programs are tested again for them.
    for (const char* program : {"tarvelo", "tarvelo-export", "tarvelo-thumbnailer", "tarvelo-make"})
        EXPECT_EQ(access((kPrefix + "/bin/" + program).c_str(), X_OK), 0) << program;

    // One PNG for each size of the program's icon, of that size, with its transparency.
    for (const int size : {32, 40, 64}) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const std::string path = kPrefix + "/share/icons/hicolor/" + name + "/apps/tarvelo.png";
        png_image image;
        // libpng's simplified API wants the structure zeroed and its version set before the read
        // begins.
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        // Reads only the header, which is enough for size and format. The checks after it are
        // EXPECTs, so that a mismatch still reaches png_image_free, needed here because no
        // finishing read releases the reader's state.
        ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << path;
        EXPECT_EQ(image.width, static_cast<png_uint_32>(size));
        EXPECT_EQ(image.height, static_cast<png_uint_32>(size));
        EXPECT_TRUE(image.format & PNG_FORMAT_FLAG_ALPHA) << path;
        png_image_free(&image);
    }
}

TEST(Install, DesktopEntryIsValid) {
    if (!IsOnPath("desktop-file-validate")) GTEST_SKIP() << "desktop-file-validate is not installed";
    int status = 0;
    const std::string out =
        RunCommand("desktop-file-validate " + kPrefix + "/share/applications/tarvelo.desktop", &status);
    EXPECT_EQ(status, 0) << out;
    // Output fails the test even when the exit status is 0.
    EXPECT_EQ(out, "");
}

// Callers pass 0 colour bits with IC and PT, and 4 or 8 with CI and CP.
Os2Image Image(uint16_t type, uint16_t colourBits) {
    Os2Image img;
    img.type = type;
    img.cx = img.cy = 16;
    img.colourBitCount = colourBits;
    return img;
}

struct Layout {
    const char* name;
    Bytes icon;
    Bytes pointer;
};

// Each OS/2 layout as an icon file named .ico and without a name's extension, and as a pointer
// file named .ptr and without; Windows icons and cursors keep the system's own types.
TEST(Install, MimeTypesByNameAndContent) {
    if (!IsOnPath("update-mime-database")) GTEST_SKIP() << "update-mime-database is not installed";
    const bool fGio = IsOnPath("gio");
    TempDir home;
    // Comes before the first type lookup; the ASSERT stops the test here, since the later answers
    // depend on this package.
    ASSERT_EQ(InstallMimePackage(home, kPrefix + "/share/mime/packages/tarvelo.xml"), "");

    // Stored low byte first, each value spells its name: 0x4349 is 0x49 'I', then 0x43 'C'.
    const uint16_t IC = 0x4349, CI = 0x4943, PT = 0x5450, CP = 0x5043;
    // The icon arrays put the colour image first in one layout and the monochrome one first in the
    // other, so the type must not hang on which comes first.
    const Layout layouts[] = {
        {"v1-single", Os2Single(Os2::V1, Image(IC, 0)), Os2Single(Os2::V1, Image(CP, 4))},
        {"v2-single", Os2Single(Os2::V2, Image(CI, 8)), Os2Single(Os2::V2, Image(PT, 0))},
        {"v1-array", Os2Array(Os2::V1, {Image(CI, 4), Image(IC, 0)}), Os2Array(Os2::V1, {Image(PT, 0)})},
        {"v2-array", Os2Array(Os2::V2, {Image(IC, 0), Image(CI, 8)}), Os2Array(Os2::V2, {Image(CP, 8), Image(PT, 0)})},
    };
    std::vector<std::pair<std::string, std::string>> cases;  // file, type
    TempDir files;
    for (const Layout& layout : layouts) {
        // For "v1-single" this gives v1-single.ico and icon-v1-single; the second can be told by
        // content alone. The prefix also keeps it apart from pointer-v1-single in the same
        // directory.
        for (const std::string& name : {layout.name + std::string(".ico"), "icon-" + std::string(layout.name)}) {
            files.WriteFile(name, AsString(layout.icon));
            cases.emplace_back(name, "image/x-os2-icon");
        }
        for (const std::string& name : {layout.name + std::string(".ptr"), "pointer-" + std::string(layout.name)}) {
            files.WriteFile(name, AsString(layout.pointer));
            cases.emplace_back(name, "image/x-os2-pointer");
        }
    }
    WinImage win;
    win.bitCount = 4;
    files.WriteFile("windows.ico", AsString(WinFile(1, {win})));
    files.WriteFile("windows-icon", AsString(WinFile(1, {win})));
    files.WriteFile("windows.cur", AsString(WinFile(2, {win})));
    cases.emplace_back("windows.ico", "image/vnd.microsoft.icon");
    cases.emplace_back("windows-icon", "image/vnd.microsoft.icon");
    cases.emplace_back("windows.cur", "image/x-win-bitmap");
    // A .ico that matches neither format's magic is a Windows icon, as it was before the install.
    const std::pair<const char*, Bytes> unrecognised[] = {
        {"text.ico", {'h', 'e', 'l', 'l', 'o', '\n'}},
        {"renamed-png.ico", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13}},
        {"cut.ico", {'B', 'A', 92}},
    };
    for (const auto& [name, bytes] : unrecognised) {
        files.WriteFile(name, AsString(bytes));
        cases.emplace_back(name, "image/vnd.microsoft.icon");
    }

    QMimeDatabase db;
    int status = 0;
    std::string out;
    for (const auto& [name, type] : cases) {
        EXPECT_EQ(db.mimeTypeForFile(QString::fromStdString(files / name)).name().toStdString(), type)
            << "QMimeDatabase, " << name;
        if (!fGio) continue;
        out = RunCommand("gio info -a standard::content-type " + files / name, &status);
        // The newline in the pattern keeps a longer type that merely begins with the expected one
        // from matching.
        EXPECT_NE(out.find("standard::content-type: " + type + "\n"), std::string::npos)
            << "gio, " << name << ": " << out;
    }
    // Skipping this late loses nothing: GoogleTest still reports a failure if a QMimeDatabase
    // check above failed.
    if (!fGio) GTEST_SKIP() << "gio is not installed; QMimeDatabase alone was asked";
}

}  // namespace
