// PNG-compressed images inside Windows icon and cursor files.
#ifndef TARVELO_ICONFILE_WINPNG_H
#define TARVELO_ICONFILE_WINPNG_H

#include <cstdint>

#include "iconfile/iconfile.h"

// What decoding the PNG costs, in bytes of work: the rows its data inflate to, the pels it
// converts them to, and for an interlaced one its passes once more. 0 for a header no decoder
// takes. The work grows with this figure whatever the chunks hold, so a budget of it bounds the
// time the decoding of a file's PNGs can take.
uint64_t PngDecodingCost(const PNGHEADER& hdr);

#endif
