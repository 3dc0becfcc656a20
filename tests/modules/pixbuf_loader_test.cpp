// The gdk-pixbuf loader as programs reach it: through gdk-pixbuf, with GDK_PIXBUF_MODULE_FILE
// naming a cache that gdk-pixbuf-query-loaders made over the built module and gdk-pixbuf's own
// ico loader, and the MIME package installed, by which gdk-pixbuf tells the two apart. The pels
// are the export tool's.
#define GDK_PIXBUF_ENABLE_BACKEND
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "dos/temp_dir.h"
#include "iconfile/iconfile.h"
#include "modules/fixtures.h"
#include "support/amplifying_files.h"
#include "support/desktop_hosts.h"
#include "support/peak_memory.h"

using namespace fixture;

namespace {

class PixbufLoader : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new TempDir;
        std::string modules = std::string("'") + PIXBUF_MODULE + "'";
        if (access(PIXBUF_ICO_MODULE, R_OK) == 0) modules += std::string(" '") + PIXBUF_ICO_MODULE + "'";
        ASSERT_EQ(MakePixbufLoaderCache(*dir_, PIXBUF_QUERY_LOADERS, PIXBUF_QUERY_PRELOAD, modules), "");
        ASSERT_EQ(InstallMimePackage(*dir_, MIME_PACKAGE), "");
    }
    static void TearDownTestSuite() { delete dir_; }

    // What gdk-pixbuf says of the bytes as a file named `name` before loading it (the format's name
    // and the size, as file choosers and thumbnailers ask), and the pixbuf it then makes.
    struct Probe {
        std::string format;
        int cx = 0;
        int cy = 0;
    };
    static GdkPixbuf* Load(const std::string& name, const Bytes& bytes, Probe* pprobe, GError** error) {
        const std::string path = *dir_ / name;
        dir_->WriteFile(name, AsString(bytes));
        if (pprobe) {
            GdkPixbufFormat* format = gdk_pixbuf_get_file_info(path.c_str(), &pprobe->cx, &pprobe->cy);
            gchar* formatName = format ? gdk_pixbuf_format_get_name(format) : nullptr;
            pprobe->format = formatName ? formatName : "";
            g_free(formatName);
        }
        return gdk_pixbuf_new_from_file(path.c_str(), error);
    }

    static TempDir* dir_;
};
TempDir* PixbufLoader::dir_ = nullptr;

std::vector<uint32_t> PixbufPels(GdkPixbuf* pixbuf) {
    std::vector<uint32_t> pels;
    const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    for (int y = 0; y < gdk_pixbuf_get_height(pixbuf); ++y) {
        for (int x = 0; x < gdk_pixbuf_get_width(pixbuf); ++x) {
            const guchar* p = pixels + y * stride + 4 * x;
            pels.push_back((uint32_t{p[3]} << 24) | (p[0] << 16) | (p[1] << 8) | p[2]);
        }
    }
    return pels;
}

