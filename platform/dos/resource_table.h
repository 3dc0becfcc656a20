// The program's own resources, compiled into the binary and registered at start-up.
#ifndef TARVELO_PLATFORM_DOS_RESOURCE_TABLE_H
#define TARVELO_PLATFORM_DOS_RESOURCE_TABLE_H

#include <cstddef>

#include "os2def.h"

namespace platform::dos {

struct ResourceEntry {
    ULONG type;  // RT_DIALOG, RT_MENU, RT_POINTER, ...
    ULONG id;
    const unsigned char* data;
    size_t size;
};

// Adds entries whose bytes stay valid for the whole run (static data). May be called from a
// static initializer. A later registration of the same type and id takes precedence.
void RegisterResources(const ResourceEntry* entries, size_t count);

// The length of a resource in bytes; false when there is none.
bool QueryResourceSize(ULONG type, ULONG id, size_t* size);

}  // namespace platform::dos

#endif
