// PNG-compressed images inside Windows icon and cursor files.
#ifndef TARVELO_ICONFILE_WINPNG_H
#define TARVELO_ICONFILE_WINPNG_H

#include "os2def.h"

// TRUE when the cb bytes at pb begin with the PNG signature.
BOOL IsPngData(const BYTE* pb, ULONG cb);

// The size the PNG's header chunk states, read from the first 24 bytes alone; FALSE when they
// hold no header chunk.
BOOL ReadPngSize(const BYTE* pb, ULONG cb, ULONG* pcx, ULONG* pcy);

// Bits per pel as the PNG's header chunk states them (bit depth times channels: 8-bit RGBA is
// 32); 0 when the bytes hold no header chunk.
USHORT ReadPngBitsPerPel(const BYTE* pb, ULONG cb);

// Decodes the PNG of the size ReadPngSize gave into cx x cy 32-bit B, G, R, A pels at pbPels,
// bottom row first, as a bitmap stores them. FALSE when its data cannot be decoded.
BOOL DecodePngImage(const BYTE* pb, ULONG cb, ULONG cx, ULONG cy, PBYTE pbPels);

#endif
