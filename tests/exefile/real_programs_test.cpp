// The program reader over real programs: the resources each one lists, in its order, with the
// icon file each gives (its size and SHA-256), and the pels of every image of those icon files
// over white and over black; the damaged ones fail with a reason. The programs are not part of
// the repository; the test is skipped without them.
#include <glib.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "exefile/exefile.h"
#include "iconfile/iconfile.h"
#include "support/expected_pels.h"

namespace {

namespace fs = std::filesystem;

const fs::path kRoot = fs::path(TARVELO_REAL_FILES_DIR) / "programs";

std::string Sha256(const std::vector<uint8_t>& bytes) {
    gchar* psz = g_compute_checksum_for_data(G_CHECKSUM_SHA256, bytes.data(), bytes.size());
    std::string text = psz;
    g_free(psz);
    return text;
}

// expected/<program>/resources.tsv without its heading: "type\tid\tsize\tsha256" lines.
std::vector<std::string> ExpectedResources(const std::string& program) {
    std::ifstream in(kRoot / "expected" / program / "resources.tsv");
    std::vector<std::string> lines;
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line))
        if (!line.empty()) lines.push_back(line);
    return lines;
}

std::vector<std::string> Programs() {
    std::vector<std::string> names;
    if (!fs::is_directory(kRoot)) return names;
    for (const fs::directory_entry& entry : fs::directory_iterator(kRoot))
        if (entry.is_regular_file() && entry.path().extension() != ".md") names.push_back(entry.path().filename());
    return names;
}

TEST(RealProgramsTest, EachListsItsResourcesWithTheirIconFilesAndPels) {
    const std::vector<std::string> programs = Programs();
    if (programs.empty()) GTEST_SKIP() << "no real programs at " << kRoot;
    static const BACKDROP kWhite = {0xFFFFFF, 0xFFFFFF, 0}, kBlack = {0, 0, 0};
    for (const std::string& program : programs) {
        SCOPED_TRACE(program);
        ExeFileSource src((kRoot / program).c_str());
        ASSERT_TRUE(src.Opened());
        ExeListing listing;
        ListExeResources(src, listing);
        EXPECT_NE(listing.format, EXEFORMAT_NONE);
        const std::vector<std::string> expected = ExpectedResources(program);
        std::vector<std::string> got;
        for (size_t i = 0; i < listing.resources.size(); ++i) {
            const ExeResource& resource = listing.resources[i];
            const std::string folder =
                std::string(ExeResourceTypeName(resource.kind)) + "-" + ExeResourceIdText(resource);
            SCOPED_TRACE(folder);
            std::vector<uint8_t> bytes;
            std::string reason;
            ASSERT_TRUE(ReadExeResource(src, listing, i, bytes, reason)) << reason;
            got.push_back(std::string(ExeResourceTypeName(resource.kind)) + "\t" + ExeResourceIdText(resource) + "\t" +
                          std::to_string(bytes.size()) + "\t" + Sha256(bytes));
            const BOOL fIconFile = resource.kind != EXERES_CURSORGROUP;
            for (const BACKDROP* pbd : {&kWhite, &kBlack}) {
                const fs::path pels = kRoot / "expected" / program / folder / (pbd == &kWhite ? "white" : "black");
                DecodedFile decoded;
                DecodeIconImages(bytes.data(), static_cast<ULONG>(bytes.size()), fIconFile, *pbd, decoded);
                EXPECT_FALSE(decoded.images.empty());
                EXPECT_EQ(Difference(decoded, ReadExpected(pels)), "") << pels;
            }
        }
        EXPECT_EQ(got, expected);
        if (expected.empty()) {
            // A damaged program says why, in the listing or for the resources it passed over.
            const bool fReason = listing.status == EXE_DAMAGED ? !listing.reason.empty() : !listing.skipped.empty();
            EXPECT_TRUE(fReason) << "a damaged program with no reason";
        }
    }
}

// The icon each program's thumbnail shows: an OS/2 program's id 1, else its lowest id; a Windows
// program's first icon group.
TEST(RealProgramsTest, EachProgramsThumbnailIsItsOwnIcon) {
    if (Programs().empty()) GTEST_SKIP() << "no real programs at " << kRoot;
    const struct {
        const char* program;
        const char* icon;
    } cases[] = {
        {"xwp__icons.dll", "pointer-100"},
        {"comscope__FONTEDIT.EXE", "pointer-1"},
        {"deskpic__DESKPIC.EXE", "pointer-1"},
        {"win31__RESOURC2.EXE", "icon-RESOURC2"},
        {"wine__hh.exe", "icon-101"},
        {"mozilla__signed_win.exe", "icon-1"},
        {"hawi__KLEISTE.dll", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        ExeFileSource src((kRoot / c.program).c_str());
        ExeListing listing;
        ListExeResources(src, listing);
        const long i = ChooseExeIconResource(listing);
        const std::string chosen = i < 0 ? ""
                                         : std::string(ExeResourceTypeName(listing.resources[i].kind)) + "-" +
                                               ExeResourceIdText(listing.resources[i]);
        EXPECT_EQ(chosen, c.icon);
    }
}

}  // namespace
