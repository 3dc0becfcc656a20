// PNG encoding of decoded images, in memory, with the settings measured to be fastest for
// icon-sized pictures: libdeflate at its level 1, the Up filter on every row (on 256 x 256 icons
// composed over white, 43% to 48% of the time of zlib's level 1 through libpng at the same
// filter, the files 7% to 20% smaller; unfiltered rows were about as fast on a real icon, and on
// a gradient seven times as large and nearly three times as slow).
#ifndef TARVELO_PNGENCODE_PNG_ENCODE_H
#define TARVELO_PNGENCODE_PNG_ENCODE_H

#include <cstdint>
#include <vector>

// How the pels are packed: Fast as above; Stored leaves them uncompressed, for a reader that
// decodes the file at once and keeps its own copy.
enum class PngCompression { Fast, Stored };

// Encodes a picture of cx x cy pels (R, G, B, A bytes, top row first: DecodedImage's rgba) as an
// 8-bit RGBA PNG. Replaces png. FALSE when memory runs out or the size is not one a PNG can hold.
bool EncodeRgbaPng(const uint8_t* rgba, uint32_t cx, uint32_t cy, std::vector<uint8_t>& png,
                   PngCompression compression = PngCompression::Fast);

// The same for opaque pels composed over a backdrop (0x00RRGGBB, bottom row first:
// DecodedImage's pels), as an 8-bit RGB PNG.
bool EncodeRgbPng(const uint32_t* pels, uint32_t cx, uint32_t cy, std::vector<uint8_t>& png,
                  PngCompression compression = PngCompression::Fast);

#endif
