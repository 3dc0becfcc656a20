// PNG encoding of decoded images, in memory, with the settings measured to be fastest for
// icon-sized pictures: libdeflate at its level 1 and every row unfiltered (on a real 256 x 256
// icon composed over white, that took 40% of zlib's level 1 with the Up filter through libpng,
// and its file was 10% smaller; the Up filter made it larger and slower).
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
