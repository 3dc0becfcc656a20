// 16-bit programs (NE). OS/2 1.x keeps each resource in a segment of its own, the last ones of the
// segment table, and lists only their types and names; Windows 3.x has a resource table of its
// own whose offsets and lengths count in units of its alignment shift.
#include <algorithm>
#include <cstring>

#include "exefile/exefile_internal.h"

namespace {

// The fields read from this block lie at constant offsets up to 0x36, so once it has been read in
// full, taking them cannot clear its ok flag.
constexpr uint64_t kHeaderBytes = 0x40;
constexpr uint64_t kSegmentEntryBytes = 8;
constexpr uint16_t kSegmentIterated = 0x0008;

// The modules an OS/2 1.x program imports from; a program whose header names no system (older
// linkers write 0) is OS/2's when it imports one of them.
bool ImportsOS2(ExeSource& src, uint64_t offHeader, ExeBlock& head) {
    // The table offsets in the header count from the header itself, not from the start of the
    // file, hence offHeader in each sum.
    const uint16_t cModules = head.U16(0x1E);
    const uint64_t offModules = offHeader + head.U16(0x28);
    const uint64_t offNames = offHeader + head.U16(0x2A);
    ExeBlock modules, names;
    std::string ignored;
    // A table that cannot be read names no system: the reason is dropped, the answer is false, and
    // ListNeResources goes on to list the program as a Windows one.
    if (!ReadExeBlock(src, offModules, uint64_t{cModules} * 2, "module reference table", modules, ignored))
        return false;
    // The imported names lie between their table and the entry table; 64 KiB bounds them.
    const uint64_t cbNames = std::min<uint64_t>(0x10000, src.Size() > offNames ? src.Size() - offNames : 0);
    if (!ReadExeBlock(src, offNames, cbNames, "imported names", names, ignored)) return false;
    static const PCSZ kOS2Modules[] = {"DOSCALLS", "PMWIN", "PMGPI", "VIOCALLS", "KBDCALLS", "MOUCALLS", "PMSHAPI"};
    for (uint16_t i = 0; i < cModules; ++i) {
        // Each module reference is an offset into the imported names, where a length byte precedes
        // the text: 8, then DOSCALLS. An offset outside the block reads as length 0 and then fails
        // the Has test, so a bad reference is passed over and the remaining modules are still
        // compared.
        const uint16_t off = modules.U16(i * 2);
        const uint8_t cch = names.U8(off);
        if (!names.Has(off + 1, cch)) continue;
        const std::string name(reinterpret_cast<const char*>(names.bytes.data() + off + 1), cch);
        for (PCSZ psz : kOS2Modules)
            if (name == psz) return true;
    }
    return false;
}

// A length-prefixed name string of the resource table, Latin-1 made UTF-8.
std::string NameAt(ExeBlock& table, uint64_t off) {
    // An offset outside the table clears table.ok, which the caller tests. A name cut short by the
    // table's end does not: the loop stops at the last byte there is and the part read so far is
    // returned.
    const uint8_t cch = table.U8(off);
    std::string name;
    for (uint64_t k = 0; k < cch && table.Has(off + 1 + k, 1); ++k) {
        const uint8_t ch = table.U8(off + 1 + k);
        if (ch < 0x80) {
            name += static_cast<char>(ch);
        } else {
            // Two UTF-8 bytes cover the rest of Latin-1: 0xE9 becomes 0xC3 0xA9.
            name += static_cast<char>(0xC0 | (ch >> 6));
            name += static_cast<char>(0x80 | (ch & 0x3F));
        }
    }
    return name;
}

// Entered with the status at EXE_DAMAGED, so the early returns need to leave a reason and nothing
// more.
void ListOS2Resources(ExeSource& src, uint64_t offHeader, ExeBlock& head, ExeListing& listing) {
    const uint16_t cSegments = head.U16(0x1C);
    const uint16_t cResources = head.U16(0x34);
    // A shift of 0 stands for 9, which makes the sectors 512 bytes.
    const uint32_t cShift = head.U16(0x32) ? head.U16(0x32) : 9;
    ExeBlock segments, table;
    if (!ReadExeBlock(src, offHeader + head.U16(0x22), uint64_t{cSegments} * kSegmentEntryBytes, "segment table",
                      segments, listing.reason) ||
        !ReadExeBlock(src, offHeader + head.U16(0x24), uint64_t{cResources} * 4, "resource table", table,
                      listing.reason))
        return;
    // Tested before the loop because the index of a resource's segment is found by subtracting
    // cResources from cSegments, which would wrap below zero.
    if (cResources > cSegments) {
        listing.reason = ExeReason("has %u resources and only %u segments", cResources, cSegments);
        return;
    }
    if (cShift > 16) {
        listing.reason = ExeReason("an alignment shift of %u is not read", cShift);
        return;
    }
    listing.status = EXE_OK;
    const uint32_t cLooked = std::min<uint32_t>(cResources, MAX_EXERESOURCES);
    for (uint32_t i = 0; i < cLooked; ++i) {
        const uint16_t type = table.U16(i * 4), id = table.U16(i * 4 + 2);
        if (type == RT_OS2BITMAP) ++listing.cBitmaps;
        if (type != RT_OS2POINTER) continue;
        // With 10 segments and 3 resources, resource 0 is the segment at index 7, whose entry
        // starts at byte 56.
        const uint64_t offEntry = (uint64_t{cSegments} - cResources + i) * kSegmentEntryBytes;
        const uint16_t sector = segments.U16(offEntry), cbStored = segments.U16(offEntry + 2);
        const uint16_t flags = segments.U16(offEntry + 4), cbAlloc = segments.U16(offEntry + 6);
        ExeExtent extent;
        extent.off = uint64_t{sector} << cShift;
        // Lengths are 16 bits wide, so 0 stands for 64 KiB, except that a segment with sector 0
        // has no data in the file and keeps a stored length of 0.
        extent.cbStored = sector && !cbStored ? 0x10000 : cbStored;
        extent.fIterated = (flags & kSegmentIterated) != 0;
        // An iterated segment grows when expanded, so its size comes from the allocation field;
        // for a plain one it is the number of bytes stored.
        extent.cb = extent.fIterated ? (cbAlloc ? cbAlloc : 0x10000) : extent.cbStored;
        if (extent.off > src.Size() || extent.cbStored > src.Size() - extent.off) {
            SkipExeResource(
                listing, ExeResourceKindName(EXERES_POINTER), id, "",
                ExeReason("its segment runs past the end (%llu bytes)", static_cast<unsigned long long>(src.Size())));
            continue;
        }
        ExeResource resource;
        resource.kind = EXERES_POINTER;
        resource.id = id;
        resource.extent = extent;
        listing.resources.push_back(std::move(resource));
    }
}

void ListWindowsResources(ExeSource& src, uint64_t offHeader, ExeBlock& head, ExeListing& listing) {
    const uint64_t offTable = offHeader + head.U16(0x24);
    // The table has no length field of its own here; it is taken to end where the table at header
    // field 0x26 begins.
    const uint64_t offEnd = offHeader + head.U16(0x26);
    listing.status = EXE_OK;
    if (offEnd <= offTable) return;  // no resource table
    ExeBlock table;
    if (!ReadExeBlock(src, offTable, offEnd - offTable, "resource table", table, listing.reason)) {
        listing.status = EXE_DAMAGED;
        return;
    }
    const uint32_t cShift = table.U16(0);
    if (cShift > 16) {
        listing.status = EXE_DAMAGED;
        listing.reason = ExeReason("an alignment shift of %u is not read", cShift);
        return;
    }
    uint64_t off = 2;
    uint32_t cLooked = 0;
    while (table.ok && cLooked < MAX_EXERESOURCES) {
        const uint16_t typeWord = table.U16(off);
        if (typeWord == 0) break;
        const uint16_t cOfType = table.U16(off + 2);
        // A type's header takes 8 bytes, of which the type and the count are used; its 12-byte
        // entries follow directly.
        off += 8;
        // A type with a name string is none of the standard ones.
        const ULONG type = typeWord & 0x8000 ? typeWord & 0x7FFF : 0;
        // The steps are in the loop header so that an entry left by continue still moves off on
        // and counts towards the limit, whatever its type.
        for (uint16_t k = 0; k < cOfType && table.ok && cLooked < MAX_EXERESOURCES; ++k, off += 12, ++cLooked) {
            ExeExtent extent;
            // Offset and length are both scaled: with a shift of 4, the words 0x0123 and 3 give 48
            // bytes at 0x1230.
            extent.off = uint64_t{table.U16(off)} << cShift;
            extent.cb = uint64_t{table.U16(off + 2)} << cShift;
            // With the high bit set the low 15 bits are the number, so 0x8005 is 5; otherwise the
            // word is the offset of a name, counted from the start of the table, and the id stays
            // 0.
            const uint16_t idWord = table.U16(off + 6);
            const ULONG id = idWord & 0x8000 ? idWord & 0x7FFF : 0;
            const std::string name = idWord & 0x8000 ? std::string() : NameAt(table, idWord);
            // Leaves before an entry that runs past the table, or whose name lies outside it, is
            // counted or listed.
            if (!table.ok) break;
            if (type == RT_WINBITMAP) ++listing.cBitmaps;
            if (type == RT_WINICON || type == RT_WINCURSOR) {
                // Images are kept apart for RebuildWinGroup, which looks them up by type and id,
                // so they may stand before or after their group in the table. Their extents are
                // not compared with the file's size here.
                listing.groupImages.push_back(ExeGroupImage{type, id, 0, extent});
                continue;
            }
            if (type != RT_WINGROUPICON && type != RT_WINGROUPCURSOR) continue;
            ExeResource resource;
            resource.kind = type == RT_WINGROUPICON ? EXERES_ICONGROUP : EXERES_CURSORGROUP;
            resource.id = id;
            resource.name = name;
            resource.extent = extent;
            if (extent.off > src.Size() || extent.cb > src.Size() - extent.off)
                SkipExeResource(
                    listing, ExeResourceKindName(resource.kind), id, name,
                    ExeReason("runs past the end (%llu bytes)", static_cast<unsigned long long>(src.Size())));
            else
                listing.resources.push_back(std::move(resource));
        }
    }
    // What was listed before the table ran out is kept, and the status stays EXE_OK.
    if (!table.ok) SkipExeResources(listing, "", "past the end of the resource table are not looked at");
    // Looks at the next word to tell whether anything follows the last entry counted. That read
    // can itself clear table.ok, so it has to come after the test above.
    if (cLooked == MAX_EXERESOURCES && table.U16(off) != 0)
        SkipExeResources(listing, "", ExeReason("past the first %u are not looked at", MAX_EXERESOURCES));
}

}  // namespace

void ListNeResources(ExeSource& src, uint64_t offHeader, ExeListing& listing) {
    listing.format = EXEFORMAT_NE;
    listing.status = EXE_DAMAGED;
    ExeBlock head;
    if (!ReadExeBlock(src, offHeader, kHeaderBytes, "NE header", head, listing.reason)) return;
    // 1 is OS/2 and 0 leaves the choice to the imported modules; other values are listed as
    // Windows.
    const uint8_t os = head.U8(0x36);
    const bool fOS2 = os == 1 || (os == 0 && ImportsOS2(src, offHeader, head));
    listing.system = fOS2 ? EXESYSTEM_OS2 : EXESYSTEM_WINDOWS;
    if (fOS2)
        ListOS2Resources(src, offHeader, head, listing);
    else
        ListWindowsResources(src, offHeader, head, listing);
}
