// The Qt image plugin as programs reach it: through QImageReader, with QT_PLUGIN_PATH naming the
// built plugin's folder. The pels are the export tool's.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMovie>
#include <QTimer>
#include <string>
#include <vector>

#include "dos/temp_dir.h"
#include "modules/fixtures.h"
#include "support/amplifying_files.h"
#include "support/peak_memory.h"

using namespace fixture;

namespace {

// 0xAARRGGBB, top row first.
std::vector<uint32_t> ImagePels(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    std::vector<uint32_t> pels;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        pels.insert(pels.end(), row, row + image.width());
    }
    return pels;
}

// Found where QT_PLUGIN_PATH says, and showing the program nothing but Qt's two entry points.
TEST(QtPlugin, IsFoundAndExportsOnlyItsEntryPoints) {
    EXPECT_TRUE(QImageReader::supportedImageFormats().contains("os2ico"));
    EXPECT_EQ(ExportedNames(QT_IMAGE_PLUGIN), "qt_plugin_instance\nqt_plugin_query_metadata_v2\n");
}

// Every image of a 13-image array, by number, with the export tool's pels.
TEST(QtPlugin, ReadsEveryImageOfAnArray) {
    const uint16_t depths[] = {0, 1, 4, 8};  // monochrome, then colour
    std::vector<Os2Image> images;
    for (uint32_t i = 0; i < 13; ++i) images.push_back(Image(i % 4 == 0 ? IC : CI, 16 + 4 * (i % 5), depths[i % 4], i));
    TempDir dir;
    dir.WriteFile("array", AsString(Os2Array(Os2::V2, images)));
    QImageReader reader(QString::fromStdString(dir / "array"));
    ASSERT_TRUE(reader.canRead()) << reader.errorString().toStdString();
    EXPECT_EQ(reader.format(), "os2ico");
    EXPECT_EQ(reader.imageFormat(), QImage::Format_RGBA8888);
    ASSERT_EQ(reader.imageCount(), 13);
    for (int i = 12; i >= 0; --i) {
        ASSERT_TRUE(reader.jumpToImage(i)) << i;
        EXPECT_EQ(reader.currentImageNumber(), i);
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << i << ": " << reader.errorString().toStdString();
        EXPECT_EQ(image.format(), QImage::Format_RGBA8888) << i;
        uint32_t cx = 0, cy = 0;
        const std::vector<uint32_t> expected = Exported(dir / "array", static_cast<size_t>(i), &cx, &cy);
        ASSERT_FALSE(expected.empty()) << i;
        EXPECT_EQ(image.width(), static_cast<int>(cx)) << i;
        EXPECT_EQ(image.height(), static_cast<int>(cy)) << i;
        EXPECT_EQ(ImagePels(image), expected) << i;
    }
    EXPECT_FALSE(reader.jumpToImage(13));
}

// By contents: an OS/2 icon named .ico is this plugin's, a Windows one stays Qt's own.
TEST(QtPlugin, TellsOs2FromWindowsIconsByTheirContents) {
    TempDir dir;
    dir.WriteFile("os2.ico", AsString(Os2Single(Os2::V1, Image(CI, 32, 4, 3))));
    WinImage win;
    win.bitCount = 4;
    dir.WriteFile("windows.ico", AsString(WinFile(1, {win})));

    QImageReader os2(QString::fromStdString(dir / "os2.ico"));
    EXPECT_EQ(os2.format(), "os2ico");
    const QImage image = os2.read();
    ASSERT_FALSE(image.isNull()) << os2.errorString().toStdString();
    EXPECT_EQ(image.size(), QSize(32, 32));
    QImageReader windows(QString::fromStdString(dir / "windows.ico"));
    EXPECT_EQ(windows.format(), "ico");
}

// A pointer's hotspot as text, counted from the top row; icons have none.
TEST(QtPlugin, GivesAPointersHotspot) {
    TempDir dir;
    dir.WriteFile("pointer", AsString(Os2Array(Os2::V2, {Image(CP, 32, 4, 2, 4, 20), Image(IC, 16, 0, 3, 1, 1)})));
    QImageReader reader(QString::fromStdString(dir / "pointer"));
    const QImage pointer = reader.read();
    EXPECT_EQ(pointer.text("HotspotX"), "4");
    EXPECT_EQ(pointer.text("HotspotY"), "11");
    ASSERT_TRUE(reader.jumpToNextImage());
    const QImage icon = reader.read();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.text("HotspotX"), "");
}

