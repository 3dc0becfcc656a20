// Windows programs (PE, 32 and 64 bits): the resource directory, three levels deep (type, name,
// language), found and followed through relative virtual addresses that the section table maps
// onto the file.
#include <algorithm>

#include "exefile/exefile_internal.h"

namespace {

constexpr uint64_t kCoffHeaderBytes = 20;
constexpr uint64_t kSectionEntryBytes = 40;
// The same top bit serves both words of a directory entry: in the first it marks an offset to a
// name string instead of an id, in the second an offset to a further directory instead of a data
// entry.
constexpr uint32_t kSubdirectory = 0x80000000u;
// A resource name is cut to this many UTF-16 units: the listing keeps each one it reads, and
// thousands of entries may name the same string of 65535.
constexpr uint64_t kMaxNameUnits = 256;

// The name a skipped resource of one of the types looked at is listed by.
PCSZ PeTypeName(ULONG type) {
    switch (type) {
        case RT_WINCURSOR: return "cursor";
        case RT_WINBITMAP: return "bitmap";
        case RT_WINICON: return "icon";
        case RT_WINGROUPICON: return ExeResourceKindName(EXERES_ICONGROUP);
        case RT_WINGROUPCURSOR: return ExeResourceKindName(EXERES_CURSORGROUP);
    }
    return "";
}

// Walk drives the rest: ReadDirectory at each level, Name for the second level's entries, Take for
// each data entry reached. The source, listing and section table are held by reference and must
// outlive the object. cLooked_ is never reset, so one object serves one walk.
class PeResources {
public:
    PeResources(ExeSource& src, ExeListing& listing, ExeBlock& sections, uint16_t cSections, uint32_t rvaRoot)
        : src_(src), listing_(listing), sections_(sections), cSections_(cSections), rvaRoot_(rvaRoot) {}

    // The file offset of rva and how many bytes of its section's data follow it; false when no
    // section's data holds it.
    bool Map(uint64_t rva, uint64_t& off, uint64_t& cbAvailable) {
        for (uint16_t i = 0; i < cSections_; ++i) {
            const uint64_t base = i * kSectionEntryBytes;
            const uint64_t va = sections_.U32(base + 12), cbRaw = sections_.U32(base + 16);
            // Testing rva < va first keeps the unsigned subtraction from wrapping. With a section
            // at address 0x3000 holding 0x200 bytes at file offset 0x800, rva 0x3010 gives offset
            // 0x810 with 0x1F0 bytes available. Where sections overlap, the first in the table
            // wins.
            if (rva < va || rva - va >= cbRaw) continue;
            off = sections_.U32(base + 20) + (rva - va);
            cbAvailable = cbRaw - (rva - va);
            return true;
        }
        return false;
    }

    // The bytes of the resource section at offRelative, which the directory's offsets count from.
    bool Read(uint64_t offRelative, uint64_t cb, PCSZ pszWhat, ExeBlock& block, std::string& reason) {
        uint64_t off, cbAvailable;
        // The sum is made in 64 bits, so a large offset cannot wrap round to a low address. The
        // whole range must lie in one section's data, since neighbouring sections need not be
        // adjacent in the file.
        if (!Map(uint64_t{rvaRoot_} + offRelative, off, cbAvailable) || cb > cbAvailable) {
            reason = ExeReason("%s lies outside the sections' data", pszWhat);
            return false;
        }
        return ReadExeBlock(src_, off, cb, pszWhat, block, reason);
    }

    // The entries of the directory at offRelative, named ones first, as (name or id, target).
    bool ReadDirectory(uint64_t offRelative, ExeBlock& entries, uint32_t& cEntries, std::string& reason) {
        ExeBlock head;
        if (!Read(offRelative, 16, "resource directory", head, reason)) return false;
        // The two 16-bit counts, of named entries and of ids, can add up to 131070, so the sum
        // needs 32 bits.
        cEntries = uint32_t{head.U16(12)} + head.U16(14);
        // All directories of a walk share one budget. With 10 entries left, a directory claiming
        // 50 is cut to its first 10, and once the budget is spent each later one counts as empty.
        // This bounds the work when many entries point at the same directory.
        cEntries = std::min<uint32_t>(cEntries, MAX_EXERESOURCES - std::min<uint32_t>(cLooked_, MAX_EXERESOURCES));
        cLooked_ += cEntries;
        return Read(offRelative + 16, uint64_t{cEntries} * 8, "resource directory", entries, reason);
    }

