#include "common/png_encode.h"

#include <png.h>

#include <csetjmp>
#include <new>

namespace {

// No exception may cross libpng's frames: a failed allocation becomes libpng's own error.
void AppendBytes(png_structp png, png_bytep pb, size_t cb) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    bool fAppended = true;
    try {
        out->insert(out->end(), pb, pb + cb);
    } catch (const std::bad_alloc&) {
        fAppended = false;
    }
    if (!fAppended) png_error(png, "out of memory");
}

void FlushNothing(png_structp) {}

// One row of the picture as libpng takes it: RGB or RGBA bytes.
void PackRow(const uint32_t* pels, const uint8_t* alpha, uint32_t cx, uint8_t* row) {
    for (uint32_t x = 0; x < cx; ++x) {
        *row++ = static_cast<uint8_t>(pels[x] >> 16);
        *row++ = static_cast<uint8_t>(pels[x] >> 8);
        *row++ = static_cast<uint8_t>(pels[x]);
        if (alpha) *row++ = alpha[x];
    }
}

}  // namespace

bool EncodePng(const uint32_t* pels, const uint8_t* alpha, uint32_t cx, uint32_t cy, std::vector<uint8_t>& out,
               PngCompression compression) {
    out.clear();
    if (cx == 0 || cy == 0 || cx > PNG_USER_WIDTH_MAX || cy > PNG_USER_HEIGHT_MAX) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    const size_t cbPel = alpha ? 4 : 3;
    std::vector<uint8_t> row(cbPel * cx);
    // libpng reports its errors by longjmp; nothing with a destructor is made after this point.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        out.clear();
        return false;
    }
    png_set_write_fn(png, &out, AppendBytes, FlushNothing);
    png_set_IHDR(png, info, cx, cy, 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Stored rows gain nothing from a filter.
    const bool fStored = compression == PngCompression::Stored;
    png_set_compression_level(png, fStored ? 0 : 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, fStored ? PNG_FILTER_NONE : PNG_FILTER_UP);
    png_write_info(png, info);
    // PNG rows run top down.
    for (uint32_t y = cy; y-- > 0;) {
        const size_t off = static_cast<size_t>(y) * cx;
        PackRow(pels + off, alpha ? alpha + off : nullptr, cx, row.data());
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}
