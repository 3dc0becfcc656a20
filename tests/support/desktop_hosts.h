// Readying the desktop's image hosts for a test process: the MIME package installed where GIO and
// QMimeDatabase look (XDG_DATA_HOME), and a gdk-pixbuf loader cache made by gdk-pixbuf's own tool
// (GDK_PIXBUF_MODULE_FILE). Each is set before the first use of the library it is read by.
#ifndef TARVELO_TESTS_SUPPORT_DESKTOP_HOSTS_H
#define TARVELO_TESTS_SUPPORT_DESKTOP_HOSTS_H

#include <cstdlib>
#include <string>

#include "dos/temp_dir.h"
#include "support/run_command.h"

// Installs the MIME package file into dir/mime and points XDG_DATA_HOME at dir. "" when done,
// else what failed.
inline std::string InstallMimePackage(const TempDir& dir, const std::string& package) {
    dir.MakeDir("mime");
    dir.MakeDir("mime/packages");
    int status = 0;
    const std::string out = RunCommand(
        "cp '" + package + "' '" + dir / "mime/packages" + "' && update-mime-database '" + dir / "mime" + "'", &status);
    if (status != 0) return out.empty() ? "update-mime-database failed" : out;
    setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
    return "";
}

// Makes dir/loaders.cache over the modules (quoted paths, space-separated) with queryLoaders run
// with preload (a sanitizer runtime, or "") and points GDK_PIXBUF_MODULE_FILE at it. "" when
// done, else what failed.
inline std::string MakePixbufLoaderCache(const TempDir& dir, const std::string& queryLoaders,
                                         const std::string& preload, const std::string& modules) {
    const std::string env = preload.empty() ? "" : "LD_PRELOAD='" + preload + "' ASAN_OPTIONS=detect_leaks=0 ";
    int status = 0;
    const std::string out =
        RunCommand(env + "'" + queryLoaders + "' " + modules + " > '" + dir / "loaders.cache" + "'", &status);
    if (status != 0) return out.empty() ? "gdk-pixbuf-query-loaders failed" : out;
    setenv("GDK_PIXBUF_MODULE_FILE", (dir / "loaders.cache").c_str(), 1);
    return "";
}

#endif
