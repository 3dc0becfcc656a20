// The inputs with which the fuzz targets found faults, kept in tests/fuzz-findings/<target>/: each
// decodes as the target that found it decodes it, within the decoder's budget of memory (and the
// sanitizer build checks that nothing outside them is read).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "support/fuzz_inputs.h"
#include "support/peak_memory.h"

namespace {

// What fuzz/run.sh allows a fuzz target in all.
constexpr long long kBudget = 256 * fixture::kMiB;

fixture::Bytes ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return fixture::Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST(FuzzFindings, EachDecodesWithinTheBudgetAsItsTargetDecodesIt) {
    const struct {
        const char* target;
        std::function<fixture::Bytes(const fixture::Bytes&)> input;  // what the target decodes
    } targets[] = {
        {"iconfile", [](const fixture::Bytes& b) { return b; }},
        {"pngentry", [](const fixture::Bytes& b) { return fixture::WinFileNamingEveryPng(b.data(), b.size()); }},
    };
    for (const auto& target : targets) {
        const std::filesystem::path folder = std::filesystem::path(TARVELO_FUZZ_FINDINGS_DIR) / target.target;
        ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
        std::vector<std::filesystem::path> files(std::filesystem::directory_iterator(folder), {});
        std::sort(files.begin(), files.end());
        for (const std::filesystem::path& file : files) {
            SCOPED_TRACE(file.string());
            const fixture::Bytes input = target.input(ReadFile(file));
            const std::optional<long long> growth =
                fixture::PeakGrowthOf([&] { fixture::DecodeAsEveryReader(input.data(), input.size()); });
            ASSERT_TRUE(growth) << "the peak cannot be measured";
            EXPECT_LT(*growth, kBudget);
        }
    }
}

}  // namespace
