// Which image of a file stands for it where only one is shown: thumbnails and image libraries.
#include <algorithm>

#include "iconfile/iconfile.h"

namespace {

LONG LongerSide(const DecodedImage& image) { return std::max(image.cx, image.cy); }

size_t CountOpaqueColours(const DecodedImage& image) {
    std::vector<uint32_t> colours;
    colours.reserve(image.rgba.size() / 4);
    for (size_t i = 0; i + 4 <= image.rgba.size(); i += 4) {
        const uint8_t* p = &image.rgba[i];
        // Pels with alpha 0 are left out because their colour is never seen; partly transparent
        // ones count.
        if (p[3] != 0) colours.push_back((uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2]);
    }
    std::sort(colours.begin(), colours.end());
    return (size_t)(std::unique(colours.begin(), colours.end()) - colours.begin());
}

}  // namespace

// The first pass settles the side, the second picks among the images that have it. Gives -1 for an
// empty list.
LONG ChooseThumbnailImage(const std::vector<DecodedImage>& images, LONG lSize) {
    if (images.empty()) return -1;
    LONG lChosenSide = 0;
    bool fAtLeast = false;
    for (const DecodedImage& image : images) {
        const LONG lSide = LongerSide(image);
        // The smallest side of at least lSize wins, or failing that the largest: of 16, 32, 48 and
        // 64, a size of 40 gives 48 and 100 gives 64.
        if (lSide >= lSize && (!fAtLeast || lSide < lChosenSide)) {
            lChosenSide = lSide;
            fAtLeast = true;
        } else if (!fAtLeast && lSide > lChosenSide) {
            lChosenSide = lSide;
        }
    }
    LONG iChosen = -1;
    size_t cChosenColours = 0;
    for (size_t i = 0; i < images.size(); ++i) {
        if (LongerSide(images[i]) != lChosenSide) continue;
        if (iChosen < 0) {
            iChosen = static_cast<LONG>(i);
            continue;
        }
        const DecodedImage& chosen = images[static_cast<size_t>(iChosen)];
        if (images[i].fColor != chosen.fColor || images[i].info.cBitCount != chosen.info.cBitCount) {
            // Colour beats monochrome, and the bit count decides only between images alike in
            // that. The count of colours belongs to the former choice, so it is cleared.
            if (images[i].fColor != chosen.fColor ? images[i].fColor
                                                  : images[i].info.cBitCount > chosen.info.cBitCount) {
                iChosen = static_cast<LONG>(i);
                cChosenColours = 0;
            }
            continue;
        }
        // Counting sorts every pel, so it waits until two images tie on all else.
        if (cChosenColours == 0) cChosenColours = CountOpaqueColours(chosen);
        const size_t cColours = CountOpaqueColours(images[i]);
        // On equal counts the earlier image stays.
        if (cColours > cChosenColours) {
            iChosen = static_cast<LONG>(i);
            cChosenColours = cColours;
        }
    }
    return iChosen;
}
