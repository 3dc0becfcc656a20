/*
 * Packs the pels into one RGB or RGBA buffer and hands it whole to libpng's simplified write API,
 * which encodes it straight to the open stdio stream.
 */
#include "tools/common/png_write.h"

#include <png.h>

#include <cstring>
#include <vector>

bool WritePngPels(std::FILE* file, long cx, long cy, const uint32_t* pels, const uint8_t* alpha) {
    if (cx <= 0 || cy <= 0) return false;
    const size_t cPels = static_cast<size_t>(cx) * static_cast<size_t>(cy);
    const size_t cChannels = alpha ? 4 : 3;
    std::vector<uint8_t> bytes(cPels * cChannels);
    uint8_t* p = bytes.data();
    // p moves on by one pel's bytes each time: 0x00112233 becomes 11 22 33, followed by alpha[i]
    // when there is one.
    for (size_t i = 0; i < cPels; ++i, p += cChannels) {
        p[0] = static_cast<uint8_t>(pels[i] >> 16);
        p[1] = static_cast<uint8_t>(pels[i] >> 8);
        p[2] = static_cast<uint8_t>(pels[i]);
        if (alpha) p[3] = alpha[i];
    }
    png_image png;
    // libpng expects this structure zeroed, its opaque pointer included, before version and the
    // picture's shape are set.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(cx);
    png.height = static_cast<png_uint_32>(cy);
    png.format = alpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
    // A negative stride tells libpng that the first row in memory is the bottom one.
    const png_int_32 stride = -static_cast<png_int_32>(cChannels * static_cast<size_t>(cx));
    return png_image_write_to_stdio(&png, file, 0, bytes.data(), stride, nullptr) != 0;
}
