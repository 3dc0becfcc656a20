// The program reader over small programs built byte by byte, for what the real ones lack: an LX
// resource over a plain and a compressed page, an OS/2 NE resource in an iterated segment, a
// Windows PE group in two languages and a cursor group; and the tables that must be refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "exefile/exefile.h"
#include "support/icon_builder.h"

namespace {

using fixture::Append;
using fixture::Bytes;
using fixture::Put16;
using fixture::Put32;
using fixture::Set32;

void PadTo(Bytes& b, size_t cb) {
    if (b.size() < cb) b.resize(cb, 0);
}

// Literal tokens of a compressed page, 63 bytes at most each.
Bytes CompressedLiterals(const Bytes& data) {
    Bytes out;
    for (size_t i = 0; i < data.size(); i += 63) {
        const size_t n = std::min<size_t>(63, data.size() - i);
        out.push_back(static_cast<uint8_t>(n << 2));
        out.insert(out.end(), data.begin() + i, data.begin() + i + n);
    }
    return out;
}

// A bare LX module (no stub) with pages of 512 bytes and one object holding them all.
struct LxPageSpec {
    uint16_t kind;  // 0 plain, 1 iterated, 3 zero, 5 compressed, or anything else
    Bytes data;
    uint32_t offData = UINT32_MAX;  // where the page table says its data is, when not where it is
};

struct LxResourceSpec {
    uint16_t type;
    uint16_t id;
    uint32_t cb;
    uint16_t object;
    uint32_t off;
};

constexpr uint32_t kLxPage = 512;

Bytes LxModule(const std::vector<LxPageSpec>& pages, const std::vector<LxResourceSpec>& resources) {
    const uint32_t offObjects = 0xB0, offPageTable = offObjects + 24;
    const uint32_t offResources = offPageTable + 8 * static_cast<uint32_t>(pages.size());
    const uint32_t offData = offResources + 14 * static_cast<uint32_t>(resources.size());
    Bytes b;
    Put16(b, 0x584C);
    PadTo(b, 0xB0);
    Set32(b, 0x14, static_cast<uint32_t>(pages.size()));
    Set32(b, 0x28, kLxPage);
    Set32(b, 0x40, offObjects);
    Set32(b, 0x44, 1);
    Set32(b, 0x48, offPageTable);
    Set32(b, 0x50, offResources);
    Set32(b, 0x54, static_cast<uint32_t>(resources.size()));
    Set32(b, 0x80, offData);
    Put32(b, kLxPage * static_cast<uint32_t>(pages.size()));  // virtual size
    Put32(b, 0);
    Put32(b, 0x2000);
    Put32(b, 1);  // first page
    Put32(b, static_cast<uint32_t>(pages.size()));
    Put32(b, 0);
    uint32_t off = 0;
    for (const LxPageSpec& page : pages) {
        Put32(b, page.offData != UINT32_MAX ? page.offData : off);
        Put16(b, static_cast<uint32_t>(page.data.size()));
        Put16(b, page.kind);
        off += static_cast<uint32_t>(page.data.size());
    }
    for (const LxResourceSpec& r : resources) {
        Put16(b, r.type);
        Put16(b, r.id);
        Put32(b, r.cb);
        Put16(b, r.object);
        Put32(b, r.off);
    }
    for (const LxPageSpec& page : pages) Append(b, page.data);
    return b;
}

// An OS/2 icon file the resources hold, 16 x 16 with colours.
Bytes Os2Icon() {
    fixture::Os2Image img;
    img.cx = img.cy = 16;
    img.colourBitCount = 4;
    return fixture::Os2Single(fixture::Os2::V2, img);
}

TEST(LxModuleTest, AResourceOverAPlainAndACompressedPageReadsWhole) {
    const Bytes icon = Os2Icon();
    ASSERT_GT(icon.size(), 112u);
    ASSERT_LT(icon.size(), 112u + kLxPage);
    // The icon starts 400 bytes into the first page, a plain one; the rest of it is the second
    // page's, compressed, whose data ends before the page does.
    Bytes plain = fixture::Pattern(400, 9);
    plain.insert(plain.end(), icon.begin(), icon.begin() + 112);
    const Bytes rest(icon.begin() + 112, icon.end());
    const Bytes program = LxModule({{0, plain}, {5, CompressedLiterals(rest)}, {3, {}}},
                                   {{1, 7, static_cast<uint32_t>(icon.size()), 1, 400}, {2, 1, 10, 1, 1100}});
    ExeMemorySource src(program.data(), program.size());
    ExeListing listing;
    ListExeResources(src, listing);
    ASSERT_EQ(listing.status, EXE_OK);
    EXPECT_EQ(listing.format, EXEFORMAT_LX);
    EXPECT_EQ(listing.system, EXESYSTEM_OS2);
    EXPECT_EQ(listing.cBitmaps, 1u);
    ASSERT_EQ(listing.resources.size(), 1u);
    EXPECT_EQ(listing.resources[0].kind, EXERES_POINTER);
    EXPECT_EQ(listing.resources[0].id, 7u);
    std::vector<uint8_t> bytes;
    std::string reason;
    ASSERT_TRUE(ReadExeResource(src, listing, 0, bytes, reason)) << reason;
    EXPECT_EQ(bytes, icon);
}

// Tables that lie are refused for the resource they describe, and the others still show.
TEST(LxModuleTest, ResourcesOverBadPagesOrOutsideTheirObjectAreSkippedWithTheReason) {
    const Bytes good(kLxPage, 0x11);
    const struct {
        const char* what;
        std::vector<LxPageSpec> pages;
        LxResourceSpec resource;
        std::string reason;
    } cases[] = {
        {"an invalid page", {{0, good}, {2, good}}, {1, 2, 600, 1, 0}, "page 2 is marked invalid"},
        {"a range of pages",
         {{0, good}, {4, good}},
         {1, 2, 600, 1, 0},
         "page 2 is a range of pages, which is not read"},
        {"an unknown kind", {{0, good}, {9, good}}, {1, 2, 600, 1, 0}, "page 2 has an unknown kind (9)"},
        {"page data past the end",
         {{0, good}, {0, good, 0x7FFFFFF0}},
         {1, 2, 600, 1, 0},
         "page 2: 512 bytes at offset 2147483876 run past the end (1268 bytes)"},
        {"a plain page over a page",
         {{0, good}, {0, Bytes(kLxPage + 1, 1)}},
         {1, 2, 600, 1, 0},
         "page 2 holds 513 bytes, more than a page"},
        {"outside its object", {{0, good}, {0, good}}, {1, 2, 600, 1, 500}, "lies outside its object (1024 bytes)"},
        {"another object", {{0, good}, {0, good}}, {1, 2, 10, 3, 0}, "names object 3, which the program does not have"},
        {"too large", {{0, good}, {0, good}}, {1, 2, 17u << 20, 1, 0}, "is larger than 16 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes program = LxModule(c.pages, {{1, 1, 16, 1, 0}, c.resource});
        ExeMemorySource src(program.data(), program.size());
        ExeListing listing;
        ListExeResources(src, listing);
        ASSERT_EQ(listing.status, EXE_OK);
        ASSERT_EQ(listing.resources.size(), 1u);
        EXPECT_EQ(listing.resources[0].id, 1u);
        ASSERT_EQ(listing.skipped.size(), 1u);
        EXPECT_EQ(listing.skipped[0].what, "pointer 2");
        EXPECT_EQ(listing.skipped[0].reason, c.reason);
    }
}

TEST(LxModuleTest, APageThatCannotBeDecodedFailsItsResourceWhenRead) {
    const Bytes program = LxModule({{0, Bytes(kLxPage, 1)}, {5, {0x12, 0x00}}}, {{1, 1, 600, 1, 0}});
    ExeMemorySource src(program.data(), program.size());
    ExeListing listing;
    ListExeResources(src, listing);
    ASSERT_EQ(listing.resources.size(), 1u);
    std::vector<uint8_t> bytes;
    std::string reason;
    EXPECT_FALSE(ReadExeResource(src, listing, 0, bytes, reason));
    EXPECT_EQ(reason, "page 2: a copy reaches before the page's start");
    EXPECT_TRUE(bytes.empty());
}

// An OS/2 1.x NE program whose one resource segment is iterated: records of a count, a length
// and the bytes. NE header at 0x40, 16-byte alignment.
TEST(NeModuleTest, AnIteratedResourceSegmentIsExpanded) {
    const Bytes icon = Os2Icon();
    Bytes records;
    // The icon in records of 64 bytes, the runs of one byte as repeats.
    for (size_t i = 0; i < icon.size();) {
        size_t n = 1;
        while (i + n < icon.size() && icon[i + n] == icon[i] && n < 1000) ++n;
        if (n >= 8) {
            Put16(records, static_cast<uint32_t>(n));
            Put16(records, 1);
            records.push_back(icon[i]);
        } else {
            n = std::min<size_t>(64, icon.size() - i);
            Put16(records, 1);
            Put16(records, static_cast<uint32_t>(n));
            records.insert(records.end(), icon.begin() + i, icon.begin() + i + n);
        }
        i += n;
    }
    Bytes b = {'M', 'Z'};
    PadTo(b, 0x3C);
    Put32(b, 0x40);
    const size_t ne = 0x40;
    PadTo(b, ne + 0x40);
    b[ne] = 'N';
    b[ne + 1] = 'E';
    b[ne + 0x1C] = 2;     // segments: code, then the resource
    b[ne + 0x22] = 0x40;  // segment table
    b[ne + 0x24] = 0x50;  // resource table
    b[ne + 0x28] = 0x54;  // module references: none
    b[ne + 0x2A] = 0x54;
    b[ne + 0x32] = 4;  // alignment shift
    b[ne + 0x34] = 1;  // resource segments
    b[ne + 0x36] = 1;  // OS/2
    const uint32_t sector = 0x100 >> 4;
    Put16(b, 0x90 >> 4);  // a code segment, never read
    Put16(b, 16);
    Put16(b, 0);
    Put16(b, 16);
    Put16(b, sector);
    Put16(b, static_cast<uint32_t>(records.size()));
    Put16(b, 0x0008);  // iterated
    Put16(b, static_cast<uint32_t>(icon.size()));
    Put16(b, 1);   // RT_POINTER
    Put16(b, 42);  // its id
    PadTo(b, 0x100);
    Append(b, records);
    ExeMemorySource src(b.data(), b.size());
    ExeListing listing;
    ListExeResources(src, listing);
    ASSERT_EQ(listing.status, EXE_OK) << listing.reason;
    EXPECT_EQ(listing.format, EXEFORMAT_NE);
    EXPECT_EQ(listing.system, EXESYSTEM_OS2);
    ASSERT_EQ(listing.resources.size(), 1u);
    EXPECT_EQ(listing.resources[0].id, 42u);
    std::vector<uint8_t> bytes;
    std::string reason;
    ASSERT_TRUE(ReadExeResource(src, listing, 0, bytes, reason)) << reason;
    EXPECT_EQ(bytes, icon);
}

// A PE32 program with one section, .rsrc, whose resource directory the builder lays out: type,
// name and language levels, then the data entries, then the data.
struct PeEntry {
    uint32_t type;
    uint32_t id;
    uint32_t language;
    Bytes data;
};

Bytes PeModule(const std::vector<PeEntry>& entries) {
    constexpr uint32_t kRva = 0x1000, kRaw = 0x200;
    // Directories as (name or id, entries) trees, kept in the order given (sorted by the caller).
    struct Node {
        uint32_t key;
        std::vector<size_t> items;  // entry indices under it
    };
    std::vector<Node> types;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (types.empty() || types.back().key != entries[i].type) types.push_back({entries[i].type, {}});
        types.back().items.push_back(i);
    }
    Bytes dirs;
    auto directory = [&](uint32_t cEntries) {
        const size_t off = dirs.size();
        PadTo(dirs, off + 16 + 8 * cEntries);
        dirs[off + 14] = static_cast<uint8_t>(cEntries);
        return off;
    };
    const size_t cbData = 16 * entries.size();
    std::vector<size_t> dataEntryFor(entries.size());
    // Lay out all directories first, then the data entries and the data after them.
    const size_t root = directory(static_cast<uint32_t>(types.size()));
    std::vector<std::pair<size_t, size_t>> languageSlots;  // (slot offset, entry index)
    for (size_t t = 0; t < types.size(); ++t) {
        std::vector<Node> names;
        for (size_t i : types[t].items) {
            if (names.empty() || names.back().key != entries[i].id) names.push_back({entries[i].id, {}});
            names.back().items.push_back(i);
        }
        const size_t nameDir = directory(static_cast<uint32_t>(names.size()));
        Set32(dirs, root + 16 + 8 * t, types[t].key);
        Set32(dirs, root + 16 + 8 * t + 4, 0x80000000u | static_cast<uint32_t>(nameDir));
        for (size_t n = 0; n < names.size(); ++n) {
            const size_t languageDir = directory(static_cast<uint32_t>(names[n].items.size()));
            Set32(dirs, nameDir + 16 + 8 * n, names[n].key);
            Set32(dirs, nameDir + 16 + 8 * n + 4, 0x80000000u | static_cast<uint32_t>(languageDir));
            for (size_t l = 0; l < names[n].items.size(); ++l) {
                Set32(dirs, languageDir + 16 + 8 * l, entries[names[n].items[l]].language);
                languageSlots.push_back({languageDir + 16 + 8 * l + 4, names[n].items[l]});
            }
        }
    }
    const size_t offEntries = dirs.size();
    PadTo(dirs, offEntries + cbData);
    for (size_t k = 0; k < languageSlots.size(); ++k) {
        const size_t i = languageSlots[k].second;
        const size_t entry = offEntries + 16 * k;
        Set32(dirs, languageSlots[k].first, static_cast<uint32_t>(entry));
        Set32(dirs, entry, kRva + static_cast<uint32_t>(dirs.size()));
        Set32(dirs, entry + 4, static_cast<uint32_t>(entries[i].data.size()));
        Append(dirs, entries[i].data);
    }
    Bytes b = {'M', 'Z'};
    PadTo(b, 0x3C);
    Put32(b, 0x40);
    Put32(b, 0x00004550);  // "PE\0\0"
    Put16(b, 0x14C);
    Put16(b, 1);  // sections
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    Put16(b, 224);  // optional header
    Put16(b, 0x102);
    const size_t optional = b.size();
    PadTo(b, optional + 224);
    b[optional] = 0x0B;
    b[optional + 1] = 0x01;
    Set32(b, optional + 92, 16);
    Set32(b, optional + 96 + 16, kRva);
    Set32(b, optional + 96 + 20, static_cast<uint32_t>(dirs.size()));
    const char name[8] = ".rsrc";
    b.insert(b.end(), name, name + 8);
    Put32(b, static_cast<uint32_t>(dirs.size()));
    Put32(b, kRva);
    Put32(b, static_cast<uint32_t>(dirs.size()));
    Put32(b, kRaw);
    PadTo(b, b.size() + 16);
    PadTo(b, kRaw);
    Append(b, dirs);
    return b;
}

// A group's directory: one entry per image, naming it by id.
Bytes Group(uint16_t type, const std::vector<std::pair<fixture::WinImage, uint16_t>>& images) {
    Bytes b;
    Put16(b, 0);
    Put16(b, type);
    Put16(b, static_cast<uint32_t>(images.size()));
    for (const auto& [img, id] : images) {
        if (type == 1) {
            b.push_back(static_cast<uint8_t>(img.cx));
            b.push_back(static_cast<uint8_t>(img.cy));
            b.push_back(0);
            b.push_back(0);
            Put16(b, img.word4);
            Put16(b, img.word6);
        } else {
            Put16(b, img.cx);
            Put16(b, 2 * img.cy);
            Put16(b, 1);
            Put16(b, img.bitCount);
        }
        Put32(b, static_cast<uint32_t>(img.Data().size()) + (type == 2 ? 4 : 0));
        Put16(b, id);
    }
    return b;
}

fixture::WinImage Icon(uint32_t cx, uint16_t bitCount, uint32_t seed) {
    fixture::WinImage img;
    img.cx = img.cy = cx;
    img.bitCount = bitCount;
    img.word4 = 1;
    img.word6 = bitCount;
    img.seed = seed;
    return img;
}

TEST(PeModuleTest, AGroupInTwoLanguagesGivesOneIconFileForEach) {
    const fixture::WinImage german = Icon(32, 1, 2), english = Icon(16, 4, 3);
    const Bytes program = PeModule({
        {3, 1, 1031, german.Data()},
        {3, 1, 1033, english.Data()},
        {14, 1, 1031, Group(1, {{german, 1}})},
        {14, 1, 1033, Group(1, {{english, 1}})},
    });
    ExeMemorySource src(program.data(), program.size());
    ExeListing listing;
    ListExeResources(src, listing);
    ASSERT_EQ(listing.status, EXE_OK) << listing.reason;
    EXPECT_EQ(listing.format, EXEFORMAT_PE);
    EXPECT_FALSE(listing.f64Bit);
    ASSERT_EQ(listing.resources.size(), 2u);
    const fixture::WinImage* expected[] = {&german, &english};
    const ULONG languages[] = {1031, 1033};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(listing.resources[i].kind, EXERES_ICONGROUP);
        EXPECT_EQ(listing.resources[i].id, 1u);
        EXPECT_EQ(listing.resources[i].language, languages[i]);
        std::vector<uint8_t> bytes;
        std::string reason;
        ASSERT_TRUE(ReadExeResource(src, listing, i, bytes, reason)) << reason;
        EXPECT_EQ(bytes, fixture::WinFile(1, {*expected[i]}));
    }
}

