// The decoder over real files written by other people's tools: every image of each file, pel for
// pel over white and over black, against the PNGs kept beside the files (images with an alpha
// channel of their own blended by it over the backdrop), and the same on eight threads at once.
// The files are not part of the repository; the tests are skipped without them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "iconfile/iconfile.h"
#include "support/expected_pels.h"

namespace {

namespace fs = std::filesystem;

constexpr BACKDROP kWhite = {0xFFFFFF, 0xFFFFFF, 0};
constexpr BACKDROP kBlack = {0x000000, 0x000000, 0};

// A file's bytes and its images over white and over black, in the file's order.
struct RealFile {
    std::string name;
    std::vector<BYTE> bytes;
    std::vector<ExpectedImage> overWhite;
    std::vector<ExpectedImage> overBlack;
};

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

// "" when the decoded images are the expected ones over white (fWhite) or black.
std::string Difference(const DecodedFile& decoded, const RealFile& file, bool fWhite) {
    if (file.overBlack.size() != file.overWhite.size()) return "as many images over white as over black expected";
    return ::Difference(decoded, fWhite ? file.overWhite : file.overBlack);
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
