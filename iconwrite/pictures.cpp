// Pictures to write, from PNG files and from the decoder's images, and what the options change
// in them before they are written.
#include <png.h>

#include <bit>
#include <cstring>

#include "iconwrite/iconwrite_internal.h"

namespace {

uint32_t BlendChannel(uint32_t c, uint32_t m, uint32_t a) { return (c * a + m * (255 - a) + 127) / 255; }

bool IsInverted(const IconPicture& picture, size_t i) { return !picture.inverted.empty() && picture.inverted[i]; }

bool ReadPngPicture(const uint8_t* pb, size_t cb, IconPicture& picture, std::string& error) {
    if (ReadPlainPng(pb, cb, picture)) return true;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, pb, cb)) {
        error = std::string("is not a PNG that can be read: ") + image.message;
        return false;
    }
    if (image.width > CXY_MAXPICTURE || image.height > CXY_MAXPICTURE) {
        png_image_free(&image);
        error = "is larger than " + std::to_string(CXY_MAXPICTURE) + " x " + std::to_string(CXY_MAXPICTURE) + " pels";
        return false;
    }
    // Straight into the picture's pels: the byte order that makes each one 0xAARRGGBB in memory.
    image.format = std::endian::native == std::endian::little ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    picture = IconPicture();
    picture.cx = (int32_t)image.width;
    picture.cy = (int32_t)image.height;
    picture.argb.resize((size_t)image.width * image.height);
    if (!png_image_finish_read(&image, nullptr, picture.argb.data(), 0, nullptr)) {
        error = std::string("is a damaged PNG: ") + image.message;
        png_image_free(&image);
        return false;
    }
    return true;
}

}  // namespace

bool ReadPictures(const uint8_t* pb, size_t cb, bool fIconFile, std::vector<IconPicture>& pictures,
                  std::string& error) {
    if (cb >= 8 && png_sig_cmp(pb, 0, 8) == 0) {
        pictures.assign(1, IconPicture());
        if (ReadPngPicture(pb, cb, pictures[0], error)) return true;
        pictures.clear();
        return false;
    }
    if (cb > CB_MAXICONFILE) {
        error = DescribeIconStatus(ICON_TOOLARGE);
        return false;
    }
    static const BACKDROP white = {0xFFFFFF, 0xFFFFFF, 0}, black = {0x000000, 0x000000, 0};
    DecodedFile overWhite, overBlack;
    DecodeIconImages(pb, (ULONG)cb, fIconFile, white, overWhite);
    if (overWhite.status != ICON_OK) {
        error = DescribeIconStatus(overWhite.status);
        return false;
    }
    DecodeIconImages(pb, (ULONG)cb, fIconFile, black, overBlack);
    pictures.clear();
    for (size_t i = 0; i < overWhite.images.size(); ++i) {
        // An image that cannot be composed over black again is taken over white alone.
        const bool fBoth = i < overBlack.images.size() && overBlack.images[i].cx == overWhite.images[i].cx &&
                           overBlack.images[i].cy == overWhite.images[i].cy;
        pictures.push_back(PictureOfImage(overWhite.images[i], fBoth ? overBlack.images[i] : overWhite.images[i]));
    }
    return true;
}

IconPicture PictureOfImage(const DecodedImage& overWhite, const DecodedImage& overBlack) {
    IconPicture picture;
    picture.cx = overWhite.cx;
    picture.cy = overWhite.cy;
    picture.argb.resize(overWhite.pels.size());
    if (overWhite.cInverted != 0) picture.inverted.resize(overWhite.pels.size());
    for (LONG y = 0; y < overWhite.cy; ++y) {
        // The composed pels come bottom row first, the picture top row first.
        const size_t iComposed = (size_t)(overWhite.cy - 1 - y) * (size_t)overWhite.cx;
        const size_t iRow = (size_t)y * (size_t)overWhite.cx;
        for (size_t x = 0; x < (size_t)overWhite.cx; ++x) {
            const size_t i = iRow + x;
            const uint8_t* p = &overWhite.rgba[4 * i];
            uint32_t argb = ((uint32_t)p[3] << 24) | ((uint32_t)p[0] << 16) | ((uint32_t)p[1] << 8) | p[2];
            const uint32_t rgbWhite = overWhite.pels[iComposed + x], rgbBlack = overBlack.pels[iComposed + x];
            if (rgbWhite == rgbBlack)
                argb = 0xFF000000 | rgbWhite;
            else if (rgbWhite == 0xFFFFFF && rgbBlack == 0x000000)
                argb = 0x00FFFFFF;
            else if (rgbWhite == 0x000000 && rgbBlack == 0xFFFFFF && !picture.inverted.empty())
                picture.inverted[i] = 1;
            picture.argb[i] = argb;
        }
    }
    picture.fHotspot = overWhite.info.fHotspot != FALSE;
    picture.xHotspot = overWhite.info.xHotspot;
    picture.yHotspot = overWhite.info.yHotspot;
    return picture;
}

void ApplyMatte(IconPicture& picture, uint32_t rgbMatte) {
    for (size_t i = 0; i < picture.argb.size(); ++i) {
        const uint32_t argb = picture.argb[i], a = argb >> 24;
        if (a == 0 || a == 255 || IsInverted(picture, i)) continue;
        const uint32_t r = BlendChannel((argb >> 16) & 0xFF, (rgbMatte >> 16) & 0xFF, a);
        const uint32_t g = BlendChannel((argb >> 8) & 0xFF, (rgbMatte >> 8) & 0xFF, a);
        const uint32_t b = BlendChannel(argb & 0xFF, rgbMatte & 0xFF, a);
        picture.argb[i] = (a << 24) | (r << 16) | (g << 8) | b;
    }
}

void MakeColourInvert(IconPicture& picture, uint32_t rgb) {
    for (size_t i = 0; i < picture.argb.size(); ++i) {
        const uint32_t argb = picture.argb[i];
        if ((argb >> 24) < ALPHA_OPAQUE_FROM || (argb & 0xFFFFFF) != (rgb & 0xFFFFFF)) continue;
        if (picture.inverted.empty()) picture.inverted.assign(picture.argb.size(), 0);
        picture.inverted[i] = 1;
    }
}
