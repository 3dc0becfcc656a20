// What the readers of the three layouts share: blocks of the program read into memory with
// checked fields, the reasons for what runs past the file, and the rebuilding of Windows groups.
#ifndef TARVELO_EXEFILE_INTERNAL_H
#define TARVELO_EXEFILE_INTERNAL_H

#include <string>
#include <vector>

#include "exefile/exefile.h"

// Resource types as the programs number them.
enum : ULONG {
    RT_OS2POINTER = 1,
    RT_OS2BITMAP = 2,
    RT_WINCURSOR = 1,
    RT_WINBITMAP = 2,
    RT_WINICON = 3,
    RT_WINGROUPCURSOR = 12,
    RT_WINGROUPICON = 14
};

// Bytes of the program read into memory. A field outside them reads as 0 and clears ok, so that
// a reader can take several and test once.
struct ExeBlock {
    std::vector<uint8_t> bytes;
    bool ok = true;

    bool Has(uint64_t off, uint64_t cb) const { return off <= bytes.size() && cb <= bytes.size() - off; }
    uint8_t U8(uint64_t off) {
        if (!Has(off, 1)) return Fail();
        return bytes[off];
    }
    uint16_t U16(uint64_t off) {
        if (!Has(off, 2)) return Fail();
        return static_cast<uint16_t>(bytes[off] | (bytes[off + 1] << 8));
    }
    uint32_t U32(uint64_t off) {
        if (!Has(off, 4)) return Fail();
        return bytes[off] | (bytes[off + 1] << 8) | (bytes[off + 2] << 16) | (uint32_t{bytes[off + 3]} << 24);
    }

private:
    uint8_t Fail() {
        ok = false;
        return 0;
    }
};

// Reads the cb bytes at off as the part of the program pszWhat names ("section table"). false,
// with the reason ("section table: 120 bytes at offset 480 run past the end (512 bytes)"), when
// they do not lie in the file or cannot be read.
bool ReadExeBlock(ExeSource& src, uint64_t off, uint64_t cb, PCSZ pszWhat, ExeBlock& block, std::string& reason);

// The text of a reason made like printf's.
std::string ExeReason(PCSZ pszFormat, ...) __attribute__((format(printf, 1, 2)));

// The layouts' listings, each after the header was recognised at offHeader (LX and NE: from the
// "LX" or "NE"; PE: from "PE\0\0"). They fill listing.status and its reason.
void ListLxResources(ExeSource& src, uint64_t offHeader, ExeListing& listing);
void ListNeResources(ExeSource& src, uint64_t offHeader, ExeListing& listing);
void ListPeResources(ExeSource& src, uint64_t offHeader, ExeListing& listing);

// Notes a resource the listing finds and cannot read: its type ("pointer", "bitmap", ...), its
// number or name, and why.
void SkipExeResource(ExeListing& listing, std::string type, ULONG id, std::string name, std::string reason);

// Notes a run of resources the listing does not look at: those of the type, or of every type for "".
void SkipExeResources(ExeListing& listing, std::string type, std::string reason);

// The bytes of an extent of the program: an LX object's range, decoded page by page, or a range
// of the file, an iterated NE segment expanded.
bool ReadExeExtent(ExeSource& src, const ExeListing& listing, const ExeExtent& extent, std::vector<uint8_t>& bytes,
                   std::string& reason);

// LX: whether the pages of an object's range can be read, from their table entries alone; and
// its bytes, page by page.
bool CheckLxExtent(ExeSource& src, const ExeListing& listing, const ExeExtent& extent, std::string& reason);
bool ReadLxExtent(ExeSource& src, const ExeListing& listing, const ExeExtent& extent, std::vector<uint8_t>& bytes,
                  std::string& reason);

// A Windows group resource (its directory in group) rebuilt as the .ico or .cur file it was made
// from, from the listing's group images.
bool RebuildWinGroup(ExeSource& src, const ExeListing& listing, const ExeResource& resource,
                     const std::vector<uint8_t>& group, std::vector<uint8_t>& file, std::string& reason);

#endif
