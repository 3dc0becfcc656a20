/*
 * Picks one image out of several decoded ones and shrinks it by area averaging. The choice takes
 * two passes: the first settles which longer side to use, the second ranks the images of that side
 * by depth and colour count. Scaling precomputes weights for each axis, then applies them in two
 * passes through a float buffer. The functions share no state, so the caller has to check the
 * chosen index for -1 before using it to pick the image to scale.
 */
#include "tarvelo-thumbnailer/thumbnail.h"

#include <algorithm>
#include <cmath>

namespace {

LONG LongerSide(const DecodedImage& image) { return std::max(image.cx, image.cy); }

// Sorts the colours so that duplicates are adjacent and can be dropped. An empty alpha means that
// every pel counts; otherwise only alpha 0 is left out, so half-transparent pels count too.
size_t CountOpaqueColours(const DecodedImage& image) {
    const std::vector<uint32_t>& pels = ColoursForAlpha(image);
    std::vector<uint32_t> colours;
    colours.reserve(pels.size());
    for (size_t i = 0; i < pels.size(); ++i)
        if (image.alpha.empty() || image.alpha[i] != 0) colours.push_back(pels[i]);
    std::sort(colours.begin(), colours.end());
    return static_cast<size_t>(std::unique(colours.begin(), colours.end()) - colours.begin());
}

// The source pels that one target pel covers, with the share of each in the target pel.
struct Span {
    LONG iFirst = 0;
    std::vector<float> weights;
};

// Weights of a span add up to about 1. For 5 source pels and 2 targets the step is 2.5: target 0
// gets 0.4, 0.4, 0.2 from pel 0 on, target 1 gets 0.2, 0.4, 0.4 from pel 2 on, so pel 2 is shared.
std::vector<Span> Spans(LONG cSource, LONG cTarget) {
    std::vector<Span> spans(static_cast<size_t>(cTarget));
    const double step = static_cast<double>(cSource) / cTarget;
    for (LONG t = 0; t < cTarget; ++t) {
        const double start = t * step;
        const double end = std::min<double>(cSource, (t + 1) * step);
        Span& span = spans[static_cast<size_t>(t)];
        span.iFirst = static_cast<LONG>(start);
        for (LONG s = span.iFirst; s < cSource && s < end; ++s) {
            const double covered = std::min<double>(end, s + 1) - std::max<double>(start, s);
            span.weights.push_back(static_cast<float>(covered / step));
        }
    }
    return spans;
}

// Clamped before narrowing, since 256 would wrap to 0.
uint8_t ToByte(float value) { return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L)); }

}  // namespace

LONG ChooseThumbnailImage(const std::vector<DecodedImage>& images, LONG lSize) {
    if (images.empty()) return -1;
    LONG lChosenSide = 0;
    bool fAtLeast = false;
    for (const DecodedImage& image : images) {
        const LONG lSide = LongerSide(image);
        // Once a side reaches lSize, only a smaller one that still does can replace it. Sides 16,
        // 32, 48 give 32 for lSize 24, and 48 for lSize 64.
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
            if (images[i].fColor != chosen.fColor ? images[i].fColor
                                                  : images[i].info.cBitCount > chosen.info.cBitCount) {
                iChosen = static_cast<LONG>(i);
                // The count belonged to the previous choice; 0 means not counted yet.
                cChosenColours = 0;
            }
            continue;
        }
        if (cChosenColours == 0) cChosenColours = CountOpaqueColours(chosen);
        const size_t cColours = CountOpaqueColours(images[i]);
        // Strictly greater, so the earlier image wins a tie.
        if (cColours > cChosenColours) {
            iChosen = static_cast<LONG>(i);
            cChosenColours = cColours;
        }
    }
    return iChosen;
}

DecodedImage ScaleImageToFit(const DecodedImage& image, LONG lSize) {
    const LONG lSide = LongerSide(image);
    if (lSide <= lSize || lSize <= 0) return image;
    const double scale = static_cast<double>(lSize) / lSide;
    DecodedImage scaled;
    // A 256 by 1 image scaled to 16 would otherwise round to a height of 0.
    scaled.cx = std::max(1L, std::lround(image.cx * scale));
    scaled.cy = std::max(1L, std::lround(image.cy * scale));
    scaled.fColor = image.fColor;
    const std::vector<Span> columns = Spans(image.cx, scaled.cx);
    const std::vector<Span> rows = Spans(image.cy, scaled.cy);

    // Colours are weighted by their alpha, so that transparent pels lend no colour to their
    // neighbours; across the rows first, then down the columns.
    const size_t cxSource = static_cast<size_t>(image.cx);
    const size_t cxTarget = static_cast<size_t>(scaled.cx);
    const std::vector<uint32_t>& pels = ColoursForAlpha(image);
    // One row per source row, one column per target column, starting at zero because the loop adds
    // to it.
    std::vector<float> across(static_cast<size_t>(image.cy) * cxTarget * 4);
    for (size_t y = 0; y < static_cast<size_t>(image.cy); ++y) {
        for (size_t x = 0; x < cxTarget; ++x) {
            float* sum = &across[(y * cxTarget + x) * 4];
            const Span& span = columns[x];
            for (size_t k = 0; k < span.weights.size(); ++k) {
                const size_t i = y * cxSource + static_cast<size_t>(span.iFirst) + k;
                const uint32_t pel = pels[i];
                const float a = (image.alpha.empty() ? 255.0f : image.alpha[i]) * span.weights[k];
                sum[0] += static_cast<float>((pel >> 16) & 0xFF) * a;
                sum[1] += static_cast<float>((pel >> 8) & 0xFF) * a;
                sum[2] += static_cast<float>(pel & 0xFF) * a;
                sum[3] += a;
            }
        }
    }
    scaled.pels.resize(cxTarget * static_cast<size_t>(scaled.cy));
    // Filled even when the source has no alpha, which then counts as 255.
    scaled.alpha.resize(scaled.pels.size());
    for (size_t y = 0; y < static_cast<size_t>(scaled.cy); ++y) {
        const Span& span = rows[y];
        for (size_t x = 0; x < cxTarget; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (size_t k = 0; k < span.weights.size(); ++k) {
                const float* row = &across[((static_cast<size_t>(span.iFirst) + k) * cxTarget + x) * 4];
                for (int c = 0; c < 4; ++c) sum[c] += row[c] * span.weights[k];
            }
            const size_t i = y * cxTarget + x;
            scaled.alpha[i] = ToByte(sum[3]);
            // Dividing by the summed alpha undoes the weighting: 200 at alpha 255 averaged equally
            // with a transparent pel gives 25500 / 127.5 = 200, at alpha 128. Where the sum is 0
            // the pel keeps the 0 from resize, avoiding a division by zero.
            if (sum[3] > 0)
                scaled.pels[i] = (static_cast<uint32_t>(ToByte(sum[0] / sum[3])) << 16) |
                                 (static_cast<uint32_t>(ToByte(sum[1] / sum[3])) << 8) | ToByte(sum[2] / sum[3]);
        }
    }
    return scaled;
}
