#include "pngencode/png_encode.h"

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

// One row of composed pels as libpng takes it: R, G, B bytes.
void PackRgbRow(const uint32_t* pels, uint32_t cx, uint8_t* row) {
    for (uint32_t x = 0; x < cx; ++x) {
        *row++ = static_cast<uint8_t>(pels[x] >> 16);
        *row++ = static_cast<uint8_t>(pels[x] >> 8);
        *row++ = static_cast<uint8_t>(pels[x]);
    }
}

// Encodes cx x cy pels into out; rows are the composed pels (bottom row first) when pels is not
// NULL, else the RGBA picture's, handed to libpng as they are.
bool Encode(const uint32_t* pels, const uint8_t* rgba, uint32_t cx, uint32_t cy, std::vector<uint8_t>& out,
            PngCompression compression) {
    out.clear();
    if (cx == 0 || cy == 0 || cx > PNG_USER_WIDTH_MAX || cy > PNG_USER_HEIGHT_MAX) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    std::vector<uint8_t> row(pels ? 3 * static_cast<size_t>(cx) : 0);
    // libpng reports its errors by longjmp; nothing with a destructor is made after this point.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        out.clear();
        return false;
    }
    png_set_write_fn(png, &out, AppendBytes, FlushNothing);
    png_set_IHDR(png, info, cx, cy, 8, pels ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Stored rows gain nothing from a filter.
    const bool fStored = compression == PngCompression::Stored;
    png_set_compression_level(png, fStored ? 0 : 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, fStored ? PNG_FILTER_NONE : PNG_FILTER_UP);
    png_write_info(png, info);
    for (uint32_t y = 0; y < cy; ++y) {
        if (pels) {
            // PNG rows run top down.
            PackRgbRow(pels + static_cast<size_t>(cy - 1 - y) * cx, cx, row.data());
            png_write_row(png, row.data());
        } else {
            png_write_row(png, rgba + 4 * static_cast<size_t>(y) * cx);
        }
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool EncodeRgbaPng(const uint8_t* rgba, uint32_t cx, uint32_t cy, std::vector<uint8_t>& png,
                   PngCompression compression) {
    return Encode(nullptr, rgba, cx, cy, png, compression);
}

bool EncodeRgbPng(const uint32_t* pels, uint32_t cx, uint32_t cy, std::vector<uint8_t>& png,
                  PngCompression compression) {
    return Encode(pels, nullptr, cx, cy, png, compression);
}
