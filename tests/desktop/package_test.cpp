// The Debian package as `cpack -G DEB` makes it from this build: what it holds, what it depends
// on, what lintian and appstreamcli say of it (each skipped when the tool is not installed), and
// what installing it with dpkg does, in a sandbox whose /usr, /var and /etc are overlays that
// vanish with it (skipped unless root can make one).
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "dos/temp_dir.h"
#include "support/icon_builder.h"
#include "support/run_command.h"

namespace {

class Package : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new TempDir;
        deb_ = dir_->path() + "/tarvelo_" TARVELO_VERSION "_amd64.deb";
        int status = 0;
        const std::string out = RunCommand(
            "cd '" + dir_->path() + "' && '" CPACK_COMMAND "' -G DEB --config '" BUILD_DIR "/CPackConfig.cmake' -B '" +
                dir_->path() + "'",
            &status);
        ASSERT_EQ(status, 0) << out;
        ASSERT_EQ(RunCommand("dpkg-deb -x '" + deb_ + "' '" + dir_->path() + "/root'", &status), "");
    }
    static void TearDownTestSuite() { delete dir_; }

    static TempDir* dir_;
    static std::string deb_;
};
TempDir* Package::dir_ = nullptr;
std::string Package::deb_;

TEST_F(Package, HoldsTheProgramsTheModulesAndWhatTheDesktopReads) {
    int status = 0;
    const std::string list = RunCommand("dpkg-deb -c '" + deb_ + "'", &status);
    ASSERT_EQ(status, 0) << list;
    const char* const files[] = {
        "./usr/bin/tarvelo",
        "./usr/bin/tarvelo-export",
        "./usr/bin/tarvelo-thumbnailer",
        "./usr/bin/tarvelo-make",
        "./usr/" PIXBUF_LOADER,
        "./usr/" QT_IMAGE_PLUGIN,
        "./usr/share/applications/tarvelo.desktop",
        "./usr/share/mime/packages/tarvelo.xml",
        "./usr/share/thumbnailers/tarvelo.thumbnailer",
        "./usr/share/metainfo/" APPSTREAM_ID ".metainfo.xml",
        "./usr/share/icons/hicolor/32x32/apps/tarvelo.png",
        "./usr/share/man/man1/tarvelo.1.gz",
        "./usr/share/man/man1/tarvelo-export.1.gz",
        "./usr/share/man/man1/tarvelo-thumbnailer.1.gz",
        "./usr/share/man/man1/tarvelo-make.1.gz",
        "./usr/share/doc/tarvelo/copyright",
        "./usr/share/doc/tarvelo/changelog.gz",
    };
    for (const char* file : files) EXPECT_NE(list.find(std::string(file) + "\n"), std::string::npos) << file;
    // Nothing of the build's own prefix or caches: the machine that installs it makes those.
    EXPECT_EQ(list.find("/usr/local"), std::string::npos) << list;
    EXPECT_EQ(list.find("loaders.cache"), std::string::npos) << list;
    EXPECT_EQ(list.find("mime.cache"), std::string::npos) << list;

    // The entries name the programs where the package puts them.
    const std::string entry =
        RunCommand("cat '" + dir_->path() + "/root/usr/share/applications/tarvelo.desktop'", &status);
    EXPECT_NE(entry.find("Exec=/usr/bin/tarvelo %U\n"), std::string::npos) << entry;

    const std::string control = RunCommand("dpkg-deb -f '" + deb_ + "' Package Version Depends", &status);
    EXPECT_NE(control.find("Package: tarvelo\n"), std::string::npos) << control;
    EXPECT_NE(control.find("Version: " TARVELO_VERSION "\n"), std::string::npos) << control;
    // libimagequant is linked in statically (iconwrite/CMakeLists.txt), so it is none of them.
    for (const char* library : {"libc6", "libstdc++6", "libpng16-16", "libgdk-pixbuf-2.0-0", "libqt6gui6"})
        EXPECT_NE(control.find(library), std::string::npos) << library << " in " << control;
}

TEST_F(Package, LintianFindsNoErrorOrWarning) {
    if (!IsOnPath("lintian")) GTEST_SKIP() << "lintian is not installed";
    int status = 0;
    const std::string out = RunCommand("lintian --fail-on error,warning '" + deb_ + "'", &status);
    EXPECT_EQ(status, 0) << out;
}

TEST_F(Package, AppStreamFileIsValid) {
    if (!IsOnPath("appstreamcli")) GTEST_SKIP() << "appstreamcli is not installed";
    int status = 0;
    const std::string out = RunCommand(
        "appstreamcli validate --no-net '" + dir_->path() + "/root/usr/share/metainfo/" APPSTREAM_ID ".metainfo.xml'",
        &status);
    EXPECT_EQ(status, 0) << out;
}

// The package's files land where gdk-pixbuf and the MIME database look, and the triggers Debian
// has for them take them in: gdk-pixbuf's own thumbnailer then reads an OS/2 icon named .ico.
TEST_F(Package, InstallsWithDpkgAndTheSystemsTriggersTakeItIn) {
#ifdef TARVELO_SANITIZED_BUILD
    GTEST_SKIP() << "a sanitized build's loader loads only into sanitized programs";
#endif
    if (getuid() != 0) GTEST_SKIP() << "installing a package needs root";
    if (!IsOnPath("bwrap")) GTEST_SKIP() << "bwrap is not installed";
    int status = 0;
    if (RunCommand("bwrap --help", &status).find("--tmp-overlay") == std::string::npos)
        GTEST_SKIP() << "this bwrap makes no overlays";
    const std::string sandbox =
        "bwrap --dev-bind / / --overlay-src /usr --tmp-overlay /usr --overlay-src /var "
        "--tmp-overlay /var --overlay-src /etc --tmp-overlay /etc --proc /proc ";
    if (RunCommand(sandbox + "true", &status), status != 0) GTEST_SKIP() << "overlays cannot be mounted here";

    fixture::Os2Image image;
    image.type = 0x4943;  // "CI"
    image.colourBitCount = 4;
    dir_->WriteFile("os2.ico", fixture::AsString(fixture::Os2Array(fixture::Os2::V2, {image})));
    const std::string icon = dir_->path() + "/os2.ico", thumbnail = dir_->path() + "/os2.png";
    std::string script = "set -e\n";
    script += "dpkg -i '" + deb_ + "' > /dev/null\n";
    script += "echo \"loaders named os2ico: $(grep -c '\"os2ico\"' '" PIXBUF_CACHE "')\"\n";
    script += "gio info -a standard::content-type '" + icon + "'\n";
    script += "gdk-pixbuf-thumbnailer -s 32 '" + icon + "' '" + thumbnail + "'\n";
    script += "echo thumbnail made\n";
    dir_->WriteFile("install.sh", script);
    const std::string out = RunCommand(sandbox + "bash '" + dir_->path() + "/install.sh'", &status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("loaders named os2ico: 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("standard::content-type: image/x-os2-icon\n"), std::string::npos) << out;
    EXPECT_NE(out.find("thumbnail made"), std::string::npos) << out;
}

}  // namespace
