// PNG-compressed images inside Windows icon and cursor files.
#ifndef TARVELO_ICONFILE_WINPNG_H
#define TARVELO_ICONFILE_WINPNG_H

#include <cstdint>

#include "os2def.h"

// TRUE when the cb bytes at pb begin with the PNG signature.
BOOL IsPngData(const BYTE* pb, ULONG cb);

// What the PNG's header chunk states.
struct PNGHEADER {
    ULONG cx;
    ULONG cy;
    BYTE cBitDepth;
    BYTE bColorType;
    BOOL fInterlaced;
};

// The PNG's header chunk, read from the first 29 bytes alone; FALSE when they hold none.
BOOL ReadPngHeader(const BYTE* pb, ULONG cb, PNGHEADER* phdr);

// Bits per pel as the header states them (bit depth times channels: 8-bit RGBA is 32); 0 for a
// depth or colour type that does not exist.
USHORT PngBitsPerPel(const PNGHEADER& hdr);

// What decoding the PNG costs, in bytes of work: the rows its data inflate to, the pels it
// converts them to, and for an interlaced one its passes once more. 0 for a header no decoder
// takes. The work grows with this figure whatever the chunks hold, so a budget of it bounds the
// time the decoding of a file's PNGs can take.
uint64_t PngDecodingCost(const PNGHEADER& hdr);

// Decodes the PNG whose header ReadPngHeader gave into cx x cy 32-bit B, G, R, A pels at pbPels,
// bottom row first, as a bitmap stores them, the alpha not applied to the colour. FALSE when its
// data cannot be decoded. Of the cb bytes, no chunk is read from the first whose length runs past
// them on, and of the ancillary chunks only those that change the pels (gamma, colour space).
BOOL DecodePngImage(const BYTE* pb, ULONG cb, ULONG cx, ULONG cy, PBYTE pbPels);

#endif