    // A directory entry's name string (UTF-16, made UTF-8), or "" for an id.
    std::string Name(uint32_t nameWord) {
        if (!(nameWord & kSubdirectory)) return "";
        const uint64_t off = nameWord & ~kSubdirectory;
        ExeBlock length, chars;
        std::string ignored;
        // The string starts with its length in UTF-16 units. A name that can't be read becomes
        // "?", which keeps it apart from the "" of a resource with an id.
        if (!Read(off, 2, "resource name", length, ignored)) return "?";
        const uint64_t cUnits = std::min<uint64_t>(length.U16(0), kMaxNameUnits);
        if (!Read(off + 2, cUnits * 2, "resource name", chars, ignored)) return "?";
        std::string name;
        for (size_t k = 0; k + 1 < chars.bytes.size(); k += 2) {
            uint32_t ch = chars.U16(k);
            // A high surrogate is joined only with a low one that was read too; the cut at
            // kMaxNameUnits can part a pair. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            if (ch >= 0xD800 && ch < 0xDC00 && k + 3 < chars.bytes.size()) {
                const uint32_t low = chars.U16(k + 2);
                if (low >= 0xDC00 && low < 0xE000) {
                    ch = 0x10000 + ((ch - 0xD800) << 10) + (low - 0xDC00);
                    k += 2;
                }
            }
            // Joined pairs are past this range by now, so only surrogates without a partner turn
            // into U+FFFD; encoding them as they stand would make invalid UTF-8.
            if (ch >= 0xD800 && ch < 0xE000) ch = 0xFFFD;
            if (ch < 0x80) {
                name += static_cast<char>(ch);
            } else if (ch < 0x800) {
                name += static_cast<char>(0xC0 | (ch >> 6));
                name += static_cast<char>(0x80 | (ch & 0x3F));
            } else if (ch < 0x10000) {
                name += static_cast<char>(0xE0 | (ch >> 12));
                name += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
                name += static_cast<char>(0x80 | (ch & 0x3F));
            } else {
                // Four bytes carry 3, 6, 6 and 6 bits: 0x1F600 becomes F0 9F 98 80.
                name += static_cast<char>(0xF0 | (ch >> 18));
                name += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
                name += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
                name += static_cast<char>(0x80 | (ch & 0x3F));
            }
        }
        return name;
    }

    // One resource: the data entry at offRelative.
    void Take(ULONG type, ULONG id, const std::string& name, ULONG language, uint64_t offRelative) {
        // The kind means something only when fGroup holds; for the other types it falls to
        // EXERES_CURSORGROUP and is not used.
        const EXERESOURCEKIND kind = type == RT_WINGROUPICON ? EXERES_ICONGROUP : EXERES_CURSORGROUP;
        const bool fGroup = type == RT_WINGROUPICON || type == RT_WINGROUPCURSOR;
        // Bitmaps are only counted, one for each data entry, and the next line returns before the
        // entry is read.
        if (type == RT_WINBITMAP) ++listing_.cBitmaps;
        if (!fGroup && type != RT_WINICON && type != RT_WINCURSOR) return;
        ExeBlock entry;
        std::string reason;
        ExeExtent extent;
        uint64_t cbAvailable = 0;
        if (Read(offRelative, 16, "resource data entry", entry, reason)) {
            extent.cb = entry.U32(4);
            // The data's address is an rva in its own right, not an offset from the resource
            // section as the directory's are, so it goes through Map directly.
            if (!Map(entry.U32(0), extent.off, cbAvailable) || extent.cb > cbAvailable)
                reason = "lies outside the sections' data";
        }
        if (!fGroup) {
            // Single images are kept apart from the resources, under the type, id and language
            // that identify them. One that can't be located is dropped without a note, while a
            // group in the same state is listed as skipped.
            if (reason.empty()) listing_.groupImages.push_back(ExeGroupImage{type, id, language, extent});
            return;
        }
        if (!reason.empty()) {
            SkipExeResource(listing_, ExeResourceKindName(kind), id, name, reason);
            return;
        }
        ExeResource resource;
        resource.kind = kind;
        resource.id = id;
        resource.name = name;
        resource.language = language;
        resource.extent = extent;
        listing_.resources.push_back(std::move(resource));
    }

