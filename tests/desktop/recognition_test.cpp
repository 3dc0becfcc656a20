// One answer to what a file is, from every reader: the decoder's recognizer and loader, GIO with
// the installed MIME package, gdk-pixbuf with the installed loader and no type named, and
// QImageReader with the installed plugin deciding by the contents. Over every real file and over
// built ones: a size field holding the file's length, the early layout, Windows, PNG, text.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <QImageReader>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dos/temp_dir.h"
#include "iconfile/iconfile.h"
#include "support/desktop_hosts.h"
#include "support/icon_builder.h"

using namespace fixture;
namespace fs = std::filesystem;

namespace {

const std::string kPrefix = INSTALL_PREFIX;
constexpr uint16_t IC = 0x4349, CI = 0x4943, PT = 0x5450, CP = 0x5043;

class Recognition : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new TempDir;
        std::string modules = "'" + kPrefix + "/" PIXBUF_LOADER "'";
        if (access(PIXBUF_ICO_MODULE, R_OK) == 0) modules += " '" PIXBUF_ICO_MODULE "'";
        ASSERT_EQ(MakePixbufLoaderCache(*dir_, PIXBUF_QUERY_LOADERS, PIXBUF_QUERY_PRELOAD, modules), "");
        ASSERT_EQ(InstallMimePackage(*dir_, kPrefix + "/share/mime/packages/tarvelo.xml"), "");
        setenv("QT_PLUGIN_PATH", (kPrefix + "/" QT_PLUGIN_DIR).c_str(), 1);
    }
    static void TearDownTestSuite() { delete dir_; }
    static TempDir* dir_;
};
TempDir* Recognition::dir_ = nullptr;

// What each reader says of one file.
struct Answers {
    ICONFORMAT recognized = ICONFORMAT_UNKNOWN;
    ICONFORMAT loaded = ICONFORMAT_UNKNOWN;  // ICONFORMAT_UNKNOWN as well when it shows no image
    std::string mimeType;                    // GIO's, by name and contents
    std::string pixbufFormat;                // the gdk-pixbuf loader that gives a pixbuf; "" none
    std::string qtFormat;                    // the Qt handler that gives an image; "" none
};

Answers Ask(const fs::path& path) {
    Answers a;
    std::ifstream in(path, std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(in)), {});
    const ULONG cb = static_cast<ULONG>(bytes.size());
    a.recognized = RecognizeIconFile(bytes.data(), std::min<ULONG>(cb, CB_ICONFILEHEAD), cb);
    DecodedFile decoded;
    DecodeIconImages(bytes.data(), cb, IsIconFileName(path.filename().c_str()), BACKDROP{0xFFFFFF, 0, 0}, decoded);
    if (decoded.status == ICON_OK) a.loaded = decoded.format;

    gchar* contentType = g_content_type_guess(path.c_str(), bytes.data(), bytes.size(), nullptr);
    gchar* mimeType = g_content_type_get_mime_type(contentType);
    a.mimeType = mimeType ? mimeType : "";
    g_free(mimeType);
    g_free(contentType);

    GdkPixbufFormat* format = gdk_pixbuf_get_file_info(path.c_str(), nullptr, nullptr);
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(path.c_str(), nullptr);
    if (format && pixbuf) {
        gchar* name = gdk_pixbuf_format_get_name(format);
        a.pixbufFormat = name;
        g_free(name);
    }
    EXPECT_EQ(format != nullptr, pixbuf != nullptr) << path << ": gdk_pixbuf_get_file_info and the load disagree";
    if (pixbuf) g_object_unref(pixbuf);

    QImageReader reader(QString::fromStdString(path.string()));
    reader.setDecideFormatFromContent(true);
    const QByteArray qtFormat = reader.format();
    if (!reader.read().isNull()) a.qtFormat = qtFormat.toStdString();
    return a;
}

// What every reader says of an OS/2 file, of a Windows one and of anything else.
Answers Os2(ICONFORMAT format, bool fPointer) {
    return {format, format, fPointer ? "image/x-os2-pointer" : "image/x-os2-icon", "os2ico", "os2ico"};
}
Answers Windows(bool fCursor) {
    return {ICONFORMAT_WINDOWS, ICONFORMAT_WINDOWS, fCursor ? "image/x-win-bitmap" : "image/vnd.microsoft.icon", "ico",
            "ico"};
}

void ExpectAnswers(const fs::path& path, const Answers& expected) {
    const Answers a = Ask(path);
    const std::string name = path.filename().string();
    EXPECT_EQ(a.recognized, expected.recognized) << name;
    EXPECT_EQ(a.loaded, expected.loaded) << name << ": the loader";
    EXPECT_EQ(a.mimeType, expected.mimeType) << name << ": GIO";
    EXPECT_EQ(a.pixbufFormat, expected.pixbufFormat) << name << ": gdk-pixbuf";
    EXPECT_EQ(a.qtFormat, expected.qtFormat) << name << ": QImageReader";
}

