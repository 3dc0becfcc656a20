// The depth and colour table each image is written with, and colour reduction by libimagequant
// where the image holds more colours than the depth does.
#include <libimagequant.h>

#include <algorithm>
#include <memory>

#include "iconwrite/iconwrite_internal.h"

const uint32_t kStandardColours[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0x808080,
                                       0xCCCCCC, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

namespace {

constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;
const std::vector<uint32_t> kBlackWhite = {kBlack, kWhite};

// The colour under a masked pel: black, or white for an inverting pel of a Windows file, which
// draws it as AND 1 over white. OS/2 files OR the colour in and invert by the XOR mask.
uint32_t MaskedColour(const IconWriteOptions& options, PelKind kind) {
    return options.layout == IconLayout::Windows && kind == PelKind::Inverted ? kWhite : kBlack;
}

// The entries a table must hold besides the image's own colours: the colours under masked pels.
struct Reserved {
    bool fBlack = false;
    bool fWhite = false;
};

std::vector<uint32_t> DistinctColours(const std::vector<uint32_t>& rgb, const std::vector<PelKind>& kinds) {
    std::vector<uint32_t> colours;
    colours.reserve(rgb.size());
    for (size_t i = 0; i < rgb.size(); ++i)
        if (kinds[i] == PelKind::Opaque) colours.push_back(rgb[i]);
    std::sort(colours.begin(), colours.end());
    colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
    return colours;
}

bool AllIn(const std::vector<uint32_t>& colours, const uint32_t* table, size_t cTable) {
    return std::all_of(colours.begin(), colours.end(),
                       [&](uint32_t c) { return std::find(table, table + cTable, c) != table + cTable; });
}

size_t IndexOf(const std::vector<uint32_t>& table, uint32_t rgb) {
    return (size_t)(std::find(table.begin(), table.end(), rgb) - table.begin());
}

int ChannelDistance(uint32_t a, uint32_t b) {
    int d = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int c = (int)((a >> shift) & 0xFF) - (int)((b >> shift) & 0xFF);
        d += c * c;
    }
    return d;
}

// The entry of a table nearest to a colour, by squared distance over the three channels. The
// entries are kept sorted by the sum of their channels, which no two colours differ in by more
// than the square root of three times their distance: the search goes out from the colour's sum
// both ways and stops where the sums alone are too far apart to beat the best entry found.
class NearestColours {
public:
    explicit NearestColours(const std::vector<uint32_t>& table) : table_(table) {
        for (size_t i = 0; i < table.size(); ++i) entries_.push_back({Sum(table[i]), table[i], (uint32_t)i});
        std::sort(entries_.begin(), entries_.end(),
                  [](const Entry& a, const Entry& b) { return a.sum != b.sum ? a.sum < b.sum : a.i < b.i; });
    }

    // iGuess, an entry likely to be near (the previous pel's), bounds the search from the start.
    size_t Find(uint32_t rgb, size_t iGuess) const {
        const int sum = Sum(rgb);
        int dBest = ChannelDistance(table_[iGuess], rgb);
        uint32_t iBest = (uint32_t)iGuess;
        auto consider = [&](const Entry& e) {
            const int d = ChannelDistance(e.rgb, rgb);
            if (d < dBest || (d == dBest && e.i < iBest)) {
                dBest = d;
                iBest = e.i;
            }
        };
        const auto iFrom =
            std::lower_bound(entries_.begin(), entries_.end(), sum, [](const Entry& e, int s) { return e.sum < s; });
        for (auto up = iFrom; up != entries_.end() && (up->sum - sum) * (up->sum - sum) <= 3 * dBest; ++up)
            consider(*up);
        for (auto down = iFrom;
             down != entries_.begin() && (sum - (down - 1)->sum) * (sum - (down - 1)->sum) <= 3 * dBest;)
            consider(*--down);
        return iBest;
    }

private:
    static int Sum(uint32_t rgb) { return (int)((rgb >> 16) & 0xFF) + (int)((rgb >> 8) & 0xFF) + (int)(rgb & 0xFF); }

    struct Entry {
        int sum;
        uint32_t rgb;
        uint32_t i;  // its index in the table
    };
    std::vector<uint32_t> table_;
    std::vector<Entry> entries_;
};

// Each opaque pel's index of the entry of table nearest to its colour; masked pels get 0.
void MapToNearest(const std::vector<uint32_t>& rgb, const std::vector<PelKind>& kinds,
                  const std::vector<uint32_t>& table, std::vector<uint8_t>& indexes) {
    const NearestColours nearest(table);
    indexes.assign(rgb.size(), 0);
    uint32_t rgbLast = ~0u;
    uint8_t iLast = 0;
    for (size_t i = 0; i < rgb.size(); ++i) {
        if (kinds[i] != PelKind::Opaque) continue;
        if (rgb[i] != rgbLast) {
            rgbLast = rgb[i];
            iLast = (uint8_t)nearest.Find(rgbLast, iLast);
        }
        indexes[i] = iLast;
    }
}

struct LiqDeleter {
    void operator()(liq_attr* p) const { liq_attr_destroy(p); }
    void operator()(liq_image* p) const { liq_image_destroy(p); }
    void operator()(liq_result* p) const { liq_result_destroy(p); }
};
template <typename T>
using LiqPtr = std::unique_ptr<T, LiqDeleter>;

// The opaque pels of a cx x cy image reduced to at most cMax colours, among them every colour of
// fixed, with error diffusion when fDither: table receives the colours, indexes one per pel.
// Masked pels play no part in the choice and get index 0.
bool Quantise(const std::vector<uint32_t>& rgb, const std::vector<PelKind>& kinds, int32_t cx, int32_t cy, int cMax,
              const std::vector<uint32_t>& fixed, bool fDither, std::vector<uint32_t>& table,
              std::vector<uint8_t>& indexes, std::string& error) {
    const size_t cPels = rgb.size();
    std::vector<liq_color> pels(cPels);
    std::vector<unsigned char> importance(cPels);
    for (size_t i = 0; i < cPels; ++i) {
        const bool fShown = kinds[i] == PelKind::Opaque;
        const uint32_t c = fShown ? rgb[i] : 0;
        pels[i] = liq_color{(unsigned char)(c >> 16), (unsigned char)(c >> 8), (unsigned char)c, 255};
        importance[i] = fShown ? 255 : 0;
    }
    LiqPtr<liq_attr> attr(liq_attr_create());
    // Its fastest setting: on images of an icon's size it costs a fifth of the time of its default
    // and errs by a little more, still well under what other reducers leave.
    if (!attr || liq_set_speed(attr.get(), 10) != LIQ_OK || liq_set_max_colors(attr.get(), cMax) != LIQ_OK) {
        error = "colour reduction cannot be set up";
        return false;
    }
    LiqPtr<liq_image> image(liq_image_create_rgba(attr.get(), pels.data(), cx, cy, 0));
    if (!image || liq_image_set_importance_map(image.get(), importance.data(), cPels, LIQ_COPY_PIXELS) != LIQ_OK) {
        error = "colour reduction cannot take the image";
        return false;
    }
    for (uint32_t c : fixed)
        liq_image_add_fixed_color(image.get(),
                                  liq_color{(unsigned char)(c >> 16), (unsigned char)(c >> 8), (unsigned char)c, 255});
    liq_result* pres = nullptr;
    if (liq_image_quantize(image.get(), attr.get(), &pres) != LIQ_OK) {
        error = "colour reduction failed";
        return false;
    }
    LiqPtr<liq_result> result(pres);
    if (fDither) {
        liq_set_dithering_level(result.get(), 1.0f);
        indexes.resize(cPels);
        if (liq_write_remapped_image(result.get(), image.get(), indexes.data(), cPels) != LIQ_OK) {
            error = "colour reduction failed";
            return false;
        }
    }
    const liq_palette* palette = liq_get_palette(result.get());
    table.clear();
    for (unsigned i = 0; i < palette->count; ++i) {
        const liq_color& e = palette->entries[i];
        table.push_back(((uint32_t)e.r << 16) | ((uint32_t)e.g << 8) | e.b);
    }
    if (table.empty()) {
        error = "colour reduction failed";
        return false;
    }
    // The fixed colours come back as they went in, however the quantiser rounds them.
    for (uint32_t c : fixed) table[NearestColours(table).Find(c, 0)] = c;
    if (fDither) {
        for (size_t i = 0; i < cPels; ++i)
            if (kinds[i] != PelKind::Opaque) indexes[i] = 0;
    } else {
        // Each pel takes the entry nearest to it in the very channels it is shown in, which the
        // quantiser's own mapping, done in a space of its own, does not always find.
        MapToNearest(rgb, kinds, table, indexes);
    }
    return true;
}

// Palette indexes into table for every pel: the opaque pels' own colours (which it holds), or
// with reduction the nearest the quantiser finds, drawn from table alone when fFixedTable. Masked
// pels get black, or white for a Windows inverting pel.
bool IndexPels(const std::vector<uint32_t>& rgb, const IconPicture& picture, const IconWriteOptions& options,
               bool fReduce, bool fFixedTable, PreparedImage& image, std::string& error) {
    const size_t cPels = rgb.size();
    image.values.resize(cPels);
    if (fReduce) {
        // The table holds what the result must keep: all of a fixed table, or the reserved entries.
        const std::vector<uint32_t> fixed = image.table;
        const int cMax = fFixedTable ? (int)fixed.size() : 256;
        std::vector<uint32_t> reduced;
        std::vector<uint8_t> indexes;
        if (!Quantise(rgb, image.kinds, picture.cx, picture.cy, cMax, fixed, options.fDither, reduced, indexes, error))
            return false;
        if (fFixedTable) {
            std::vector<size_t> toTable(reduced.size());
            const NearestColours nearest(image.table);
            for (size_t k = 0; k < reduced.size(); ++k) toTable[k] = nearest.Find(reduced[k], 0);
            for (size_t i = 0; i < cPels; ++i) image.values[i] = (uint32_t)toTable[indexes[i]];
        } else {
            image.table = reduced;
            for (size_t i = 0; i < cPels; ++i) image.values[i] = indexes[i];
        }
    } else {
        // A colour's index is found once for each run of equal pels, which most images are made of;
        // an exact table of 8 bits is sorted.
        const bool fSorted = !fFixedTable;
        uint32_t rgbLast = ~0u, iLast = 0;
        for (size_t i = 0; i < cPels; ++i) {
            if (image.kinds[i] != PelKind::Opaque) continue;
            if (rgb[i] != rgbLast) {
                rgbLast = rgb[i];
                iLast = (uint32_t)(fSorted ? std::lower_bound(image.table.begin(), image.table.end(), rgbLast) -
                                                 image.table.begin()
                                           : IndexOf(image.table, rgbLast));
            }
            image.values[i] = iLast;
        }
    }
    const uint32_t iBlack = (uint32_t)IndexOf(image.table, kBlack);
    const uint32_t iWhite = (uint32_t)IndexOf(image.table, kWhite);
    for (size_t i = 0; i < cPels; ++i)
        if (image.kinds[i] != PelKind::Opaque)
            image.values[i] = MaskedColour(options, image.kinds[i]) == kWhite ? iWhite : iBlack;
    image.table.resize((size_t)1 << image.cBitCount, kBlack);
    return true;
}

}  // namespace