// A cursor image begins with its hotspot, which the rebuilt file keeps in its directory; the
// group's byte count cuts the image, as NE and some linkers pad it.
TEST(PeModuleTest, ACursorGroupPutsTheHotspotInItsDirectoryAndCutsPaddedImages) {
    fixture::WinImage arrow = Icon(32, 1, 4);
    arrow.word4 = 5;
    arrow.word6 = 9;
    Bytes cursor;
    Put16(cursor, 5);
    Put16(cursor, 9);
    Append(cursor, arrow.Data());
    cursor.resize(cursor.size() + 40, 0xAA);
    const fixture::WinImage icon = Icon(16, 4, 5);
    Bytes padded = icon.Data();
    padded.resize(padded.size() + 12, 0xBB);
    const Bytes program = PeModule({
        {1, 2, 1033, cursor},
        {3, 3, 1033, padded},
        {12, 4, 1033, Group(2, {{arrow, 2}})},
        {14, 5, 1033, Group(1, {{icon, 3}})},
        {14, 6, 1033, Group(1, {{icon, 7}})},
    });
    ExeMemorySource src(program.data(), program.size());
    ExeListing listing;
    ListExeResources(src, listing);
    ASSERT_EQ(listing.resources.size(), 3u);
    // Icon groups first.
    EXPECT_EQ(listing.resources[0].id, 5u);
    EXPECT_EQ(listing.resources[1].id, 6u);
    EXPECT_EQ(listing.resources[2].kind, EXERES_CURSORGROUP);
    EXPECT_EQ(ChooseExeIconResource(listing), 0);
    std::vector<uint8_t> bytes;
    std::string reason;
    ASSERT_TRUE(ReadExeResource(src, listing, 0, bytes, reason)) << reason;
    EXPECT_EQ(bytes, fixture::WinFile(1, {icon}));
    EXPECT_FALSE(ReadExeResource(src, listing, 1, bytes, reason));
    EXPECT_EQ(reason, "names icon image 7, which the program does not have");
    ASSERT_TRUE(ReadExeResource(src, listing, 2, bytes, reason)) << reason;
    EXPECT_EQ(bytes, fixture::WinFile(2, {arrow}));
}

TEST(ExeRecognitionTest, WhatIsNoProgramIsSaidSo) {
    const Bytes cases[] = {{}, {'M'}, {'M', 'Z'}, Bytes(64, 'M'), fixture::WinFile(1, {Icon(16, 4, 1)}), Os2Icon()};
    for (const Bytes& bytes : cases) {
        ExeMemorySource src(bytes.data(), bytes.size());
        ExeListing listing;
        ListExeResources(src, listing);
        EXPECT_EQ(listing.status, EXE_NOTPROGRAM);
        EXPECT_TRUE(listing.resources.empty());
    }
    for (PCSZ psz : {"A.EXE", "b.dll", "c.Drv", "dir.exe/x.dLL"}) EXPECT_TRUE(IsExeFileName(psz)) << psz;
    for (PCSZ psz : {"exe", "a.ico", "a.exe.bak", "a.ex", "a.exes", ".dll/x"}) EXPECT_FALSE(IsExeFileName(psz)) << psz;
}

}  // namespace