// Each file gives the image a thumbnail of the largest size would show, with the export tool's
// pels, whatever the file is named; a pointer's hotspot counts from the top row, inside the image.
TEST_F(PixbufLoader, GivesTheLargestImageWithTheExportToolsPels) {
    struct Case {
        const char* name;
        Bytes bytes;
        size_t iImage;  // the image expected
        int cImages;
        const char* xHot;  // nullptr: no hotspot
        const char* yHot;
    };
    const Case cases[] = {
        {"v1-colour.ico", Os2Single(Os2::V1, Image(CI, 32, 4, 3)), 0, 1, nullptr, nullptr},
        {"v1-mono", Os2Single(Os2::V1, Image(IC, 16, 0, 4)), 0, 1, nullptr, nullptr},
        {"v2-array.ico",
         Os2Array(Os2::V2, {Image(CI, 16, 8, 5), Image(IC, 32, 0, 6), Image(CI, 32, 4, 7), Image(CI, 20, 8, 8)}), 2, 4,
         nullptr, nullptr},
        {"v1-array.ptr", Os2Array(Os2::V1, {Image(CP, 32, 1, 9, 1, 2), Image(CP, 48, 4, 10, 5, 40)}), 1, 2, "5", "7"},
        {"v2-mono.ptr", Os2Single(Os2::V2, Image(PT, 32, 0, 11, 3, 0)), 0, 1, "3", "31"},
        {"hotspot-outside.ptr", Os2Single(Os2::V2, Image(CP, 32, 8, 12, 40, -3)), 0, 1, "31", "31"},
    };
    for (const Case& c : cases) {
        Probe probe;
        GError* error = nullptr;
        GdkPixbuf* pixbuf = Load(c.name, c.bytes, &probe, &error);
        ASSERT_NE(pixbuf, nullptr) << c.name << ": " << (error ? error->message : "");
        EXPECT_EQ(probe.format, "os2ico") << c.name;
        EXPECT_EQ(probe.cx, gdk_pixbuf_get_width(pixbuf)) << c.name;
        EXPECT_EQ(probe.cy, gdk_pixbuf_get_height(pixbuf)) << c.name;
        uint32_t cx = 0, cy = 0;
        const std::vector<uint32_t> expected = Exported(*dir_ / c.name, c.iImage, &cx, &cy);
        ASSERT_FALSE(expected.empty()) << c.name;
        EXPECT_EQ(gdk_pixbuf_get_width(pixbuf), static_cast<int>(cx)) << c.name;
        EXPECT_EQ(gdk_pixbuf_get_height(pixbuf), static_cast<int>(cy)) << c.name;
        EXPECT_TRUE(gdk_pixbuf_get_has_alpha(pixbuf)) << c.name;
        EXPECT_EQ(PixbufPels(pixbuf), expected) << c.name;
        EXPECT_STREQ(gdk_pixbuf_get_option(pixbuf, "os2ico::count"), std::to_string(c.cImages).c_str()) << c.name;
        EXPECT_STREQ(gdk_pixbuf_get_option(pixbuf, "x_hot"), c.xHot) << c.name;
        EXPECT_STREQ(gdk_pixbuf_get_option(pixbuf, "y_hot"), c.yHot) << c.name;
        g_object_unref(pixbuf);
    }
}

// A Windows icon stays the ico loader's; bytes that are not an OS/2 file, or a damaged one, give
// an error and no pixbuf.
TEST_F(PixbufLoader, RefusesWhatItCannotShow) {
    if (access(PIXBUF_ICO_MODULE, R_OK) == 0) {
        WinImage win;
        win.bitCount = 4;
        Probe probe;
        GdkPixbuf* pixbuf = Load("windows.ico", WinFile(1, {win}), &probe, nullptr);
        EXPECT_EQ(probe.format, "ico");
        if (pixbuf) g_object_unref(pixbuf);
    }

    Bytes truncated = Os2Array(Os2::V2, {Image(CI, 32, 8, 2), Image(CI, 16, 4, 3)});
    truncated.resize(300);  // the headers, not the bits
    Bytes noImages = Os2Single(Os2::V2, Image(CI, 32, 8, 2));
    Set32(noImages, 14, 1000);  // a mask header whose cbFix no reader takes
    const std::pair<const char*, Bytes> cases[] = {
        {"truncated", truncated},
        {"no image", noImages},
        {"only a header", Bytes(noImages.begin(), noImages.begin() + 14)},
    };
    for (const auto& [what, bytes] : cases) {
        GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("os2ico", nullptr);
        ASSERT_NE(loader, nullptr);
        GError* error = nullptr;
        const gboolean fWritten = gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), &error);
        ASSERT_TRUE(fWritten) << what;
        EXPECT_FALSE(gdk_pixbuf_loader_close(loader, &error)) << what;
        ASSERT_NE(error, nullptr) << what;
        EXPECT_EQ(error->domain, GDK_PIXBUF_ERROR) << what;
        EXPECT_EQ(gdk_pixbuf_loader_get_pixbuf(loader), nullptr) << what;
        g_error_free(error);
        g_object_unref(loader);
    }
}

