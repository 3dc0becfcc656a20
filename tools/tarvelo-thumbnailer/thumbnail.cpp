/*
 * Shrinks an RGBA image by area averaging in two passes, one per axis. Each axis first gets a
 * table that lists, for every target pel, the source pels under it and their weights. The first
 * pass uses the column table to fill a float buffer with alpha-weighted sums, and the second
 * combines those rows through the row table, divides the alpha back out and rounds to bytes.
 */
#include "tarvelo-thumbnailer/thumbnail.h"

#include <algorithm>
#include <cmath>

namespace {

LONG LongerSide(const DecodedImage& image) { return std::max(image.cx, image.cy); }

// The source pels that one target pel covers, with the share of each in the target pel.
struct Span {
    LONG iFirst = 0;
    std::vector<float> weights;
};

// With cSource 5 and cTarget 2 the step is 2.5: the first span starts at 0 with weights 0.4, 0.4,
// 0.2, the second at 2 with 0.2, 0.4, 0.4. Pel 2 is shared, and each span's weights add up to
// about 1. cTarget must be above 0.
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

uint8_t ToByte(float value) { return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L)); }

}  // namespace

DecodedImage ScaleImageToFit(const DecodedImage& image, LONG lSize) {
    const LONG lSide = LongerSide(image);
    if (lSide <= lSize || lSize <= 0) return image;
    const double scale = static_cast<double>(lSize) / lSide;
    DecodedImage scaled;
    // A 256 by 1 image brought to 64 would round to a height of 0; the floor of 1 keeps a row to
    // draw.
    scaled.cx = std::max(1L, std::lround(image.cx * scale));
    scaled.cy = std::max(1L, std::lround(image.cy * scale));
    scaled.fColor = image.fColor;
    const std::vector<Span> columns = Spans(image.cx, scaled.cx);
    const std::vector<Span> rows = Spans(image.cy, scaled.cy);

    // Colours are weighted by their alpha, so that transparent pels lend no colour to their
    // neighbours; across the rows first, then down the columns.
    const size_t cxSource = static_cast<size_t>(image.cx);
    const size_t cxTarget = static_cast<size_t>(scaled.cx);
    // Starts at zero because the loops add into it. It has the target's width but still the
    // source's height.
    std::vector<float> across(static_cast<size_t>(image.cy) * cxTarget * 4);
    for (size_t y = 0; y < static_cast<size_t>(image.cy); ++y) {
        for (size_t x = 0; x < cxTarget; ++x) {
            float* sum = &across[(y * cxTarget + x) * 4];
            const Span& span = columns[x];
            for (size_t k = 0; k < span.weights.size(); ++k) {
                const uint8_t* pel = &image.rgba[4 * (y * cxSource + static_cast<size_t>(span.iFirst) + k)];
                const float a = pel[3] * span.weights[k];
                for (int c = 0; c < 3; ++c) sum[c] += static_cast<float>(pel[c]) * a;
                sum[3] += a;
            }
        }
    }
    scaled.rgba.resize(cxTarget * static_cast<size_t>(scaled.cy) * 4);
    for (size_t y = 0; y < static_cast<size_t>(scaled.cy); ++y) {
        const Span& span = rows[y];
        for (size_t x = 0; x < cxTarget; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (size_t k = 0; k < span.weights.size(); ++k) {
                const float* row = &across[((static_cast<size_t>(span.iFirst) + k) * cxTarget + x) * 4];
                for (int c = 0; c < 4; ++c) sum[c] += row[c] * span.weights[k];
            }
            uint8_t* pel = &scaled.rgba[4 * (y * cxTarget + x)];
            pel[3] = ToByte(sum[3]);
            // Half opaque 255 and half transparent gives alpha 127.5, stored as 128, while the
            // colour stays 255. With no alpha the division is skipped and the colour stays 0 from
            // resize.
            if (sum[3] > 0)
                for (int c = 0; c < 3; ++c) pel[c] = ToByte(sum[c] / sum[3]);
        }
    }
    return scaled;
}
