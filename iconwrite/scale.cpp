// Scaling by area averaging over premultiplied alpha. A source of W pels scaled to w is taken as
// W x (w / g) small units and each target pel as W / g of them (g their greatest common divisor),
// so that every source pel's share of a target pel is a whole number of units and the sums are
// exact: whole-ratio reductions are plain box means, the others weigh the pels at the edges by
// what they cover. Every size is made in one pass over the source, each source row premultiplied
// once and added to the target rows it covers in each size.
#include <algorithm>
#include <numeric>

#include "iconwrite/iconwrite_internal.h"

namespace {

// The channels averaged: premultiplied red, green, blue and alpha, then, for a picture with
// inverting pels, the share that inverts.
constexpr size_t CCHANNELS_COLOUR = 4, CCHANNELS_INVERTING = 5;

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
// cUnits: target j's are taps[first[j]] to taps[first[j + 1] - 1], consecutive source pels of
// which all but the first and the last lie wholly inside it, weighing cUnitsPerSource.
struct LineTaps {
    std::vector<Tap> taps;
    std::vector<size_t> first;
    uint32_t cUnits;
    uint32_t cUnitsPerSource;

    LineTaps(int32_t cSource, int32_t cTarget) {
        const uint32_t g = (uint32_t)std::gcd(cSource, cTarget);
        cUnits = (uint32_t)cSource / g;
        cUnitsPerSource = (uint32_t)cTarget / g;
        for (int32_t j = 0; j < cTarget; ++j) {
            first.push_back(taps.size());
            const uint64_t uStart = (uint64_t)j * cUnits, uEnd = uStart + cUnits;
            for (uint64_t i = uStart / cUnitsPerSource; i * cUnitsPerSource < uEnd; ++i) {
                const uint64_t uFrom = std::max(uStart, i * cUnitsPerSource);
                const uint64_t uTo = std::min(uEnd, (i + 1) * cUnitsPerSource);
                taps.push_back({(int32_t)i, (uint32_t)(uTo - uFrom)});
            }
        }
        first.push_back(taps.size());
    }
};

// One target size on its way: its taps across and down, and the sums of its pels so far.
struct Target {
    int32_t cx, cy;
    LineTaps tapsX, tapsY;
    // For each source row, the target rows it falls in and its weight there (tapsY turned round).
    std::vector<Tap> rowsOfSource;
    std::vector<size_t> firstOfSource;
    std::vector<uint32_t> across;  // one source row reduced across
    std::vector<uint64_t> sums;    // every target pel's channels

