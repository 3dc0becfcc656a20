// OS/2 2.x programs (LX): the resource table names each resource's object and offset; an object is
// a run of pages in the page table, each stored plain, iterated, compressed or not at all.
#include <algorithm>
#include <cstring>

#include "exefile/exefile_internal.h"

namespace {

// Page kinds of the object page table.
enum : uint16_t {
    PAGE_PLAIN = 0,
    PAGE_ITERATED = 1,
    PAGE_INVALID = 2,
    PAGE_ZERO = 3,
    PAGE_RANGE = 4,
    PAGE_COMPRESSED = 5
};

constexpr uint64_t kHeaderBytes = 0xB0;
constexpr uint64_t kObjectEntryBytes = 24;
constexpr uint64_t kPageEntryBytes = 8;
constexpr uint64_t kResourceEntryBytes = 14;
// What a listing checks of the page table: 8 MiB of its entries.
constexpr uint64_t kMaxCheckedPages = 1u << 20;

struct LxObject {
    uint32_t cbVirtual;
    uint32_t iFirstPage;  // in the page table, from 1
    uint32_t cPages;
};

struct LxPage {
    uint64_t iPage;  // in the page table, from 1
    uint16_t kind;
    uint64_t off;  // of its data in the file
    uint16_t cb;
};

bool ReadObject(ExeSource& src, const ExeListing& listing, uint32_t iObject, LxObject& object, std::string& reason) {
    if (iObject == 0 || iObject > listing.cObjects) {
        reason = ExeReason("names object %u, which the program does not have", iObject);
        return false;
    }
    ExeBlock block;
    const uint64_t off = listing.offObjectTable + (iObject - 1) * kObjectEntryBytes;
    if (!ReadExeBlock(src, off, kObjectEntryBytes, "object table", block, reason)) return false;
    object = LxObject{block.U32(0), block.U32(12), block.U32(16)};
    return true;
}

// The table entries of the object's pages iFirst to iLast (from 0) that it stores, checked: the
// page lies in the table and its data in the file, and it is of a kind that can be read.
bool ReadPages(ExeSource& src, const ExeListing& listing, const LxObject& object, uint64_t iFirst, uint64_t iLast,
               std::vector<LxPage>& pages, std::string& reason) {
    pages.clear();
    if (iFirst >= object.cPages) return true;
    iLast = std::min<uint64_t>(iLast, object.cPages - 1);
    const uint64_t iTableFirst = uint64_t{object.iFirstPage} + iFirst;
    if (iTableFirst == 0 || iTableFirst + (iLast - iFirst) > listing.cPages) {
        reason = ExeReason("its object's pages run past the page table (%llu pages)",
                           static_cast<unsigned long long>(listing.cPages));
        return false;
    }
    ExeBlock block;
    if (!ReadExeBlock(src, listing.offPageTable + (iTableFirst - 1) * kPageEntryBytes,
                      (iLast - iFirst + 1) * kPageEntryBytes, "page table", block, reason))
        return false;
    const uint64_t cbFile = src.Size();
    for (uint64_t k = 0; k <= iLast - iFirst; ++k) {
        LxPage page;
        page.iPage = iTableFirst + k;
        const uint64_t offShifted = uint64_t{block.U32(k * kPageEntryBytes)} << listing.cPageShift;
        page.cb = block.U16(k * kPageEntryBytes + 4);
        page.kind = block.U16(k * kPageEntryBytes + 6);
        page.off = listing.offDataPages + offShifted;
        const auto iPage = static_cast<unsigned long long>(page.iPage);
        switch (page.kind) {
            case PAGE_PLAIN:
            case PAGE_ITERATED:
            case PAGE_COMPRESSED: break;
            case PAGE_ZERO: page.cb = 0; break;
            case PAGE_INVALID: reason = ExeReason("page %llu is marked invalid", iPage); return false;
            case PAGE_RANGE:
                reason = ExeReason("page %llu is a range of pages, which is not read", iPage);
                return false;
            default: reason = ExeReason("page %llu has an unknown kind (%u)", iPage, page.kind); return false;
        }
        if (page.kind == PAGE_PLAIN && page.cb > listing.cbPage) {
            reason = ExeReason("page %llu holds %u bytes, more than a page", iPage, page.cb);
            return false;
        }
        if (page.cb && (page.off > cbFile || page.cb > cbFile - page.off)) {
            reason = ExeReason("page %llu: %u bytes at offset %llu run past the end (%llu bytes)", iPage, page.cb,
                               static_cast<unsigned long long>(page.off), static_cast<unsigned long long>(cbFile));
            return false;
        }
        pages.push_back(page);
    }
    return true;
}

// The object that holds the extent, and its pages that the extent covers.
bool LocateExtent(ExeSource& src, const ExeListing& listing, const ExeExtent& extent, LxObject& object,
                  std::vector<LxPage>& pages, std::string& reason) {
    if (!ReadObject(src, listing, extent.iObject, object, reason)) return false;
    if (extent.off > object.cbVirtual || extent.cb > object.cbVirtual - extent.off) {
        reason = ExeReason("lies outside its object (%u bytes)", object.cbVirtual);
        return false;
    }
    if (extent.cb == 0) {
        pages.clear();
        return true;
    }
    return ReadPages(src, listing, object, extent.off / listing.cbPage, (extent.off + extent.cb - 1) / listing.cbPage,
                     pages, reason);
}

// One page decoded into pbPage, cbPage bytes.
bool DecodePage(ExeSource& src, const LxPage& page, uint8_t* pbPage, size_t cbPage, std::vector<uint8_t>& data,
                std::string& reason) {
    data.resize(page.cb);
    if (page.cb && !src.Read(page.off, data.data(), page.cb)) {
        reason = ExeReason("page %llu cannot be read", static_cast<unsigned long long>(page.iPage));
        return false;
    }
    PCSZ pszFault = nullptr;
    switch (page.kind) {
        case PAGE_ITERATED: pszFault = ExpandIteratedPage(data.data(), data.size(), pbPage, cbPage); break;
        case PAGE_COMPRESSED: pszFault = ExpandCompressedPage(data.data(), data.size(), pbPage, cbPage); break;
        default:
            if (!data.empty()) std::memcpy(pbPage, data.data(), data.size());
            std::memset(pbPage + data.size(), 0, cbPage - data.size());
            break;
    }
    if (pszFault) reason = ExeReason("page %llu: %s", static_cast<unsigned long long>(page.iPage), pszFault);
    return pszFault == nullptr;
}

}  // namespace

