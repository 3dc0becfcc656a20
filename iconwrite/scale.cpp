// Scaling by area averaging over premultiplied alpha. A source of W pels scaled to w is taken as
// W x (w / g) small units and each target pel as W / g of them (g their greatest common divisor),
// so that every source pel's share of a target pel is a whole number of units and the sums are
// exact: whole-ratio reductions are plain box means, the others weigh the pels at the edges by
// what they cover.
#include <algorithm>
#include <numeric>

#include "iconwrite/iconwrite_internal.h"

namespace {

// The channels averaged: premultiplied red, green, blue, alpha, and the share that inverts.
constexpr int CCHANNELS = 5;

// The 8-bit premultiplied channel, rounded, as image libraries store premultiplied pels.
uint32_t Premultiply(uint32_t c, uint32_t a) {
    const uint32_t t = c * a + 128;
    return ((t >> 8) + t) >> 8;
}

struct Tap {
    int32_t iSource;
    uint32_t weight;  // units of the source pel inside the target pel
};

// The source pels each of the cTarget pels of a line covers and their weights, which add up to
// cUnits: target j's are taps[first[j]] to taps[first[j + 1] - 1].
struct LineTaps {
    std::vector<Tap> taps;
    std::vector<size_t> first;
    uint32_t cUnits;

    LineTaps(int32_t cSource, int32_t cTarget) {
        const uint32_t g = (uint32_t)std::gcd(cSource, cTarget);
        const uint64_t cUnitsPerTarget = (uint64_t)cSource / g, cUnitsPerSource = (uint64_t)cTarget / g;
        cUnits = (uint32_t)cUnitsPerTarget;
        for (int32_t j = 0; j < cTarget; ++j) {
            first.push_back(taps.size());
            const uint64_t uStart = (uint64_t)j * cUnitsPerTarget, uEnd = uStart + cUnitsPerTarget;
            for (uint64_t i = uStart / cUnitsPerSource; i * cUnitsPerSource < uEnd; ++i) {
                const uint64_t uFrom = std::max(uStart, i * cUnitsPerSource);
                const uint64_t uTo = std::min(uEnd, (i + 1) * cUnitsPerSource);
                taps.push_back({(int32_t)i, (uint32_t)(uTo - uFrom)});
            }
        }
        first.push_back(taps.size());
    }
};

// Row y of the picture as premultiplied channels, CCHANNELS per pel; an inverting pel adds only
// to the share that inverts.
void PremultiplyRow(const IconPicture& picture, int32_t y, uint32_t* pRow) {
    for (int32_t x = 0; x < picture.cx; ++x) {
        const size_t i = (size_t)y * (size_t)picture.cx + (size_t)x;
        uint32_t* p = pRow + (size_t)x * CCHANNELS;
        const bool fInverts = !picture.inverted.empty() && picture.inverted[i];
        const uint32_t argb = fInverts ? 0 : picture.argb[i], a = argb >> 24;
        p[0] = Premultiply((argb >> 16) & 0xFF, a);
        p[1] = Premultiply((argb >> 8) & 0xFF, a);
        p[2] = Premultiply(argb & 0xFF, a);
        p[3] = a;
        p[4] = fInverts ? 1 : 0;
    }
}

}  // namespace

