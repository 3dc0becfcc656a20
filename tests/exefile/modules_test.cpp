// The program reader over small programs built byte by byte, for what the real ones lack: an LX
// resource over a plain and a compressed page, an OS/2 NE resource in an iterated segment, a
// Windows PE group in two languages and a cursor group; and the tables that must be refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "exefile/exefile.h"
#include "support/program_builder.h"

namespace {

using fixture::Append;
using fixture::Bytes;
using fixture::CompressedLiterals;
using fixture::Group;
using fixture::kLxPage;
using fixture::LxModule;
using fixture::LxPageSpec;
using fixture::LxResourceSpec;
using fixture::PadTo;
using fixture::PeModule;
using fixture::Put16;
using fixture::Put32;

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

// Zero-filled pages and the pages past those the object stores read as zeros (a zero page once
// handed the decoder no data at all; the fuzzer found it).
TEST(LxModuleTest, ZeroPagesAndPagesPastTheStoredOnesReadAsZeros) {
    Bytes program = LxModule({{3, {}}, {0, Bytes(kLxPage, 7)}}, {{1, 1, 100, 1, 0}, {1, 2, 100, 1, 2 * kLxPage}});
    // The object is a page longer than it stores.
    fixture::Set32(program, 0xB0, 3 * kLxPage);
    ExeMemorySource src(program.data(), program.size());
    ExeListing listing;
    ListExeResources(src, listing);
    ASSERT_EQ(listing.resources.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        std::vector<uint8_t> bytes;
        std::string reason;
        ASSERT_TRUE(ReadExeResource(src, listing, i, bytes, reason)) << reason;
        EXPECT_EQ(bytes, Bytes(100, 0)) << i;
    }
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
        EXPECT_EQ(listing.skipped[0].type, "pointer");
        EXPECT_EQ(listing.skipped[0].id, 2u);
        EXPECT_FALSE(listing.skipped[0].fRun);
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

// A group named by a string in the resource section is listed by it, a long one cut short.
TEST(PeModuleTest, AGroupNameIsReadFromItsStringAndCut) {
    const fixture::WinImage icon = Icon(16, 4, 5);
    for (const size_t cch : {size_t{3}, size_t{65535}}) {
        SCOPED_TRACE(cch);
        Bytes name;
        Put16(name, static_cast<uint32_t>(cch));
        for (size_t k = 0; k < cch; ++k) Put16(name, 'A');
        Bytes program = PeModule({{14, 7, 0, Group(1, {{icon, 1}})}, {3, 1, 0, icon.Data()}, {10, 1, 0, name}});
        // The group's name entry, in the directory after the root's three types, names the string
        // that ends the section.
        fixture::Set32(program, 0x200 + 16 + 3 * 8 + 16,
                       0x80000000u | static_cast<uint32_t>(program.size() - 0x200 - name.size()));
        ExeMemorySource src(program.data(), program.size());
        ExeListing listing;
        ListExeResources(src, listing);
        ASSERT_EQ(listing.status, EXE_OK) << listing.reason;
        ASSERT_EQ(listing.resources.size(), 1u);
        EXPECT_EQ(listing.resources[0].name, std::string(std::min<size_t>(cch, 256), 'A'));
        EXPECT_EQ(listing.resources[0].id, 0u);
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
