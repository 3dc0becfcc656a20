// Little-endian reads from a file image that know its length. A read outside the bytes gives 0
// and clears fOk, so a reader can take several fields and test once whether they all were there.
// Offsets are 64 bits wide, so that offset + length arithmetic on 32-bit file fields cannot wrap.
#ifndef TARVELO_ICONFILE_BYTEREADER_H
#define TARVELO_ICONFILE_BYTEREADER_H

#include <cstdint>

#include "os2def.h"

typedef struct _BYTEREADER {
    const BYTE* pb;
    ULONG cb;
    BOOL fOk;
} BYTEREADER;

inline BYTEREADER MakeByteReader(const BYTE* pb, ULONG cb) { return BYTEREADER{pb, pb ? cb : 0, TRUE}; }

// TRUE when the cbLen bytes at off all lie inside the buffer.
inline BOOL InBuffer(const BYTEREADER* prdr, uint64_t off, uint64_t cbLen) {
    return off <= prdr->cb && cbLen <= prdr->cb - off;
}

// Like InBuffer, and clears fOk when the bytes are not all there.
inline BOOL Require(BYTEREADER* prdr, uint64_t off, uint64_t cbLen) {
    if (InBuffer(prdr, off, cbLen)) return TRUE;
    prdr->fOk = FALSE;
    return FALSE;
}

inline USHORT ReadUShort(BYTEREADER* prdr, uint64_t off) {
    if (!Require(prdr, off, 2)) return 0;
    const BYTE* p = prdr->pb + off;
    return (USHORT)(p[0] | (p[1] << 8));
}

inline ULONG ReadULong(BYTEREADER* prdr, uint64_t off) {
    if (!Require(prdr, off, 4)) return 0;
    const BYTE* p = prdr->pb + off;
    return (ULONG)p[0] | ((ULONG)p[1] << 8) | ((ULONG)p[2] << 16) | ((ULONG)p[3] << 24);
}

// Writes into buffers the converter sized itself.
inline void WriteUShort(PBYTE p, ULONG ul) {
    p[0] = (BYTE)ul;
    p[1] = (BYTE)(ul >> 8);
}

inline void WriteULong(PBYTE p, ULONG ul) {
    WriteUShort(p, ul);
    WriteUShort(p + 2, ul >> 16);
}

#endif