    Target(const IconPicture& picture, int32_t cxTarget, int32_t cyTarget, size_t cChannels)
        : cx(cxTarget), cy(cyTarget), tapsX(picture.cx, cxTarget), tapsY(picture.cy, cyTarget) {
        std::vector<size_t> cOfSource((size_t)picture.cy + 1, 0);
        for (const Tap& tap : tapsY.taps) ++cOfSource[(size_t)tap.iSource + 1];
        std::partial_sum(cOfSource.begin(), cOfSource.end(), cOfSource.begin());
        firstOfSource = cOfSource;
        rowsOfSource.resize(tapsY.taps.size());
        for (int32_t y = 0; y < cy; ++y)
            for (size_t t = tapsY.first[(size_t)y]; t < tapsY.first[(size_t)y + 1]; ++t)
                rowsOfSource[cOfSource[(size_t)tapsY.taps[t].iSource]++] = {y, tapsY.taps[t].weight};
        across.resize((size_t)cx * cChannels);
        sums.assign((size_t)cx * (size_t)cy * cChannels, 0);
    }
};

// Row y of the picture as premultiplied channels, C per pel; an inverting pel adds only to the
// share that inverts.
template <size_t C>
void PremultiplyRow(const IconPicture& picture, int32_t y, uint32_t* pRow) {
    const size_t iRow = (size_t)y * (size_t)picture.cx;
    for (size_t x = 0; x < (size_t)picture.cx; ++x) {
        uint32_t* p = pRow + x * C;
        const bool fInverts = C == CCHANNELS_INVERTING && picture.inverted[iRow + x];
        const uint32_t argb = fInverts ? 0 : picture.argb[iRow + x], a = argb >> 24;
        const uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
        const bool fOpaque = a == 255;
        p[0] = fOpaque ? r : Premultiply(r, a);
        p[1] = fOpaque ? g : Premultiply(g, a);
        p[2] = fOpaque ? b : Premultiply(b, a);
        p[3] = a;
        if constexpr (C == CCHANNELS_INVERTING) p[4] = fInverts ? 1 : 0;
    }
}

// The premultiplied source row reduced across into target.across, and added, weighed, to the
// target rows it falls in. A row reduced across holds at most 255 x the units of a target pel,
// which fits 32 bits. The source pels wholly inside a target pel are added up first and weighed
// once.
template <size_t C>
void AddRow(const uint32_t* pRow, int32_t ySource, Target& target) {
    const LineTaps& tapsX = target.tapsX;
    for (size_t j = 0; j < (size_t)target.cx; ++j) {
        const Tap& first = tapsX.taps[tapsX.first[j]];
        const Tap& last = tapsX.taps[tapsX.first[j + 1] - 1];
        uint32_t sum[C], inner[C] = {};
        for (size_t k = 0; k < C; ++k) sum[k] = first.weight * pRow[(size_t)first.iSource * C + k];
        if (last.iSource != first.iSource) {
            for (size_t k = 0; k < C; ++k) sum[k] += last.weight * pRow[(size_t)last.iSource * C + k];
            for (const uint32_t* p = pRow + ((size_t)first.iSource + 1) * C; p != pRow + (size_t)last.iSource * C;
                 p += C)
                for (size_t k = 0; k < C; ++k) inner[k] += p[k];
        }
        for (size_t k = 0; k < C; ++k) target.across[j * C + k] = sum[k] + tapsX.cUnitsPerSource * inner[k];
    }
    for (size_t t = target.firstOfSource[(size_t)ySource]; t < target.firstOfSource[(size_t)ySource + 1]; ++t) {
        const Tap& tap = target.rowsOfSource[t];
        uint64_t* sums = &target.sums[(size_t)tap.iSource * (size_t)target.cx * C];
        for (size_t k = 0; k < (size_t)target.cx * C; ++k) sums[k] += (uint64_t)tap.weight * target.across[k];
    }
}

// The target's pels from its sums, as ScalePictures returns them.
template <size_t C>
IconPicture PictureOfSums(const IconPicture& picture, const Target& target) {
    IconPicture scaled;
    scaled.cx = target.cx;
    scaled.cy = target.cy;
    scaled.argb.resize((size_t)target.cx * (size_t)target.cy);
    if (C == CCHANNELS_INVERTING) scaled.inverted.resize(scaled.argb.size());
    const uint64_t cArea = (uint64_t)target.tapsX.cUnits * target.tapsY.cUnits;
    for (size_t i = 0; i < scaled.argb.size(); ++i) {
        const uint64_t* sum = &target.sums[i * C];
        if (C == CCHANNELS_INVERTING && 2 * sum[C - 1] >= cArea) {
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
    scaled.fHotspot = picture.fHotspot;
    scaled.xHotspot = (int32_t)((int64_t)picture.xHotspot * target.cx / picture.cx);
    scaled.yHotspot = (int32_t)((int64_t)picture.yHotspot * target.cy / picture.cy);
    return scaled;
}

template <size_t C>
std::vector<IconPicture> ScaleAll(const IconPicture& picture, const std::vector<PictureSize>& sizes) {
    std::vector<Target> targets;
    targets.reserve(sizes.size());
    for (const PictureSize& size : sizes) targets.emplace_back(picture, size.cx, size.cy, C);
    std::vector<uint32_t> row((size_t)picture.cx * C);
    for (int32_t y = 0; y < picture.cy; ++y) {
        PremultiplyRow<C>(picture, y, row.data());
        for (Target& target : targets) AddRow<C>(row.data(), y, target);
    }
    std::vector<IconPicture> scaled;
    scaled.reserve(targets.size());
    for (const Target& target : targets) scaled.push_back(PictureOfSums<C>(picture, target));
    return scaled;
}

}  // namespace

std::vector<IconPicture> ScalePictures(const IconPicture& picture, const std::vector<PictureSize>& sizes) {
    return picture.inverted.empty() ? ScaleAll<CCHANNELS_COLOUR>(picture, sizes)
                                    : ScaleAll<CCHANNELS_INVERTING>(picture, sizes);
}

std::vector<IconPicture> FitPictureToSquares(const IconPicture& picture, const std::vector<int32_t>& sides) {
    const bool fWide = picture.cx > picture.cy;
    const int64_t cLong = fWide ? picture.cx : picture.cy, cShort = fWide ? picture.cy : picture.cx;
    std::vector<PictureSize> sizes;
    for (int32_t side : sides) {
        const int32_t cScaledShort = std::max<int32_t>(1, (int32_t)((cShort * side + cLong / 2) / cLong));
        sizes.push_back(fWide ? PictureSize{side, cScaledShort} : PictureSize{cScaledShort, side});
    }
    std::vector<IconPicture> squares = ScalePictures(picture, sizes);
    for (size_t n = 0; n < sides.size(); ++n) {
        const int32_t side = sides[n];
        const IconPicture& scaled = squares[n];
        if (scaled.cx == side && scaled.cy == side) continue;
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
        squares[n] = std::move(square);
    }
    return squares;
}
