// Resources of module 0: the registered table, handed out as heap copies.
#include <cstdlib>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "bsedos.h"
#include "dos/resource_table.h"

namespace platform::dos {
namespace {

// Function-local statics: registration may run from other files' static initializers.
std::vector<ResourceEntry>& Registered() {
    static std::vector<ResourceEntry> entries;
    return entries;
}

// Addresses of the copies given out by DosGetResource and not yet freed; DosFreeResource accepts
// nothing else.
std::unordered_set<void*>& HandedOut() {
    static std::unordered_set<void*> blocks;
    return blocks;
}

// Walks the table backwards so that the latest registration of a type and id wins. The outputs are
// written only when it returns true.
bool FindResource(ULONG type, ULONG id, const unsigned char** data, size_t* size) {
    const std::vector<ResourceEntry>& entries = Registered();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->type == type && it->id == id) {
            *data = it->data;
            *size = it->size;
            return true;
        }
    }
    return false;
}

}  // namespace

// Copies the entries but not the bytes they point at, so the array itself may go away afterwards
// while the data must stay.
void RegisterResources(const ResourceEntry* entries, size_t count) {
    Registered().insert(Registered().end(), entries, entries + count);
}

bool QueryResourceSize(ULONG type, ULONG id, size_t* size) {
    const unsigned char* data;
    return FindResource(type, id, &data, size);
}

}  // namespace platform::dos

APIRET DosGetResource(HMODULE hmod, ULONG idType, ULONG idName, PPVOID ppb) {
    if (hmod != NULLHANDLE) return ERROR_INVALID_HANDLE;
    if (!ppb) return ERROR_INVALID_PARAMETER;
    const unsigned char* data;
    size_t size;
    if (!platform::dos::FindResource(idType, idName, &data, &size)) return ERROR_RESOURCE_NOT_FOUND;
    // malloc(0) may return null, which would look like a lack of memory; one byte gives an empty
    // resource a real address to hand out and free.
    void* copy = std::malloc(size ? size : 1);
    if (!copy) return ERROR_NOT_ENOUGH_MEMORY;
    if (size) std::memcpy(copy, data, size);
    platform::dos::HandedOut().insert(copy);
    *ppb = copy;
    return NO_ERROR;
}

APIRET DosQueryResourceSize(HMODULE hmod, ULONG idType, ULONG idName, PULONG pulSize) {
    if (hmod != NULLHANDLE) return ERROR_INVALID_HANDLE;
    if (!pulSize) return ERROR_INVALID_PARAMETER;
    size_t size;
    if (!platform::dos::QueryResourceSize(idType, idName, &size)) return ERROR_RESOURCE_NOT_FOUND;
    *pulSize = static_cast<ULONG>(size);
    return NO_ERROR;
}

APIRET DosFreeResource(PVOID pb) {
    // erase returns 0 for null, for a foreign pointer and for a second free of the same copy, so
    // none of them reaches std::free.
    if (platform::dos::HandedOut().erase(pb) == 0) return ERROR_INVALID_PARAMETER;
    std::free(pb);
    return NO_ERROR;
}
