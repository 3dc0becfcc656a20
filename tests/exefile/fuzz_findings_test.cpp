// The inputs with which the program reader's fuzz target found faults, kept in
// tests/fuzz-findings/exefile/: each is listed and every resource of it read, as the target does
// (the sanitizer build checks that nothing outside them is read).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "exefile/exefile.h"

TEST(ExeFuzzFindings, EachIsListedAndReadWhole) {
    const std::filesystem::path folder = std::filesystem::path(TARVELO_FUZZ_FINDINGS_DIR) / "exefile";
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    std::vector<std::filesystem::path> files(std::filesystem::directory_iterator(folder), {});
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    for (const std::filesystem::path& file : files) {
        SCOPED_TRACE(file.string());
        std::ifstream in(file, std::ios::binary);
        const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
        ExeMemorySource src(bytes.data(), bytes.size());
        ExeListing listing;
        ListExeResources(src, listing);
        std::vector<uint8_t> resource;
        std::string reason;
        for (size_t i = 0; i < listing.resources.size(); ++i) ReadExeResource(src, listing, i, resource, reason);
    }
}
