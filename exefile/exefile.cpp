// Recognising a program, reading its parts with their bounds checked, and handing out its
// resources as icon files.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "exefile/exefile_internal.h"

bool ExeMemorySource::Read(uint64_t off, uint8_t* pb, size_t cb) {
    // The length is compared with what remains after off, because off + cb could wrap around and
    // pass. With 100 bytes held, 8 bytes at 96 fail since only 4 remain, while 0 bytes at 100
    // succeed.
    if (off > cb_ || cb > cb_ - off) return false;
    // pb_ may be null when the source is empty, and memcpy must not get a null pointer even for
    // zero bytes.
    if (cb) std::memcpy(pb, pb_ + off, cb);
    return true;
}

ExeFileSource::ExeFileSource(PCSZ pszFileName) {
    ULONG ulAction;
    HFILE hf;
    if (DosOpen(pszFileName, &hf, &ulAction, 0, FILE_NORMAL, OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
                OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr) != NO_ERROR)
        return;
    FILESTATUS3 fs;
    // hf_ is not set yet, so the destructor would not close this handle; it has to be closed here.
    if (DosQueryFileInfo(hf, FIL_STANDARD, &fs, sizeof fs) != NO_ERROR) {
        DosClose(hf);
        return;
    }
    // The members are set only once both calls have succeeded, so a failure at either step leaves
    // the source unopened with size 0.
    hf_ = hf;
    cb_ = fs.cbFile;
}

ExeFileSource::~ExeFileSource() {
    if (hf_ != NULLHANDLE) DosClose(hf_);
}

bool ExeFileSource::Read(uint64_t off, uint8_t* pb, size_t cb) {
    // The handle needs its own test: on an unopened source, a read of 0 bytes at 0 would pass the
    // bounds check.
    if (hf_ == NULLHANDLE || off > cb_ || cb > cb_ - off) return false;
    LONGLONG ibActual;
    // Each read positions the file first, so reads may come in any order.
    if (DosSetFilePtrL(hf_, static_cast<LONGLONG>(off), FILE_BEGIN, &ibActual) != NO_ERROR) return false;
    // The reader never asks for more than a resource's limit at once, far below 4 GiB.
    ULONG cbRead = 0;
    // A short read counts as a failure, so the caller never takes a partly filled buffer for data.
    return DosRead(hf_, pb, static_cast<ULONG>(cb), &cbRead) == NO_ERROR && cbRead == cb;
}

std::string ExeReason(PCSZ pszFormat, ...) {
    char sz[256];
    va_list args;
    va_start(args, pszFormat);
    // Text that does not fit is cut to 255 characters and still terminated.
    std::vsnprintf(sz, sizeof sz, pszFormat, args);
    va_end(args);
    return sz;
}

bool ReadExeBlock(ExeSource& src, uint64_t off, uint64_t cb, PCSZ pszWhat, ExeBlock& block, std::string& reason) {
    const uint64_t cbFile = src.Size();
    // This test comes before the resize, so a damaged length cannot ask for more memory than the
    // file's own size.
    if (off > cbFile || cb > cbFile - off) {
        reason = ExeReason("%s: %llu bytes at offset %llu run past the end (%llu bytes)", pszWhat,
                           static_cast<unsigned long long>(cb), static_cast<unsigned long long>(off),
                           static_cast<unsigned long long>(cbFile));
        return false;
    }
    block.ok = true;
    block.bytes.resize(cb);
    if (!src.Read(off, block.bytes.data(), cb)) {
        reason = ExeReason("%s cannot be read", pszWhat);
        return false;
    }
    return true;
}

void SkipExeResource(ExeListing& listing, std::string type, ULONG id, std::string name, std::string reason) {
    listing.skipped.push_back(ExeSkipped{std::move(type), id, std::move(name), FALSE, std::move(reason)});
}

void SkipExeResources(ExeListing& listing, std::string type, std::string reason) {
    listing.skipped.push_back(ExeSkipped{std::move(type), 0, "", TRUE, std::move(reason)});
}

bool ReadExeExtent(ExeSource& src, const ExeListing& listing, const ExeExtent& extent, std::vector<uint8_t>& bytes,
                   std::string& reason) {
    // Both sizes are tested because an iterated segment's stored and expanded sizes are
    // independent: a few stored bytes can expand to a great many. Exactly 16 MiB still passes.
    if (extent.cb > CB_MAXEXERESOURCE || extent.cbStored > CB_MAXEXERESOURCE) {
        reason = ExeReason("is larger than %u MiB", CB_MAXEXERESOURCE >> 20);
        return false;
    }
    // An LX offset counts from the start of its object, so it must not reach the file read below.
    if (extent.iObject) return ReadLxExtent(src, listing, extent, bytes, reason);
    ExeBlock block;
    if (!ReadExeBlock(src, extent.off, extent.fIterated ? extent.cbStored : extent.cb, "its data", block, reason))
        return false;
    if (!extent.fIterated) {
        bytes = std::move(block.bytes);
        return true;
    }
    // The expander fills exactly the size it is given, so bytes takes its expanded size first. On
    // a fault it may be left partly written, and ReadExeResource clears it.
    bytes.resize(extent.cb);
    if (PCSZ pszFault = ExpandIteratedPage(block.bytes.data(), block.bytes.size(), bytes.data(), bytes.size())) {
        reason = std::string("its segment: ") + pszFault;
        return false;
    }
    return true;
}