// A load fed in chunks past the 64 MiB limit fails at the write that crosses it, and then gives no
// image and no area-prepared, nor a size to gdk_pixbuf_get_file_info; 64 MiB in chunks loads.
TEST_F(PixbufLoader, AFileFedPastTheLimitGivesNothing) {
    const Bytes icon = Os2Single(Os2::V2, Image(CI, 32, 8, 2));
    for (const size_t cbFile : {size_t{CB_MAXICONFILE}, size_t{CB_MAXICONFILE} + 1}) {
        Bytes bytes = icon;
        bytes.resize(cbFile);
        GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("os2ico", nullptr);
        ASSERT_NE(loader, nullptr);
        int cPrepared = 0;
        g_signal_connect(loader, "area-prepared",
                         G_CALLBACK(+[](GdkPixbufLoader*, gpointer p) { ++*static_cast<int*>(p); }), &cPrepared);
        GError* error = nullptr;
        constexpr size_t cbChunk = 1 << 20;
        size_t cbWritten = 0;
        while (cbWritten < bytes.size() && gdk_pixbuf_loader_write(loader, bytes.data() + cbWritten,
                                                                   std::min(cbChunk, bytes.size() - cbWritten), &error))
            cbWritten += std::min(cbChunk, bytes.size() - cbWritten);
        if (cbFile == CB_MAXICONFILE) {
            EXPECT_EQ(cbWritten, cbFile);
            EXPECT_TRUE(gdk_pixbuf_loader_close(loader, nullptr));
            EXPECT_NE(gdk_pixbuf_loader_get_pixbuf(loader), nullptr);
            EXPECT_EQ(cPrepared, 1);
        } else {
            EXPECT_EQ(cbWritten, CB_MAXICONFILE) << "the write that crosses the limit fails";
            ASSERT_NE(error, nullptr);
            EXPECT_EQ(error->domain, GDK_PIXBUF_ERROR);
            g_clear_error(&error);
            gdk_pixbuf_loader_close(loader, nullptr);
            EXPECT_EQ(gdk_pixbuf_loader_get_pixbuf(loader), nullptr);
            EXPECT_EQ(cPrepared, 0);

            Probe probe;
            GdkPixbuf* pixbuf = Load("too-large", bytes, &probe, &error);
            EXPECT_EQ(pixbuf, nullptr);
            EXPECT_NE(error, nullptr);
            EXPECT_EQ(probe.format, "") << "get_file_info agrees with the load";
            g_clear_error(&error);
            std::remove((*dir_ / "too-large").c_str());
        }
        g_object_unref(loader);
    }
}

// A PNG entry whose text chunk claims 2 GiB that the file does not hold, and 32 of them, given to
// the loader of the type: an error and no pixbuf, and the peak memory stays small meanwhile.
TEST_F(PixbufLoader, PngEntriesClaimingHugeChunksFailWithinBounds) {
    for (uint32_t cEntries : {1u, 32u}) {
        SCOPED_TRACE(std::to_string(cEntries) + " entries");
        const Bytes file = WinFileOfPngsClaimingHugeTextChunks(cEntries);
        GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("os2ico", nullptr);
        ASSERT_NE(loader, nullptr);
        GError* error = nullptr;
        gboolean fClosed = TRUE;
        const std::optional<long long> growth = PeakGrowthOf([&] {
            fClosed = gdk_pixbuf_loader_write(loader, file.data(), file.size(), &error) &&
                      gdk_pixbuf_loader_close(loader, &error);
        });
        ASSERT_TRUE(growth) << "the peak cannot be measured";
        EXPECT_LT(*growth, 64 * kMiB);
        EXPECT_FALSE(fClosed);
        EXPECT_NE(error, nullptr);
        EXPECT_EQ(gdk_pixbuf_loader_get_pixbuf(loader), nullptr);
        if (error) g_error_free(error);
        if (!fClosed) gdk_pixbuf_loader_close(loader, nullptr);
        g_object_unref(loader);
    }
}

// A pattern of gdk-pixbuf's module signatures matches as gdk-pixbuf matches it at the start of a
// file: each byte of the prefix by its mask, ' ' that byte, 'x' any, 'z' zero, 'n' not zero, '!'
// any other.
bool SignatureMatches(const GdkPixbufFormat* format, const Bytes& head) {
    for (const GdkPixbufModulePattern* p = format->signature; p->prefix; ++p) {
        size_t i = 0;
        for (; p->prefix[i] != 0 && i < head.size(); ++i) {
            const char m = p->mask && std::strlen(p->mask) > i ? p->mask[i] : ' ';
            const uint8_t b = head[i], c = static_cast<uint8_t>(p->prefix[i]);
            if ((m == ' ' && b != c) || (m == '!' && b == c) || (m == 'z' && b != 0) || (m == 'n' && b == 0)) break;
        }
        if (p->prefix[i] == 0) return true;
    }
    return false;
}

