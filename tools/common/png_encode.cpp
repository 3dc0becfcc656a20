#include "common/png_encode.h"

#include <png.h>

#include <cstring>

bool EncodePng(const uint32_t* pels, const uint8_t* alpha, uint32_t cx, uint32_t cy, std::vector<uint8_t>& png) {
    png.clear();
    const size_t cChannels = alpha ? 4 : 3;
    if (cx == 0 || cy == 0 || cx > PNG_UINT_31_MAX / cChannels) return false;
    const size_t cPels = static_cast<size_t>(cx) * cy;
    std::vector<uint8_t> bytes(cPels * cChannels);
    uint8_t* p = bytes.data();
    for (size_t i = 0; i < cPels; ++i, p += cChannels) {
        p[0] = static_cast<uint8_t>(pels[i] >> 16);
        p[1] = static_cast<uint8_t>(pels[i] >> 8);
        p[2] = static_cast<uint8_t>(pels[i]);
        if (alpha) p[3] = alpha[i];
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = cx;
    image.height = cy;
    image.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    // A negative stride tells libpng that the first row in memory is the bottom one.
    const png_int_32 stride = -static_cast<png_int_32>(cChannels * cx);
    png_alloc_size_t cb = 0;
    if (!png_image_write_get_memory_size(image, cb, 0, bytes.data(), stride, nullptr)) return false;
    png.resize(cb);
    if (!png_image_write_to_memory(&image, png.data(), &cb, 0, bytes.data(), stride, nullptr)) return false;
    png.resize(cb);
    return true;
}
