// A PNG file's pels for the tests, as 0xAARRGGBB, top row first.
#ifndef TARVELO_TESTS_SUPPORT_READ_RGBA_H
#define TARVELO_TESTS_SUPPORT_READ_RGBA_H

#include <png.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Empty when the file is not a PNG. *pformat, when asked, is the file's own format.
inline std::vector<uint32_t> ReadRgba(const std::string& path, uint32_t* pcx, uint32_t* pcy,
                                      png_uint_32* pformat = nullptr) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    if (pformat) *pformat = image.format;
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr);
    *pcx = image.width;
    *pcy = image.height;
    std::vector<uint32_t> pels;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
        pels.push_back((uint32_t{rgba[i + 3]} << 24) | (rgba[i] << 16) | (rgba[i + 1] << 8) | rgba[i + 2]);
    return pels;
}

#endif
