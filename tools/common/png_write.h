// PNG output of composed images for the command-line tools.
#ifndef TARVELO_TOOLS_COMMON_PNG_WRITE_H
#define TARVELO_TOOLS_COMMON_PNG_WRITE_H

#include <cstdint>
#include <cstdio>

// Writes cx x cy pels (0x00RRGGBB, bottom row first, as the loader composes them) to file as a
// PNG: RGBA when alpha is given (one byte per pel, same order), else RGB. The file stays open.
bool WritePngPels(std::FILE* file, long cx, long cy, const uint32_t* pels, const uint8_t* alpha);

#endif