    void Walk() {
        ExeBlock types;
        uint32_t cTypes;
        // Only a failure at the root marks the whole listing damaged. Failures further down cost
        // just the type or name they occur in.
        if (!ReadDirectory(0, types, cTypes, listing_.reason)) {
            listing_.status = EXE_DAMAGED;
            return;
        }
        for (uint32_t t = 0; t < cTypes; ++t) {
            const uint32_t typeWord = types.U32(t * 8), typeTarget = types.U32(t * 8 + 4);
            if (typeWord & kSubdirectory || !(typeTarget & kSubdirectory)) continue;  // a named type
            const ULONG type = typeWord & 0xFFFF;
            // Other types are passed over before their directories are read, so they use up none
            // of the budget beyond their own root entry.
            if (type != RT_WINBITMAP && type != RT_WINICON && type != RT_WINCURSOR && type != RT_WINGROUPICON &&
                type != RT_WINGROUPCURSOR)
                continue;
            ExeBlock names;
            uint32_t cNames;
            std::string reason;
            if (!ReadDirectory(typeTarget & ~kSubdirectory, names, cNames, reason)) {
                SkipExeResources(listing_, PeTypeName(type), reason);
                continue;
            }
            for (uint32_t n = 0; n < cNames; ++n) {
                const uint32_t nameWord = names.U32(n * 8), nameTarget = names.U32(n * 8 + 4);
                const std::string name = Name(nameWord);
                const ULONG id = nameWord & kSubdirectory ? 0 : nameWord & 0xFFFF;
                // A name may lead straight to its data with no language level between; it is taken
                // as language 0.
                if (!(nameTarget & kSubdirectory)) {
                    Take(type, id, name, 0, nameTarget);
                    continue;
                }
                ExeBlock languages;
                uint32_t cLanguages;
                if (!ReadDirectory(nameTarget & ~kSubdirectory, languages, cLanguages, reason)) {
                    if (type == RT_WINGROUPICON || type == RT_WINGROUPCURSOR)
                        SkipExeResource(listing_, PeTypeName(type), id, name, reason);
                    continue;
                }
                for (uint32_t l = 0; l < cLanguages; ++l) {
                    const uint32_t languageTarget = languages.U32(l * 8 + 4);
                    // Nothing is followed below the third level, so directories that point back at
                    // themselves cannot make the walk endless.
                    if (languageTarget & kSubdirectory) continue;
                    Take(type, id, name, languages.U32(l * 8) & 0xFFFF, languageTarget);
                }
            }
        }
        // The clamp in ReadDirectory stops cLooked_ at the limit, so reaching it is the sign that
        // entries may have been left out.
        if (cLooked_ >= MAX_EXERESOURCES)
            SkipExeResources(listing_, "",
                             ExeReason("past the first %u directory entries are not looked at", MAX_EXERESOURCES));
    }

private:
    ExeSource& src_;
    ExeListing& listing_;
    ExeBlock& sections_;
    uint16_t cSections_;
    uint32_t rvaRoot_;
    uint32_t cLooked_ = 0;
};

}  // namespace

void ListPeResources(ExeSource& src, uint64_t offHeader, ExeListing& listing) {
    listing.format = EXEFORMAT_PE;
    listing.system = EXESYSTEM_WINDOWS;
    // Each early return up to the switch leaves this status standing, with the reason beside it.
    listing.status = EXE_DAMAGED;
    ExeBlock coff, optional, sections;
    // offHeader is where the four-byte PE signature starts; the COFF header follows it.
    if (!ReadExeBlock(src, offHeader + 4, kCoffHeaderBytes, "COFF header", coff, listing.reason)) return;
    const uint16_t cSections = coff.U16(2), cbOptional = coff.U16(16);
    const uint64_t offOptional = offHeader + 4 + kCoffHeaderBytes;
    if (!ReadExeBlock(src, offOptional, cbOptional, "optional header", optional, listing.reason)) return;
    // The section table's place follows from the optional header's stated size, not from its kind.
    if (!ReadExeBlock(src, offOptional + cbOptional, uint64_t{cSections} * kSectionEntryBytes, "section table",
                      sections, listing.reason))
        return;
    uint64_t offDirectories, offCount;
    // The 64-bit kind has wider address and size fields, which put its directory count and
    // directories 16 bytes further on.
    switch (optional.U16(0)) {
        case 0x10B: offCount = 92, offDirectories = 96; break;
        case 0x20B: offCount = 108, offDirectories = 112, listing.f64Bit = true; break;
        default: listing.reason = ExeReason("an optional header of kind 0x%X is not read", optional.U16(0)); return;
    }
    listing.status = EXE_OK;
    // The resource directory is the third data directory.
    if (optional.U32(offCount) < 3 || !optional.Has(offDirectories + 16, 8)) return;
    const uint32_t rvaResources = optional.U32(offDirectories + 16);
    if (rvaResources == 0) return;
    PeResources(src, listing, sections, cSections, rvaResources).Walk();
}