bool PrepareImage(const IconPicture& picture, const IconWriteOptions& options, PreparedImage& image,
                  std::string& error) {
    const size_t cPels = (size_t)picture.cx * (size_t)picture.cy;
    image = PreparedImage();
    image.cx = picture.cx;
    image.cy = picture.cy;
    image.kinds.resize(cPels);
    image.xHotspot = picture.fHotspot ? std::clamp(picture.xHotspot, 0, picture.cx - 1) : picture.cx / 2;
    image.yHotspot = picture.fHotspot ? std::clamp(picture.yHotspot, 0, picture.cy - 1) : picture.cy / 2;
    std::vector<uint32_t> rgb(cPels);
    Reserved reserved;
    for (size_t i = 0; i < cPels; ++i) {
        const uint32_t argb = picture.argb[i];
        PelKind kind = (argb >> 24) < ALPHA_OPAQUE_FROM ? PelKind::Transparent : PelKind::Opaque;
        if (!picture.inverted.empty() && picture.inverted[i]) kind = PelKind::Inverted;
        image.kinds[i] = kind;
        rgb[i] = argb & 0xFFFFFF;
        if (kind == PelKind::Opaque) continue;
        (MaskedColour(options, kind) == kWhite ? reserved.fWhite : reserved.fBlack) = true;
    }

    // Alpha cannot say that a pel inverts: such an image keeps its masks.
    if (options.layout == IconLayout::Windows && options.fAlpha && !reserved.fWhite) {
        image.cBitCount = 32;
        image.values = picture.argb;
        return true;
    }
    if (options.cColours == 24) {
        image.cBitCount = 24;
        image.values.resize(cPels);
        for (size_t i = 0; i < cPels; ++i)
            image.values[i] = image.kinds[i] == PelKind::Opaque ? rgb[i] : MaskedColour(options, image.kinds[i]);
        return true;
    }

    const std::vector<uint32_t> colours = DistinctColours(rgb, image.kinds);
    const bool fBlackWhite = AllIn(colours, kBlackWhite.data(), kBlackWhite.size());
    const bool fStandard = AllIn(colours, kStandardColours, 16);
    std::vector<uint32_t> exact = colours;
    for (uint32_t c : {reserved.fBlack ? kBlack : ~0u, reserved.fWhite ? kWhite : ~0u})
        if (c != ~0u && !std::binary_search(colours.begin(), colours.end(), c)) exact.push_back(c);
    std::sort(exact.begin(), exact.end());
    int cColours = options.cColours;
    if (cColours == 0) cColours = fBlackWhite ? 2 : fStandard ? 16 : 256;
    switch (cColours) {
        case 2:
            image.cBitCount = 1;
            image.table = kBlackWhite;
            return IndexPels(rgb, picture, options, !fBlackWhite, true, image, error);
        case 16:
            image.cBitCount = 4;
            image.table.assign(kStandardColours, kStandardColours + 16);
            return IndexPels(rgb, picture, options, !fStandard, true, image, error);
        default: {
            image.cBitCount = 8;
            const bool fReduce = exact.size() > 256;
            if (fReduce) {
                image.table.clear();
                if (reserved.fBlack) image.table.push_back(kBlack);
                if (reserved.fWhite) image.table.push_back(kWhite);
            } else {
                image.table = exact;
            }
            return IndexPels(rgb, picture, options, fReduce, false, image, error);
        }
    }
}