// Reading until canRead() says no gives each image once and ends; the images stay reachable by
// number, and QMovie plays them once and stops.
TEST(QtPlugin, EndsAfterTheLastImage) {
    TempDir dir;
    dir.WriteFile("array",
                  AsString(Os2Array(Os2::V2, {Image(CI, 16, 4, 1), Image(IC, 20, 0, 2), Image(CI, 24, 8, 3)})));
    QImageReader reader(QString::fromStdString(dir / "array"));
    std::vector<int> widths;
    while (reader.canRead() && widths.size() < 10) widths.push_back(reader.read().width());
    EXPECT_EQ(widths, (std::vector<int>{16, 20, 24}));
    EXPECT_TRUE(reader.read().isNull());
    EXPECT_EQ(reader.imageCount(), 3);
    EXPECT_EQ(reader.loopCount(), 0);
    ASSERT_TRUE(reader.jumpToImage(1));
    EXPECT_TRUE(reader.canRead());
    EXPECT_EQ(reader.read().width(), 20);
    EXPECT_EQ(reader.currentImageNumber(), 1);

    int argc = 1;
    char name[] = "qt_plugin_test";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    QMovie movie(QString::fromStdString(dir / "array"));
    ASSERT_TRUE(movie.isValid());
    std::vector<int> shown;
    QObject::connect(&movie, &QMovie::frameChanged, [&] { shown.push_back(movie.currentImage().width()); });
    QEventLoop loop;
    QObject::connect(&movie, &QMovie::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);  // a movie that never ends fails here
    movie.start();
    loop.exec();
    EXPECT_EQ(movie.state(), QMovie::NotRunning);
    EXPECT_EQ(shown, (std::vector<int>{16, 20, 24}));
}

// The format named or not, the contents decide: text is not an OS/2 file, and one whose size field
// holds the file's length is.
TEST(QtPlugin, CanReadByTheContents) {
    Bytes withLength = Os2Single(Os2::V1, Image(CP, 32, 4, 3));
    Set32(withLength, 2, static_cast<uint32_t>(withLength.size()));
    const struct {
        const char* name;
        QByteArray bytes;
        bool fOs2;
    } cases[] = {
        {"text", "hello\n", false},
        {"text after a type word", "IChello, this is text\n", false},
        {"size field = length", QByteArray::fromStdString(AsString(withLength)), true},
    };
    for (const auto& c : cases) {
        for (const QByteArray& format : {QByteArray("os2ico"), QByteArray()}) {
            QBuffer buffer;
            buffer.setData(c.bytes);
            QImageReader reader(&buffer, format);
            reader.setDecideFormatFromContent(format.isEmpty());
            EXPECT_EQ(reader.canRead() && reader.format() == "os2ico", c.fOs2) << c.name << " " << format.data();
            EXPECT_EQ(reader.read().isNull(), !c.fOs2) << c.name << " " << format.data();
        }
    }
}

// A damaged file reads as no image.
TEST(QtPlugin, DamagedFileReadsAsNoImage) {
    Bytes truncated = Os2Array(Os2::V2, {Image(CI, 32, 8, 2), Image(CI, 16, 4, 3)});
    truncated.resize(300);
    TempDir dir;
    dir.WriteFile("truncated", AsString(truncated));
    QImageReader reader(QString::fromStdString(dir / "truncated"), "os2ico");
    EXPECT_EQ(reader.imageCount(), 0);
    EXPECT_TRUE(reader.read().isNull());
}

// A PNG entry whose text chunk claims 2 GiB that the file does not hold, and 32 of them, read with
// the format forced: no image, and the peak memory stays small while the plugin finds none.
TEST(QtPlugin, PngEntriesClaimingHugeChunksReadAsNoImageWithinBounds) {
    TempDir dir;
    for (uint32_t cEntries : {1u, 32u}) {
        SCOPED_TRACE(std::to_string(cEntries) + " entries");
        dir.WriteFile("huge-chunks.ico", AsString(WinFileOfPngsClaimingHugeTextChunks(cEntries)));
        QImage image;
        const std::optional<long long> growth = PeakGrowthOf([&] {
            QImageReader reader(QString::fromStdString(dir / "huge-chunks.ico"), "os2ico");
            image = reader.read();
        });
        ASSERT_TRUE(growth) << "the peak cannot be measured";
        EXPECT_LT(*growth, 64 * kMiB);
        EXPECT_TRUE(image.isNull());
    }
}

}  // namespace
