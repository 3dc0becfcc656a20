// PNG-compressed images inside Windows icon and cursor files.
#ifndef TARVELO_ICONFILE_WINPNG_H
#define TARVELO_ICONFILE_WINPNG_H

#include <vector>

#include "os2def.h"

// TRUE when the cb bytes at pb begin with the PNG signature.
BOOL IsPngData(const BYTE* pb, ULONG cb);

// Decodes the PNG at pb into 32-bit B, G, R, A pels, bottom row first, as a bitmap stores them.
// FALSE when it cannot be decoded or a side is 0 or larger than cxyMax.
BOOL DecodePngImage(const BYTE* pb, ULONG cb, ULONG cxyMax, ULONG* pcx, ULONG* pcy, std::vector<BYTE>& abPels);

#endif
