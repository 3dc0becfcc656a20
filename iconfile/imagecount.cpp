// How many images a file lists, whatever the decoder takes of them: the viewer says so when it
// shows fewer.
#include "iconfile/bytereader.h"
#include "iconfile/iconfile.h"

// A chain of array elements that loops never ends by itself.
#define CELEMENTSMAX 65535

LONG CountListedImages(const BYTE* pb, ULONG cb, ICONFORMAT format) {
    BYTEREADER rdr = MakeByteReader(pb, cb);
    ULONG offElement = 0;
    LONG cElements = 0;

    if (format == ICONFORMAT_UNKNOWN) return 0;
    // A Windows directory's count follows its reserved word and its type.
    if (format == ICONFORMAT_WINDOWS) return ReadUShort(&rdr, 4);
    if (ReadUShort(&rdr, 0) != BFT_BITMAPARRAY) return 1;
    // Each element's header: its type, its size, then the offset of the next (0 for the last).
    while (cElements < CELEMENTSMAX && ReadUShort(&rdr, offElement) == BFT_BITMAPARRAY && rdr.fOk) {
        ULONG offNext = ReadULong(&rdr, (uint64_t)offElement + 6);
        if (!rdr.fOk) break;
        cElements++;
        if (offNext == 0) break;
        offElement = offNext;
    }
    return cElements;
}