// Each real file is what its first bytes say to every reader: an OS/2 icon or pointer by its first
// image's type word, a Windows icon or cursor by its directory's type.
TEST_F(Recognition, EveryRealFileIsTheSameToEveryReader) {
    const fs::path root = TARVELO_REAL_FILES_DIR;
    if (!fs::is_directory(root)) GTEST_SKIP() << "no real files at " << root;
    int cFiles = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
        ++cFiles;
        std::ifstream in(entry.path(), std::ios::binary);
        uint8_t head[32] = {};
        in.read(reinterpret_cast<char*>(head), sizeof head);
        const uint32_t type = Get16(head[0] == 'B' && head[1] == 'A' ? head + 14 : head);
        const ICONFORMAT format = RecognizeIconFile(head, sizeof head, fs::file_size(entry.path()));
        if (format == ICONFORMAT_WINDOWS)
            ExpectAnswers(entry.path(), Windows(Get16(head + 2) == 2));
        else
            ExpectAnswers(entry.path(),
                          Os2(Get32(head + 2) == 26 || Get32(head + 2) == 40 ? ICONFORMAT_OS2V1 : ICONFORMAT_OS2V2,
                              type == PT || type == CP));
    }
    EXPECT_GT(cFiles, 0);
}

Os2Image Image(uint16_t type, uint16_t colourBits, std::optional<uint32_t> cbFix = std::nullopt) {
    Os2Image img;
    img.type = type;
    img.colourBitCount = colourBits;
    img.maskCbFix = cbFix;
    return img;
}

Bytes WithLength(Bytes b) {
    Set32(b, 2, static_cast<uint32_t>(b.size()));
    return b;
}

// Files some old OS/2 tools wrote, with the file's length where the header's size belongs, are OS/2
// files to every reader, named .ico or not; the early layout, which has no header length at all,
// is to those that read the contents, while GIO, and gdk-pixbuf after it, go by the name.
TEST_F(Recognition, BuiltFilesAreTheSameToEveryReader) {
    WinImage win;
    win.bitCount = 4;
    const Bytes png = EncodePng(16, 16, std::vector<uint32_t>(256, 0xFF336699));
    Os2Image early = Image(PT, 0);
    const struct {
        const char* name;
        Bytes bytes;
        Answers expected;
    } cases[] = {
        {"length-v1.ico", WithLength(Os2Single(Os2::V1, Image(CI, 4))), Os2(ICONFORMAT_OS2V1, false)},
        {"length-v2.ico", WithLength(Os2Single(Os2::V2, Image(IC, 0))), Os2(ICONFORMAT_OS2V2, false)},
        {"length-v2-cbfix40.ICO", WithLength(Os2Array(Os2::V2, {Image(CI, 8, 40)})), Os2(ICONFORMAT_OS2V2, false)},
        {"length-v1-array.ico", WithLength(Os2Array(Os2::V1, {Image(CI, 4), Image(IC, 0)})),
         Os2(ICONFORMAT_OS2V1, false)},
        {"length-v2-array.ptr", WithLength(Os2Array(Os2::V2, {Image(CP, 8), Image(PT, 0)})),
         Os2(ICONFORMAT_OS2V2, true)},
        {"length-pointer", WithLength(Os2Single(Os2::V1, Image(PT, 0))), Os2(ICONFORMAT_OS2V1, true)},
        {"early.ptr", Os2Early(early), Os2(ICONFORMAT_OS2EARLY, true)},
        {"early.ico",
         Os2Early(early),
         {ICONFORMAT_OS2EARLY, ICONFORMAT_OS2EARLY, "image/vnd.microsoft.icon", "", "os2ico"}},
        {"early",
         Os2Early(early),
         {ICONFORMAT_OS2EARLY, ICONFORMAT_OS2EARLY, "application/octet-stream", "", "os2ico"}},
        {"windows.ico", WinFile(1, {win}), Windows(false)},
        {"windows.cur", WinFile(2, {win}), Windows(true)},
        {"image.png", png, {ICONFORMAT_UNKNOWN, ICONFORMAT_UNKNOWN, "image/png", "png", "png"}},
        {"notes.ico",
         {'I', 'C', 'o', 'n', 's', '\n'},
         {ICONFORMAT_UNKNOWN, ICONFORMAT_UNKNOWN, "image/vnd.microsoft.icon", "", ""}},
        {"notes.txt", {'I', 'C', 'o', 'n', 's', '\n'}, {ICONFORMAT_UNKNOWN, ICONFORMAT_UNKNOWN, "text/plain", "", ""}},
    };
    TempDir files;
    for (const auto& c : cases) {
        files.WriteFile(c.name, AsString(c.bytes));
        ExpectAnswers(files / c.name, c.expected);
    }
}

}  // namespace
