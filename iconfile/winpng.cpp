// PNG entries are decoded with libpng's simplified reader, which keeps its error handling inside.
#include "iconfile/winpng.h"

#include <png.h>

#include <cstring>

namespace {

BOOL BeginRead(png_image* pimage, const BYTE* pb, ULONG cb) {
    std::memset(pimage, 0, sizeof *pimage);
    pimage->version = PNG_IMAGE_VERSION;
    return png_image_begin_read_from_memory(pimage, pb, cb) != 0;
}

}  // namespace

BOOL IsPngData(const BYTE* pb, ULONG cb) { return cb >= 8 && png_sig_cmp(pb, 0, 8) == 0; }

BOOL ReadPngSize(const BYTE* pb, ULONG cb, ULONG* pcx, ULONG* pcy) {
    png_image image;
    if (!BeginRead(&image, pb, cb)) return FALSE;
    *pcx = image.width;
    *pcy = image.height;
    png_image_free(&image);
    return TRUE;
}

BOOL DecodePngImage(const BYTE* pb, ULONG cb, ULONG cx, ULONG cy, PBYTE pbPels) {
    png_image image;
    if (!BeginRead(&image, pb, cb)) return FALSE;
    if (image.width != cx || image.height != cy) {
        png_image_free(&image);
        return FALSE;
    }
    image.format = PNG_FORMAT_BGRA;
    // A negative stride stores the last row of the picture first.
    if (!png_image_finish_read(&image, nullptr, pbPels, -(png_int_32)(cx * 4), nullptr)) {
        png_image_free(&image);
        return FALSE;
    }
    return TRUE;
}