// The decoder's recognizer, the MIME package's magic (through GIO, which gdk-pixbuf asks first) and
// the module's signatures (which gdk-pixbuf goes by without GIO) take the same first bytes as OS/2
// files: each type word, single and array, with a header size at offset 2 (26, 40, 78, 92) or a
// cbFix at offset 14 or 28 (12, 16 to 64), and no value around them.
TEST_F(PixbufLoader, MimeMagicAndSignaturesFollowTheRecognizersSizes) {
    const GdkPixbufFormat* os2ico = nullptr;
    GSList* formats = gdk_pixbuf_get_formats();
    for (GSList* l = formats; l; l = l->next)
        if (std::string(static_cast<GdkPixbufFormat*>(l->data)->name) == "os2ico")
            os2ico = static_cast<GdkPixbufFormat*>(l->data);
    g_slist_free(formats);
    ASSERT_NE(os2ico, nullptr);

    std::vector<uint32_t> values;
    for (uint32_t v = 0; v <= 300; ++v) values.push_back(v);
    for (const uint32_t v : {0x110u, 0x10010u, 0x1000010u, 0x8000001Au, 0xFFFFFFFFu}) values.push_back(v);
    for (const uint16_t type : {IC, CI, PT, CP}) {
        const std::string os2Type = type == IC || type == CI ? "image/x-os2-icon" : "image/x-os2-pointer";
        for (const bool fArray : {false, true}) {
            for (const bool fCbFix : {false, true}) {
                for (const uint32_t v : values) {
                    Bytes head(CB_ICONFILEHEAD, 0);
                    const size_t offType = fArray ? OFF_ARRAYELEMENTTYPE : 0;
                    head[offType] = static_cast<uint8_t>(type);
                    head[offType + 1] = static_cast<uint8_t>(type >> 8);
                    if (fArray) head[0] = 'B', head[1] = 'A';
                    const size_t offCbFix = fArray ? OFF_ARRAYCBFIX : OFF_SINGLECBFIX;
                    Set32(head, fCbFix ? offCbFix : OFF_ICONCBSIZE, v);
                    Set32(head, fCbFix ? OFF_ICONCBSIZE : offCbFix, 0xFFFF);  // the other field says nothing
                    const bool fInTable =
                        fCbFix ? v == 12 || (v >= 16 && v <= 64) : v == 26 || v == 40 || v == 78 || v == 92;
                    const std::string what = std::string(fArray ? "array of " : "") + char(type) + char(type >> 8) +
                                             (fCbFix ? ", cbFix " : ", size ") + std::to_string(v);
                    EXPECT_EQ(IsOS2IconFormat(RecognizeIconFile(head.data(), CB_ICONFILEHEAD, 0)), fInTable) << what;
                    gchar* contentType = g_content_type_guess(nullptr, head.data(), head.size(), nullptr);
                    gchar* mimeType = g_content_type_get_mime_type(contentType);
                    EXPECT_EQ(mimeType == os2Type, fInTable) << what << ": " << mimeType;
                    g_free(mimeType);
                    g_free(contentType);
                    EXPECT_EQ(SignatureMatches(os2ico, head), fInTable) << what;
                }
            }
        }
    }
}

// A module in someone else's process shows it nothing but its two entry points.
TEST(PixbufLoaderModule, ExportsOnlyItsEntryPoints) {
    EXPECT_EQ(ExportedNames(PIXBUF_MODULE), "fill_info\nfill_vtable\n");
}

// Loads on many threads at once each get their own image.
TEST_F(PixbufLoader, LoadsOnManyThreadsAtOnce) {
    std::vector<Bytes> files;
    for (uint32_t i = 0; i < 8; ++i) files.push_back(Os2Single(Os2::V2, Image(CI, 16 + 4 * i, 8, i)));
    std::vector<int> cRight(files.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < files.size(); ++i) {
        threads.emplace_back([&, i] {
            for (int round = 0; round < 20; ++round) {
                GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("os2ico", nullptr);
                gdk_pixbuf_loader_write(loader, files[i].data(), files[i].size(), nullptr);
                if (gdk_pixbuf_loader_close(loader, nullptr) &&
                    gdk_pixbuf_get_width(gdk_pixbuf_loader_get_pixbuf(loader)) == static_cast<int>(16 + 4 * i))
                    ++cRight[i];
                g_object_unref(loader);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(cRight[i], 20) << i;
}

}  // namespace
