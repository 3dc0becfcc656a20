// PNG entries are decoded with libpng's simplified reader, which keeps its error handling inside.
#include "iconfile/winpng.h"

#include <png.h>

#include <cstring>

BOOL IsPngData(const BYTE* pb, ULONG cb) { return cb >= 8 && png_sig_cmp(pb, 0, 8) == 0; }

BOOL DecodePngImage(const BYTE* pb, ULONG cb, ULONG cxyMax, ULONG* pcx, ULONG* pcy, std::vector<BYTE>& abPels) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, pb, cb)) return FALSE;
    if (image.width == 0 || image.height == 0 || image.width > cxyMax || image.height > cxyMax) {
        png_image_free(&image);
        return FALSE;
    }
    image.format = PNG_FORMAT_BGRA;
    const size_t cbRow = (size_t)image.width * 4;
    abPels.assign(cbRow * image.height, 0);
    // A negative stride stores the last row of the picture first.
    if (!png_image_finish_read(&image, nullptr, abPels.data(), -(png_int_32)cbRow, nullptr)) {
        png_image_free(&image);
        abPels.clear();
        return FALSE;
    }
    *pcx = image.width;
    *pcy = image.height;
    return TRUE;
}
