// From pictures to a file: each picture prepared in its depth, then laid out in its family.
#include <new>

#include "iconfile/iconfile.h"
#include "iconwrite/iconwrite_internal.h"

namespace {

// Sides the layouts hold: 16 bits for the mask's double height, in the 1.x headers and in the
// decoder alike.
constexpr int32_t CXY_MAXSIDE = 32767;

// What the decoder's bitmaps of the image take, as it counts them against CB_MAXIMAGEBITMAPS:
// the composed image, the colour bitmap, the mask and, for alpha, a copy of the pels.
uint64_t DecodedBitmapBytes(const PreparedImage& image) {
    const uint64_t cPels = (uint64_t)image.cx * (uint64_t)image.cy;
    uint64_t cb = 4 * cPels + RowBytes(image.cx, 1) * 2 * (uint64_t)image.cy;
    if (image.cBitCount != 1) cb += 4 * cPels;
    if (image.cBitCount == 32) cb += 4 * cPels;
    return cb;
}

// Each picture prepared in turn. FALSE when one cannot be prepared, the reason in error.
bool PrepareImages(const std::vector<IconPicture>& pictures, const IconWriteOptions& options,
                   std::vector<PreparedImage>& images, std::string& error) {
    for (size_t i = 0; i < pictures.size(); ++i) {
        std::string reason;
        if (!PrepareImage(pictures[i], options, images[i], reason)) {
            error = "image " + std::to_string(i) + ": " + (reason.empty() ? "it cannot be prepared" : reason);
            return false;
        }
    }
    return true;
}

}  // namespace

bool WriteIconFile(const std::vector<IconPicture>& pictures, const IconWriteOptions& options,
                   std::vector<uint8_t>& file, std::string& error) try {
    if (pictures.empty()) {
        error = "there is no image to write";
        return false;
    }
    if (pictures.size() > MAX_IMAGES) {
        error = "there are " + std::to_string(pictures.size()) + " images; a file shows at most " +
                std::to_string(MAX_IMAGES);
        return false;
    }
    for (size_t i = 0; i < pictures.size(); ++i) {
        const IconPicture& picture = pictures[i];
        if (picture.cx <= 0 || picture.cy <= 0 || picture.cx > CXY_MAXSIDE || picture.cy > CXY_MAXSIDE) {
            error = "image " + std::to_string(i) + " is " + std::to_string(picture.cx) + " x " +
                    std::to_string(picture.cy) + " pels; a file holds 1 to " + std::to_string(CXY_MAXSIDE) +
                    " on each side";
            return false;
        }
        const size_t cPels = (size_t)picture.cx * (size_t)picture.cy;
        if (picture.argb.size() != cPels || (!picture.inverted.empty() && picture.inverted.size() != cPels)) {
            error = "image " + std::to_string(i) + " lacks pels";
            return false;
        }
    }
    std::vector<PreparedImage> images(pictures.size());
    if (!PrepareImages(pictures, options, images, error)) return false;
    uint64_t cbDecoded = 0;
    for (const PreparedImage& image : images) cbDecoded += DecodedBitmapBytes(image);
    if (cbDecoded > CB_MAXIMAGEBITMAPS) {
        error = "the images together are larger than a file can show";
        return false;
    }
    if (options.layout == IconLayout::Windows)
        WriteWindowsFile(images, options, file);
    else
        WriteOS2File(images, options, file);
    return true;
} catch (const std::bad_alloc&) {
    error = "there is not enough memory";
    return false;
}
