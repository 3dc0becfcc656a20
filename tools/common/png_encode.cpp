#include "common/png_encode.h"

#include <png.h>

#include <csetjmp>

namespace {

void AppendBytes(png_structp png, png_bytep pb, png_size_t cb) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), pb, pb + cb);
}

void NoFlush(png_structp) {}

}  // namespace

bool EncodePng(const uint32_t* pels, const uint8_t* alpha, uint32_t cx, uint32_t cy, std::vector<uint8_t>& png,
               PngCompression compression) {
    png.clear();
    const size_t cChannels = alpha ? 4 : 3;
    if (cx == 0 || cy == 0 || cx > PNG_UINT_31_MAX / cChannels || cy > PNG_UINT_31_MAX) return false;
    std::vector<uint8_t> row(cx * cChannels);

    png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!writer) return false;
    png_infop info = png_create_info_struct(writer);
    if (!info || setjmp(png_jmpbuf(writer))) {
        png_destroy_write_struct(&writer, &info);
        png.clear();
        return false;
    }
    png_set_write_fn(writer, &png, AppendBytes, NoFlush);
    // Measured on icon-sized pictures: the fastest zlib level and one fixed filter cost little
    // in size and save most of the encoding time. Stored rows need no filter.
    const bool fStored = compression == PngCompression::Stored;
    png_set_compression_level(writer, fStored ? 0 : 1);
    png_set_filter(writer, PNG_FILTER_TYPE_BASE, fStored ? PNG_FILTER_NONE : PNG_FILTER_UP);
    png_set_IHDR(writer, info, cx, cy, 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(writer, info);
    // The pels come bottom row first; a PNG starts at the top.
    for (uint32_t y = cy; y-- > 0;) {
        const size_t iFirst = static_cast<size_t>(y) * cx;
        uint8_t* p = row.data();
        for (size_t i = iFirst; i < iFirst + cx; ++i, p += cChannels) {
            p[0] = static_cast<uint8_t>(pels[i] >> 16);
            p[1] = static_cast<uint8_t>(pels[i] >> 8);
            p[2] = static_cast<uint8_t>(pels[i]);
            if (alpha) p[3] = alpha[i];
        }
        png_write_row(writer, row.data());
    }
    png_write_end(writer, info);
    png_destroy_write_struct(&writer, &info);
    return true;
}
