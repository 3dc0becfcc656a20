// Windows keeps an icon or cursor file in a program as a group (its directory, each entry naming
// an image resource by id) and the images apart. The file is rebuilt as it was: its directory,
// 16-byte entries, then the images one after another, each cut to the byte count its group
// entry gives (NE pads resources to its alignment). A cursor image begins with its hotspot,
// which goes back into the directory entry.
#include <algorithm>

#include "exefile/exefile_internal.h"

namespace {

constexpr uint64_t kGroupHeaderBytes = 6;
constexpr uint64_t kGroupEntryBytes = 14;
constexpr uint64_t kFileEntryBytes = 16;

void PutU16(std::vector<uint8_t>& out, uint64_t off, uint32_t w) {
    out[off] = static_cast<uint8_t>(w);
    out[off + 1] = static_cast<uint8_t>(w >> 8);
}

void PutU32(std::vector<uint8_t>& out, uint64_t off, uint32_t ul) {
    PutU16(out, off, ul);
    PutU16(out, off + 2, ul >> 16);
}

// The image resource of type and id, in the group's language where there is one in it.
const ExeGroupImage* FindImage(const ExeListing& listing, ULONG type, ULONG id, ULONG language) {
    const ExeGroupImage* pFound = nullptr;
    for (const ExeGroupImage& image : listing.groupImages) {
        if (image.type != type || image.id != id) continue;
        if (image.language == language) return &image;
        if (!pFound) pFound = &image;
    }
    return pFound;
}

}  // namespace

bool RebuildWinGroup(ExeSource& src, const ExeListing& listing, const ExeResource& resource,
                     const std::vector<uint8_t>& groupBytes, std::vector<uint8_t>& file, std::string& reason) {
    const bool fCursor = resource.kind == EXERES_CURSORGROUP;
    ExeBlock group;
    group.bytes = groupBytes;
    const uint16_t cImages = group.U16(4);
    if (!group.ok || !group.Has(kGroupHeaderBytes, cImages * kGroupEntryBytes)) {
        reason = "its directory runs past its end";
        return false;
    }
    if (cImages == 0) {
        reason = "holds no image";
        return false;
    }
    const uint64_t cbDirectory = kGroupHeaderBytes + cImages * kFileEntryBytes;
    file.assign(cbDirectory, 0);
    PutU16(file, 2, fCursor ? 2 : 1);
    PutU16(file, 4, cImages);
    std::vector<uint8_t> image;
    for (uint16_t i = 0; i < cImages; ++i) {
        const uint64_t offIn = kGroupHeaderBytes + i * kGroupEntryBytes;
        const uint64_t offOut = kGroupHeaderBytes + i * kFileEntryBytes;
        const uint16_t id = group.U16(offIn + 12);
        const ExeGroupImage* pImage = FindImage(listing, fCursor ? RT_WINCURSOR : RT_WINICON, id, resource.language);
        if (!pImage) {
            reason = ExeReason("names %s image %u, which the program does not have", fCursor ? "cursor" : "icon", id);
            return false;
        }
        // Only what the group counts of the image is read.
        ExeExtent extent = pImage->extent;
        extent.cb = std::min<uint64_t>(extent.cb, group.U32(offIn + 8));
        if (!ReadExeExtent(src, listing, extent, image, reason)) {
            reason = ExeReason("its image %u %s", id, reason.c_str());
            return false;
        }
        uint64_t cb = image.size();
        uint64_t offImage = 0;
        if (fCursor) {
            if (cb < 4) {
                reason = ExeReason("its image %u has no room for a hotspot", id);
                return false;
            }
            // The group gives the cursor's height over both masks.
            file[offOut] = static_cast<uint8_t>(group.U16(offIn));
            file[offOut + 1] = static_cast<uint8_t>(group.U16(offIn + 2) / 2);
            PutU16(file, offOut + 4, image[0] | (image[1] << 8));
            PutU16(file, offOut + 6, image[2] | (image[3] << 8));
            offImage = 4;
            cb -= 4;
        } else {
            for (uint64_t k = 0; k < 8; ++k) file[offOut + k] = group.U8(offIn + k);
        }
        if (file.size() + cb > CB_MAXEXERESOURCE) {
            reason = ExeReason("is larger than %u MiB", CB_MAXEXERESOURCE >> 20);
            return false;
        }
        PutU32(file, offOut + 8, static_cast<uint32_t>(cb));
        PutU32(file, offOut + 12, static_cast<uint32_t>(file.size()));
        file.insert(file.end(), image.begin() + offImage, image.begin() + offImage + cb);
    }
    return true;
}