void ListExeResources(ExeSource& src, ExeListing& listing) {
    // Starting afresh also resets cbRead, and leaves the status at EXE_NOTPROGRAM for the early
    // returns below.
    listing = ExeListing{};
    ExeBlock head;
    std::string ignored;
    if (!ReadExeBlock(src, 0, src.Size() < 64 ? src.Size() : 64, "header", head, ignored)) return;
    if (head.U16(0) == 0x584C) {  // "LX" without a stub
        ListLxResources(src, 0, listing);
        return;
    }
    // The field at 0x3C holds the offset of the newer header and ends at byte 64, so an MZ file
    // needs all 64 bytes to go on.
    if (head.U16(0) != 0x5A4D || !head.Has(0x3C, 4)) return;  // "MZ"
    const uint64_t offHeader = head.U32(0x3C);
    ExeBlock signature;
    if (!ReadExeBlock(src, offHeader, 4, "header", signature, ignored)) return;
    switch (signature.U16(0)) {
        case 0x584C: ListLxResources(src, offHeader, listing); break;  // "LX"
        case 0x454E: ListNeResources(src, offHeader, listing); break;  // "NE"
        case 0x4550:                                                   // "PE\0\0"
            if (signature.U16(2) == 0) ListPeResources(src, offHeader, listing);
            break;
    }
    // Moves cursor groups last and otherwise keeps the table's order: cursor A, icon B, cursor C,
    // icon D become B, D, A, C. It runs before callers use indexes into the list.
    std::stable_partition(listing.resources.begin(), listing.resources.end(),
                          [](const ExeResource& resource) { return resource.kind != EXERES_CURSORGROUP; });
}

BOOL ReadExeResource(ExeSource& src, ExeListing& listing, size_t i, std::vector<uint8_t>& bytes, std::string& reason) {
    bytes.clear();
    if (i >= listing.resources.size()) {
        reason = "is not in the program";
        return FALSE;
    }
    const ExeResource& resource = listing.resources[i];
    // Tested before anything is read. With 250 MiB spent, a resource of 6 MiB is still read and
    // one of 7 MiB is refused.
    if (listing.cbRead + resource.extent.cb > CB_MAXEXEREAD) {
        reason = "is not read: the program's resources read so far take too much";
        return FALSE;
    }
    std::vector<uint8_t> own;
    // A group's extent covers only its directory, which goes into own for RebuildWinGroup to turn
    // into a file; a pointer resource is read straight into bytes.
    const bool fGroup = resource.kind != EXERES_POINTER;
    if (!ReadExeExtent(src, listing, resource.extent, fGroup ? own : bytes, reason)) {
        bytes.clear();
        return FALSE;
    }
    if (fGroup && !RebuildWinGroup(src, listing, resource, own, bytes, reason)) {
        bytes.clear();
        return FALSE;
    }
    // A group is charged for its directory as well as for the rebuilt file.
    listing.cbRead += bytes.size() + (fGroup ? own.size() : 0);
    return TRUE;
}

PCSZ ExeFormatName(EXEFORMAT format) {
    switch (format) {
        case EXEFORMAT_NONE: return "";
        case EXEFORMAT_LX: return "LX";
        case EXEFORMAT_NE: return "NE";
        case EXEFORMAT_PE: return "PE";
    }
    return "";
}

PCSZ ExeResourceTypeName(EXERESOURCEKIND kind) {
    switch (kind) {
        case EXERES_POINTER: return "pointer";
        case EXERES_ICONGROUP: return "icon";
        case EXERES_CURSORGROUP: return "cursor";
    }
    return "";
}

PCSZ ExeResourceKindName(EXERESOURCEKIND kind) {
    switch (kind) {
        case EXERES_POINTER: return "pointer";
        case EXERES_ICONGROUP: return "icon group";
        case EXERES_CURSORGROUP: return "cursor group";
    }
    return "";
}

std::string ExeResourceIdText(const ExeResource& resource) {
    return resource.name.empty() ? std::to_string(resource.id) : resource.name;
}

BOOL IsExeFileName(PCSZ pszName) {
    const char* pszDot = std::strrchr(pszName, '.');
    // The length includes the dot, and only the last dot counts: "a.b.exe" passes, "setup.exe.bak"
    // does not.
    if (!pszDot || std::strlen(pszDot) != 4) return FALSE;
    char szLower[5] = {};
    // Letters are lowered by hand so that the result does not depend on the locale.
    for (int i = 0; i < 4; ++i) szLower[i] = pszDot[i] >= 'A' && pszDot[i] <= 'Z' ? pszDot[i] + ('a' - 'A') : pszDot[i];
    return std::strcmp(szLower, ".exe") == 0 || std::strcmp(szLower, ".dll") == 0 || std::strcmp(szLower, ".drv") == 0;
}

long ChooseExeIconResource(const ExeListing& listing) {
    const std::vector<ExeResource>& res = listing.resources;
    if (res.empty()) return -1;
    if (listing.system == EXESYSTEM_WINDOWS) {
        for (size_t i = 0; i < res.size(); ++i)
            if (res[i].kind == EXERES_ICONGROUP) return static_cast<long>(i);
        // With no icon group, the first entry is taken, whatever its kind.
        return 0;
    }
    long iBest = -1;
    for (size_t i = 0; i < res.size(); ++i) {
        if (!res[i].name.empty()) continue;
        if (res[i].id == 1) return static_cast<long>(i);
        // The strict comparison keeps the earlier of two equal ids. Ids 5, 3, 7 give index 1.
        if (iBest < 0 || res[i].id < res[iBest].id) iBest = static_cast<long>(i);
    }
    // iBest is still -1 when every resource has a name; the first one then serves.
    return iBest < 0 ? 0 : iBest;
}