bool CheckLxExtent(ExeSource& src, const ExeListing& listing, const ExeExtent& extent, std::string& reason) {
    LxObject object;
    std::vector<LxPage> pages;
    return LocateExtent(src, listing, extent, object, pages, reason);
}

// The object's bytes from extent.off on, page by page; pages past those the object stores are
// zero, as the loader leaves them.
bool ReadLxExtent(ExeSource& src, const ExeListing& listing, const ExeExtent& extent, std::vector<uint8_t>& bytes,
                  std::string& reason) {
    LxObject object;
    std::vector<LxPage> pages;
    if (!LocateExtent(src, listing, extent, object, pages, reason)) return false;
    bytes.assign(extent.cb, 0);
    std::vector<uint8_t> page(listing.cbPage), data;
    const uint64_t iFirst = extent.off / listing.cbPage;
    for (const LxPage& entry : pages) {
        if (!DecodePage(src, entry, page.data(), page.size(), data, reason)) return false;
        // Where this page lies in the object, and the part of it the extent takes.
        const uint64_t offPage = (iFirst + (entry.iPage - pages.front().iPage)) * listing.cbPage;
        const uint64_t offFrom = std::max(offPage, extent.off);
        const uint64_t offTo = std::min(offPage + listing.cbPage, extent.off + extent.cb);
        std::memcpy(bytes.data() + (offFrom - extent.off), page.data() + (offFrom - offPage), offTo - offFrom);
    }
    return true;
}

void ListLxResources(ExeSource& src, uint64_t offHeader, ExeListing& listing) {
    listing.format = EXEFORMAT_LX;
    listing.system = EXESYSTEM_OS2;
    listing.status = EXE_DAMAGED;
    ExeBlock head;
    if (!ReadExeBlock(src, offHeader, kHeaderBytes, "LX header", head, listing.reason)) return;
    if (head.U8(2) != 0 || head.U8(3) != 0) {
        listing.reason = "is a big-endian LX program, which is not read";
        return;
    }
    listing.cbPage = head.U32(0x28);
    listing.cPageShift = head.U32(0x2C);
    listing.cPages = head.U32(0x14);
    listing.offObjectTable = offHeader + head.U32(0x40);
    listing.cObjects = head.U32(0x44);
    listing.offPageTable = offHeader + head.U32(0x48);
    listing.offDataPages = head.U32(0x80);
    const uint64_t offResources = offHeader + head.U32(0x50);
    const uint32_t cResources = head.U32(0x54);
    if (listing.cbPage < 512 || listing.cbPage > 65536) {
        listing.reason = ExeReason("pages of %u bytes are not read", listing.cbPage);
        return;
    }
    if (listing.cPageShift > 31) {
        listing.reason = ExeReason("a page offset shift of %u is not read", listing.cPageShift);
        return;
    }
    const uint32_t cLooked = std::min<uint32_t>(cResources, MAX_EXERESOURCES);
    ExeBlock table;
    if (!ReadExeBlock(src, offResources, cLooked * kResourceEntryBytes, "resource table", table, listing.reason))
        return;
    listing.status = EXE_OK;
    uint64_t cPagesChecked = 0;
    for (uint32_t i = 0; i < cLooked; ++i) {
        const uint64_t off = i * kResourceEntryBytes;
        const uint16_t type = table.U16(off);
        if (type != RT_OS2POINTER && type != RT_OS2BITMAP) continue;
        ExeExtent extent;
        const uint16_t id = table.U16(off + 2);
        extent.cb = table.U32(off + 4);
        extent.iObject = table.U16(off + 8);
        extent.off = table.U32(off + 10);
        if (type == RT_OS2BITMAP) ++listing.cBitmaps;
        std::string reason;
        // The pages' table entries are checked here while they are few; past that, a resource's
        // pages are checked when it is read, so that tables pointing many resources at the same
        // long run of pages cost no more than reading them would.
        const uint64_t cPagesSpanned = extent.cb / listing.cbPage + 2;
        if (extent.cb > CB_MAXEXERESOURCE) {
            reason = ExeReason("is larger than %u MiB", CB_MAXEXERESOURCE >> 20);
        } else if (cPagesChecked + cPagesSpanned <= kMaxCheckedPages) {
            cPagesChecked += cPagesSpanned;
            CheckLxExtent(src, listing, extent, reason);
        }
        if (!reason.empty()) {
            SkipExeResource(listing, type == RT_OS2POINTER ? ExeResourceKindName(EXERES_POINTER) : "bitmap", id, "",
                            reason);
        } else if (type == RT_OS2POINTER) {
            ExeResource resource;
            resource.kind = EXERES_POINTER;
            resource.id = id;
            resource.extent = extent;
            listing.resources.push_back(std::move(resource));
        }
    }
    if (cResources > cLooked)
        SkipExeResources(listing, "", ExeReason("past the first %u are not looked at", MAX_EXERESOURCES));
}
