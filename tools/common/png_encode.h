// PNG encoding of composed images, in memory, with the settings measured to be fastest for
// icon-sized pictures (zlib level 1, the Up filter on every row).
#ifndef TARVELO_TOOLS_COMMON_PNG_ENCODE_H
#define TARVELO_TOOLS_COMMON_PNG_ENCODE_H

#include <cstdint>
#include <vector>

// How the pels are packed: Fast as above; Stored leaves them uncompressed, for a reader that
// decodes the file at once and keeps its own copy.
enum class PngCompression { Fast, Stored };

// Encodes cx x cy pels (0x00RRGGBB, bottom row first) as an 8-bit RGB PNG, or as RGBA when alpha
// holds one byte per pel (same order). Replaces png. FALSE when libpng fails or the size is not
// one a PNG can hold.
bool EncodePng(const uint32_t* pels, const uint8_t* alpha, uint32_t cx, uint32_t cy, std::vector<uint8_t>& png,
               PngCompression compression = PngCompression::Fast);

#endif
