// Fuzzes tarvelo-make's own reader of plain PNG files against libpng: whatever it accepts must be
// read within its bounds and, where libpng reads the file too, give libpng's pels exactly.
#include <png.h>

#include <bit>
#include <cstdlib>
#include <cstring>

#include "iconwrite/iconwrite_internal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    IconPicture fast;
    if (!ReadPlainPng(data, size, fast)) return 0;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) return 0;
    image.format = std::endian::native == std::endian::little ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    std::vector<uint32_t> argb((size_t)image.width * image.height);
    const bool fRead = png_image_finish_read(&image, nullptr, argb.data(), 0, nullptr);
    png_image_free(&image);
    if (!fRead) return 0;
    if ((uint32_t)fast.cx != image.width || (uint32_t)fast.cy != image.height || fast.argb != argb) std::abort();
    return 0;
}
