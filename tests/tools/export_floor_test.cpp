// The export benchmark's floor program writes what the export tool writes: the same PNG files
// under the same names, decoding to the same pels, for the benchmark's collection of layouts.
// Otherwise the ratio of the two would compare different work.
#include <gtest/gtest.h>
#include <ftw.h>
#include <sys/wait.h>

#include <cstdlib>
#include <set>
#include <string>

#include "support/read_rgba.h"
#include "dos/temp_dir.h"

namespace {

std::set<std::string>* gPngs;
size_t gcchRoot;

std::set<std::string> PngsUnder(const std::string& root) {
    std::set<std::string> pngs;
    gPngs = &pngs;
    gcchRoot = root.size() + 1;
    nftw(
        root.c_str(),
        [](const char* path, const struct stat*, int type, struct FTW*) {
            if (type == FTW_F) gPngs->insert(path + gcchRoot);
            return 0;
        },
        16, FTW_PHYS);
    return pngs;
}

int RunCommand(const std::string& command) {
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ExportFloor, WritesTheExportsPngFilesWithTheSamePels) {
    TempDir dir;
    // 40 files: every kind the collection holds, twice.
    ASSERT_EQ(RunCommand(std::string(EXPORT_BENCH_COLLECTION) + " " + dir / "in" + " 40"), 0);
    ASSERT_EQ(RunCommand(std::string(EXPORT_FLOOR) + " " + dir / "in" + " " + dir.path() + "/floor"), 0);
    ASSERT_EQ(RunCommand(std::string(TARVELO_EXPORT) + " -q " + dir / "in" + " " + dir / "export"), 0);

    const std::set<std::string> pngs = PngsUnder(dir / "export");
    EXPECT_EQ(PngsUnder(dir / "floor"), pngs);
    EXPECT_GT(pngs.size(), 40u);
    for (const std::string& png : pngs) {
        uint32_t cxFloor = 0, cyFloor = 0, cx = 0, cy = 0;
        const std::vector<uint32_t> floor = ReadRgba(dir / ("floor/" + png), &cxFloor, &cyFloor);
        const std::vector<uint32_t> exported = ReadRgba(dir / ("export/" + png), &cx, &cy);
        ASSERT_FALSE(exported.empty()) << png;
        EXPECT_EQ(cxFloor, cx) << png;
        EXPECT_EQ(cyFloor, cy) << png;
        EXPECT_EQ(floor, exported) << png;
    }
}

}  // namespace
