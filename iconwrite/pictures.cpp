// Pictures to write, from PNG files and from the decoder's images, and what the options change
// in them before they are written.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>

#include "iconwrite/iconwrite_internal.h"

namespace {

// The weighted mean of c and m, rounded to nearest by adding 127 before dividing by 255: c = 200
// over m = 100 at a = 128 gives (25600 + 12700 + 127) / 255 = 150. With all three at most 255 the
// result is too.
uint32_t BlendChannel(uint32_t c, uint32_t m, uint32_t a) { return (c * a + m * (255 - a) + 127) / 255; }

// An empty vector means that no pel inverts, so emptiness is tested before indexing.
bool IsInverted(const IconPicture& picture, size_t i) { return !picture.inverted.empty() && picture.inverted[i]; }

// A PNG file that the plain reader leaves goes through the decoder's PNG reader, whose pels come
// bottom row first as B, G, R, A bytes.
bool ReadPngPicture(const uint8_t* pb, size_t cb, IconPicture& picture, std::string& error) {
    // On FALSE the picture is still untouched, so the slower path below starts from the same
    // state.
    if (ReadPlainPng(pb, cb, picture)) return true;
    // A file past 4 GiB is read as far as that: its chunks past it read as missing.
    const ULONG cbPng = (ULONG)std::min<size_t>(cb, UINT32_MAX);
    PNGHEADER hdr;
    if (!ReadPngHeader(pb, cbPng, &hdr) || hdr.cx == 0 || hdr.cy == 0 || PngBitsPerPel(hdr) == 0) {
        error = "is not a PNG that can be read: its header is missing or invalid";
        return false;
    }
    // Both sides are bounded before the pels are allocated, so a header alone cannot ask for an
    // unbounded buffer.
    if (hdr.cx > CXY_MAXPICTURE || hdr.cy > CXY_MAXPICTURE) {
        error = "is larger than " + std::to_string(CXY_MAXPICTURE) + " x " + std::to_string(CXY_MAXPICTURE) + " pels";
        return false;
    }
    picture = IconPicture();
    picture.cx = (int32_t)hdr.cx;
    picture.cy = (int32_t)hdr.cy;
    picture.argb.resize((size_t)hdr.cx * hdr.cy);
    if (!DecodePngImage(pb, cbPng, hdr.cx, hdr.cy, (PBYTE)picture.argb.data())) {
        error = "is a damaged PNG: its data cannot be decoded";
        return false;
    }
    const auto itBegin = picture.argb.begin();
    // Rows are swapped in pairs up to the middle: of 5 rows, 0 goes with 4 and 1 with 3, while row
    // 2 stays where it is.
    for (size_t y = 0; y < hdr.cy / 2; ++y) {
        const auto itRow = itBegin + (ptrdiff_t)(y * hdr.cx);
        std::swap_ranges(itRow, itRow + hdr.cx, itBegin + (ptrdiff_t)((hdr.cy - 1 - y) * hdr.cx));
    }
    // B, G, R, A bytes are 0xAARRGGBB in a little-endian word.
    if constexpr (std::endian::native == std::endian::big)
        for (uint32_t& argb : picture.argb) argb = __builtin_bswap32(argb);
    return true;
}

}  // namespace

bool ReadPictures(const uint8_t* pb, size_t cb, bool fIconFile, std::vector<IconPicture>& pictures,
                  std::string& error) {
    // A PNG is recognised by its content, whatever fIconFile says, and returns before the icon
    // file size limit is applied.
    if (IsPngData(pb, (ULONG)std::min<size_t>(cb, 8))) {
        pictures.assign(1, IconPicture());
        if (ReadPngPicture(pb, cb, pictures[0], error)) return true;
        pictures.clear();
        return false;
    }
    if (cb > CB_MAXICONFILE) {
        error = DescribeIconStatus(ICON_TOOLARGE);
        return false;
    }
    // Each image is composed over two backdrops, because a single composition cannot tell a white
    // pel from a transparent one over white. PictureOfImage compares the two results.
    static const BACKDROP white = {0xFFFFFF, 0xFFFFFF, 0}, black = {0x000000, 0x000000, 0};
    DecodedFile overWhite, overBlack;
    DecodeIconImages(pb, (ULONG)cb, fIconFile, white, overWhite);
    if (overWhite.status != ICON_OK) {
        error = DescribeIconStatus(overWhite.status);
        return false;
    }
    DecodeIconImages(pb, (ULONG)cb, fIconFile, black, overBlack);
    pictures.clear();
    // Where white stands in for both, the two compositions agree at every pel, so the whole image
    // comes out opaque.
    for (size_t i = 0; i < overWhite.images.size(); ++i) {
        // An image that cannot be composed over black again is taken over white alone.
        const bool fBoth = i < overBlack.images.size() && overBlack.images[i].cx == overWhite.images[i].cx &&
                           overBlack.images[i].cy == overWhite.images[i].cy;
        pictures.push_back(PictureOfImage(overWhite.images[i], fBoth ? overBlack.images[i] : overWhite.images[i]));
    }
    return true;
}

// Classifies each pel by its two compositions: equal means opaque in that colour; white over white
// and black over black means transparent; the reverse means inverting. Anything else, such as a
// half-transparent red, keeps the colour and alpha of rgba.
IconPicture PictureOfImage(const DecodedImage& overWhite, const DecodedImage& overBlack) {
    IconPicture picture;
    picture.cx = overWhite.cx;
    picture.cy = overWhite.cy;
    picture.argb.resize(overWhite.pels.size());
    // Left empty when nothing inverts; the loop tests for that before it marks a pel.
    if (overWhite.cInverted != 0) picture.inverted.resize(overWhite.pels.size());
    for (LONG y = 0; y < overWhite.cy; ++y) {
        // The composed pels come bottom row first, the picture top row first.
        const size_t iComposed = (size_t)(overWhite.cy - 1 - y) * (size_t)overWhite.cx;
        const size_t iRow = (size_t)y * (size_t)overWhite.cx;
        for (size_t x = 0; x < (size_t)overWhite.cx; ++x) {
            const size_t i = iRow + x;
            // Unlike pels, rgba is indexed top row first, four bytes a pel in the order R, G, B,
            // A.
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

// Mixes the matte into the colour of partly transparent pels but keeps their alpha, so they stay
// partly transparent. A second call would mix the matte in again.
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

// Marks matching pels without changing their argb. The top byte of rgb is ignored, and pels with
// alpha below ALPHA_OPAQUE_FROM never match.
void MakeColourInvert(IconPicture& picture, uint32_t rgb) {
    for (size_t i = 0; i < picture.argb.size(); ++i) {
        const uint32_t argb = picture.argb[i];
        if ((argb >> 24) < ALPHA_OPAQUE_FROM || (argb & 0xFFFFFF) != (rgb & 0xFFFFFF)) continue;
        // Allocated at the first match only: an empty vector lets ScalePictures average four
        // channels instead of five.
        if (picture.inverted.empty()) picture.inverted.assign(picture.argb.size(), 0);
        picture.inverted[i] = 1;
    }
}
