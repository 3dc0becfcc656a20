// The decoder over real files written by other people's tools: every image of each file, pel for
// pel over white and over black, against the PNGs kept beside the files (images with an alpha
// channel of their own blended by it over the backdrop), and the same on eight threads at once.
// The files are not part of the repository; the tests are skipped without them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "iconfile/iconfile.h"
#include "support/read_rgba.h"

namespace {

namespace fs = std::filesystem;

constexpr BACKDROP kWhite = {0xFFFFFF, 0xFFFFFF, 0};
constexpr BACKDROP kBlack = {0x000000, 0x000000, 0};

// One image as it must look: cx x cy pels 0xRRGGBB, top row first.
struct ExpectedImage {
    uint32_t cx = 0;
    uint32_t cy = 0;
    std::vector<uint32_t> pels;
};

// A file's bytes and its images over white and over black, in the file's order.
struct RealFile {
    std::string name;
    std::vector<BYTE> bytes;
    std::vector<ExpectedImage> overWhite;
    std::vector<ExpectedImage> overBlack;
};

// expected/<file>/<backdrop>/00.png, 01.png, ... up to the first number missing.
std::vector<ExpectedImage> ReadExpected(const fs::path& folder) {
    std::vector<ExpectedImage> images;
    for (int i = 0;; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%02d.png", i);
        ExpectedImage image;
        image.pels = ReadRgba(folder / name, &image.cx, &image.cy);
        if (image.pels.empty()) return images;
        for (uint32_t& pel : image.pels) pel &= 0xFFFFFF;
        images.push_back(std::move(image));
    }
}

std::vector<RealFile> ReadRealFiles(const fs::path& root) {
    std::vector<RealFile> files;
    for (const fs::directory_entry& entry : fs::directory_iterator(root)) {
        if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
        RealFile file;
        file.name = entry.path().filename();
        std::ifstream in(entry.path(), std::ios::binary);
        file.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        file.overWhite = ReadExpected(root / "expected" / file.name / "white");
        file.overBlack = ReadExpected(root / "expected" / file.name / "black");
        files.push_back(std::move(file));
    }
    return files;
}

DecodedFile Decode(const RealFile& file, const BACKDROP& backdrop) {
    DecodedFile decoded;
    DecodeIconImages(file.bytes.data(), static_cast<ULONG>(file.bytes.size()), IsIconFileName(file.name.c_str()),
                     backdrop, decoded);
    return decoded;
}

// "" when the decoded images are the expected ones over white (fWhite) or black; else the first
// image that differs, how many of its pels do and the first of them (decoded pels run bottom row
// first, expected ones top first).
std::string Difference(const DecodedFile& decoded, const RealFile& file, bool fWhite) {
    const std::vector<ExpectedImage>& expected = fWhite ? file.overWhite : file.overBlack;
    char text[160];
    if (decoded.images.size() != expected.size() || file.overBlack.size() != file.overWhite.size()) {
        std::snprintf(text, sizeof text, "%zu images, expected %zu", decoded.images.size(), expected.size());
        return text;
    }
    for (size_t i = 0; i < expected.size(); ++i) {
        const DecodedImage& got = decoded.images[i];
        const ExpectedImage& want = expected[i];
        if (static_cast<uint32_t>(got.cx) != want.cx || static_cast<uint32_t>(got.cy) != want.cy) {
            std::snprintf(text, sizeof text, "image %zu is %dx%d, expected %ux%u", i, static_cast<int>(got.cx),
                          static_cast<int>(got.cy), want.cx, want.cy);
            return text;
        }
        size_t cDiffer = 0;
        for (uint32_t y = 0; y < want.cy; ++y) {
            for (uint32_t x = 0; x < want.cx; ++x) {
                const size_t iGot = static_cast<size_t>(want.cy - 1 - y) * want.cx + x;
                const size_t iWant = static_cast<size_t>(y) * want.cx + x;
                const uint32_t g = got.pels[iGot], w = want.pels[iWant];
                if (g != w && cDiffer++ == 0)
                    std::snprintf(text, sizeof text, "at (%u, %u) from the top left 0x%06X, expected 0x%06X", x, y, g,
                                  w);
            }
        }
        if (cDiffer) return "image " + std::to_string(i) + ": " + std::to_string(cDiffer) + " pels differ, " + text;
    }
    return "";
}

class RealFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::is_directory(kRoot)) GTEST_SKIP() << "no real files at " << kRoot;
        files_ = ReadRealFiles(kRoot);
        ASSERT_FALSE(files_.empty()) << "no files in " << kRoot;
    }

    static inline const fs::path kRoot = TARVELO_REAL_FILES_DIR;
    std::vector<RealFile> files_;
};

TEST_F(RealFilesTest, EveryImageShowsItsPelsOverWhiteAndBlack) {
    for (const RealFile& file : files_) {
        SCOPED_TRACE(file.name);
        EXPECT_FALSE(file.overWhite.empty()) << "no expected images";
        EXPECT_EQ(file.overWhite.size(), file.overBlack.size());
        EXPECT_EQ(Difference(Decode(file, kWhite), file, true), "") << "over white";
        EXPECT_EQ(Difference(Decode(file, kBlack), file, false), "") << "over black";
    }
}

// Each thread starts at another file, so that different files and the same file are decoded at
// the same time.
TEST_F(RealFilesTest, EightThreadsDecodeTheSamePels) {
    constexpr size_t kThreads = 8;
    std::vector<std::vector<std::string>> differences(kThreads);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (size_t k = 0; k < 2 * files_.size(); ++k) {
                const RealFile& file = files_[(t * 3 + k / 2) % files_.size()];
                const bool fWhite = (k + t) % 2 == 0;
                const std::string d = Difference(Decode(file, fWhite ? kWhite : kBlack), file, fWhite);
                if (!d.empty()) differences[t].push_back(file.name + (fWhite ? " over white: " : " over black: ") + d);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (size_t t = 0; t < kThreads; ++t) EXPECT_EQ(differences[t], std::vector<std::string>{}) << "thread " << t;
}

}  // namespace