IconPicture ScalePicture(const IconPicture& picture, int32_t cx, int32_t cy) {
    const LineTaps tapsX(picture.cx, cx), tapsY(picture.cy, cy);
    IconPicture scaled;
    scaled.cx = cx;
    scaled.cy = cy;
    scaled.argb.resize((size_t)cx * (size_t)cy);
    if (!picture.inverted.empty()) scaled.inverted.resize(scaled.argb.size());
    const uint64_t cArea = (uint64_t)tapsX.cUnits * tapsY.cUnits;
    // Each target row adds up the source rows it covers, each reduced across once: a row on the
    // edge between two target rows is kept for the second. A row reduced across holds at most
    // 255 x the units of a target pel, which fits 32 bits.
    std::vector<uint32_t> row((size_t)picture.cx * CCHANNELS);
    std::vector<uint32_t> across((size_t)cx * CCHANNELS);
    std::vector<uint64_t> sums((size_t)cx * CCHANNELS);
    int32_t iAcross = -1;  // the source row in across
    for (int32_t y = 0; y < cy; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        for (size_t t = tapsY.first[(size_t)y]; t < tapsY.first[(size_t)y + 1]; ++t) {
            const Tap& tapY = tapsY.taps[t];
            if (tapY.iSource != iAcross) {
                PremultiplyRow(picture, tapY.iSource, row.data());
                for (int32_t j = 0; j < cx; ++j) {
                    uint32_t sum[CCHANNELS] = {};
                    for (size_t u = tapsX.first[(size_t)j]; u < tapsX.first[(size_t)j + 1]; ++u) {
                        const uint32_t* p = &row[(size_t)tapsX.taps[u].iSource * CCHANNELS];
                        for (int k = 0; k < CCHANNELS; ++k) sum[k] += tapsX.taps[u].weight * p[k];
                    }
                    std::copy(sum, sum + CCHANNELS, &across[(size_t)j * CCHANNELS]);
                }
                iAcross = tapY.iSource;
            }
            for (size_t k = 0; k < sums.size(); ++k) sums[k] += (uint64_t)tapY.weight * across[k];
        }
        for (int32_t x = 0; x < cx; ++x) {
            const uint64_t* sum = &sums[(size_t)x * CCHANNELS];
            const size_t i = (size_t)y * (size_t)cx + (size_t)x;
            if (!scaled.inverted.empty() && 2 * sum[4] >= cArea) {
                scaled.inverted[i] = 1;
                continue;
            }
            uint32_t c[4];
            for (int k = 0; k < 4; ++k) c[k] = (uint32_t)((sum[k] + cArea / 2) / cArea);
            const uint32_t a = c[3];
            // Back from premultiplied as image libraries do it, the quotient truncated.
            if (a != 0 && a != 255)
                for (int k = 0; k < 3; ++k) c[k] = std::min(255u, 255 * c[k] / a);
            scaled.argb[i] = (a << 24) | (c[0] << 16) | (c[1] << 8) | c[2];
        }
    }
    scaled.fHotspot = picture.fHotspot;
    scaled.xHotspot = (int32_t)((int64_t)picture.xHotspot * cx / picture.cx);
    scaled.yHotspot = (int32_t)((int64_t)picture.yHotspot * cy / picture.cy);
    return scaled;
}

IconPicture FitPictureToSquare(const IconPicture& picture, int32_t side) {
    if (picture.cx == picture.cy) return ScalePicture(picture, side, side);
    const bool fWide = picture.cx > picture.cy;
    const int64_t cLong = fWide ? picture.cx : picture.cy, cShort = fWide ? picture.cy : picture.cx;
    const int32_t cScaledShort = std::max<int32_t>(1, (int32_t)((cShort * side + cLong / 2) / cLong));
    const IconPicture scaled = ScalePicture(picture, fWide ? side : cScaledShort, fWide ? cScaledShort : side);
    IconPicture square;
    square.cx = square.cy = side;
    square.argb.assign((size_t)side * (size_t)side, 0);
    if (!scaled.inverted.empty()) square.inverted.assign(square.argb.size(), 0);
    const int32_t xOff = (side - scaled.cx) / 2, yOff = (side - scaled.cy) / 2;
    for (int32_t y = 0; y < scaled.cy; ++y) {
        for (int32_t x = 0; x < scaled.cx; ++x) {
            const size_t iFrom = (size_t)y * (size_t)scaled.cx + (size_t)x;
            const size_t iTo = (size_t)(y + yOff) * (size_t)side + (size_t)(x + xOff);
            square.argb[iTo] = scaled.argb[iFrom];
            if (!scaled.inverted.empty()) square.inverted[iTo] = scaled.inverted[iFrom];
        }
    }
    square.fHotspot = scaled.fHotspot;
    square.xHotspot = scaled.xHotspot + xOff;
    square.yHotspot = scaled.yHotspot + yOff;
    return square;
}
