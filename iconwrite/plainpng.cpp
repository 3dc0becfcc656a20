// The plain PNG read without libpng: 8 bits per channel, truecolour with or without alpha, not
// interlaced, and no chunk that changes its colours, which is what drawing programs write for
// icons. Its image data is inflated whole by libdeflate and unfiltered here, in half the time
// libpng takes row by row. Whatever else a file holds, or any fault in it, is left to libpng.
#include <libdeflate.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstdlib>
#include <cstring>
#include <memory>

#include "iconwrite/iconwrite_internal.h"

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr uint32_t CB_MAXCHUNK = 0x7FFFFFFF;  // a chunk's length, as the format bounds it

uint32_t Be32(const uint8_t* p) { return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3]; }

// Chunks that say nothing of the pels as libpng gives them: sizes, text, time, and sRGB, which is
// what libpng takes the pels to be anyway.
bool IsHarmless(const uint8_t* type) {
    for (const char* harmless : {"pHYs", "tEXt", "zTXt", "iTXt", "tIME", "sRGB"})
        if (std::memcmp(type, harmless, 4) == 0) return true;
    return false;
}

// The Paeth filter undone across a row. Each pel needs the one before it done, so the work goes
// a pel at a time, its channels side by side in 16-bit lanes where the processor has them.
template <size_t CB_PEL>
void UnfilterPaeth(uint8_t* row, const uint8_t* prior, size_t cbRow) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128(), low = _mm_set1_epi16(0xFF);
    // Four bytes at a time, whatever the pel's size: the rows end in a spare byte for the last.
    auto load = [&](const uint8_t* p) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return _mm_unpacklo_epi8(_mm_cvtsi32_si128((int)v), zero);
    };
    auto abs16 = [&](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(zero, v)); };
    auto select = [](__m128i mask, __m128i yes, __m128i no) {
        return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
    };
    __m128i a = zero, c = zero;
    for (size_t i = 0; i < cbRow; i += CB_PEL) {
        const __m128i b = load(prior + i);
        // p = a + b - c: its distances from a, b and c are |b - c|, |a - c| and |a + b - 2c|.
        const __m128i dA = _mm_sub_epi16(b, c), dB = _mm_sub_epi16(a, c);
        const __m128i pa = abs16(dA), pb = abs16(dB), pc = abs16(_mm_add_epi16(dA, dB));
        const __m128i smallest = _mm_min_epi16(_mm_min_epi16(pa, pb), pc);
        const __m128i predictor = select(_mm_cmpeq_epi16(pa, smallest), a, select(_mm_cmpeq_epi16(pb, smallest), b, c));
        const __m128i x = _mm_and_si128(_mm_add_epi16(load(row + i), predictor), low);
        const uint32_t v = (uint32_t)_mm_cvtsi128_si32(_mm_packus_epi16(x, zero));
        std::memcpy(row + i, &v, CB_PEL);
        a = x;
        c = b;
    }
#else
    auto paeth = [](int a, int b, int c) {
        const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
        return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
    };
    for (size_t i = 0; i < CB_PEL; ++i) row[i] = (uint8_t)(row[i] + prior[i]);
    for (size_t i = CB_PEL; i < cbRow; ++i)
        row[i] = (uint8_t)(row[i] + paeth(row[i - CB_PEL], prior[i], prior[i - CB_PEL]));
#endif
}

// Undoes the filter of each row, in place; rows holds cy rows of a filter byte and cbRow bytes.
// FALSE for a filter the format does not have.
template <size_t CB_PEL>
bool Unfilter(uint8_t* rows, size_t cbRow, int32_t cy) {
    const std::vector<uint8_t> zeros(cbRow + 1, 0);  // with the spare byte
    const uint8_t* prior = zeros.data();
    for (int32_t y = 0; y < cy; ++y) {
        uint8_t* row = rows + (size_t)y * (cbRow + 1) + 1;
        switch (row[-1]) {
            case 0: break;
            case 1:
                for (size_t i = CB_PEL; i < cbRow; ++i) row[i] = (uint8_t)(row[i] + row[i - CB_PEL]);
                break;
            case 2:
                for (size_t i = 0; i < cbRow; ++i) row[i] = (uint8_t)(row[i] + prior[i]);
                break;
            case 3:
                for (size_t i = 0; i < CB_PEL; ++i) row[i] = (uint8_t)(row[i] + (prior[i] >> 1));
                for (size_t i = CB_PEL; i < cbRow; ++i)
                    row[i] = (uint8_t)(row[i] + ((row[i - CB_PEL] + prior[i]) >> 1));
                break;
            case 4: UnfilterPaeth<CB_PEL>(row, prior, cbRow); break;
            default: return false;
        }
        prior = row;
    }
    return true;
}

template <size_t CB_PEL>
void StorePels(const uint8_t* rows, size_t cbRow, IconPicture& picture) {
    for (int32_t y = 0; y < picture.cy; ++y) {
        const uint8_t* p = rows + (size_t)y * (cbRow + 1) + 1;
        uint32_t* argb = &picture.argb[(size_t)y * (size_t)picture.cx];
        for (int32_t x = 0; x < picture.cx; ++x, p += CB_PEL)
            argb[x] =
                (CB_PEL == 4 ? (uint32_t)p[3] << 24 : 0xFF000000u) | (uint32_t)p[0] << 16 | (uint32_t)p[1] << 8 | p[2];
    }
}

struct DecompressorDeleter {
    void operator()(libdeflate_decompressor* p) const { libdeflate_free_decompressor(p); }
};

}  // namespace

bool ReadPlainPng(const uint8_t* pb, size_t cb, IconPicture& picture) {
    if (cb < 8 + 25 || std::memcmp(pb, kSignature, 8) != 0) return false;
    // IHDR first, then any harmless chunks, the image data in chunks that follow one another, and
    // IEND; every chunk whole and its CRC right.
    const uint8_t* pIhdr = nullptr;
    std::vector<const uint8_t*> idats;
    std::vector<uint32_t> cbIdats;
    size_t cbData = 0;
    bool fEnd = false;
    for (size_t off = 8; !fEnd;) {
        if (cb - off < 12) return false;
        const uint32_t cbChunk = Be32(pb + off);
        if (cbChunk > CB_MAXCHUNK || cbChunk > cb - off - 12) return false;
        const uint8_t* type = pb + off + 4;
        const uint8_t* data = type + 4;
        if (libdeflate_crc32(0, type, (size_t)cbChunk + 4) != Be32(data + cbChunk)) return false;
        off += (size_t)cbChunk + 12;
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (pIhdr || cbChunk != 13) return false;
            pIhdr = data;
        } else if (!pIhdr) {
            return false;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            if (!idats.empty() && idats.back() + cbIdats.back() + 12 != data) return false;
            idats.push_back(data);
            cbIdats.push_back(cbChunk);
            cbData += cbChunk;
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            fEnd = cbChunk == 0;
            if (!fEnd) return false;
        } else if (!IsHarmless(type)) {
            return false;
        }
    }
    if (idats.empty()) return false;
    const uint32_t cx = Be32(pIhdr), cy = Be32(pIhdr + 4);
    const uint8_t bitDepth = pIhdr[8], colourType = pIhdr[9];
    if (cx == 0 || cy == 0 || cx > CXY_MAXPICTURE || cy > CXY_MAXPICTURE || bitDepth != 8 ||
        (colourType != 2 && colourType != 6) || pIhdr[10] != 0 || pIhdr[11] != 0 || pIhdr[12] != 0)
        return false;

    // The image data in one piece: as it lies when it is one chunk, else gathered.
    std::vector<uint8_t> gathered;
    const uint8_t* pData = idats[0];
    if (idats.size() > 1) {
        gathered.reserve(cbData);
        for (size_t i = 0; i < idats.size(); ++i) gathered.insert(gathered.end(), idats[i], idats[i] + cbIdats[i]);
        pData = gathered.data();
    }
    const size_t cbPel = colourType == 6 ? 4 : 3;
    const size_t cbRow = (size_t)cx * cbPel;
    // The rows, each after its filter byte, and a spare byte that unfiltering may read.
    const size_t cbRows = (cbRow + 1) * cy;
    std::vector<uint8_t> rows(cbRows + 1);
    std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> decompressor(libdeflate_alloc_decompressor());
    size_t cbIn = 0, cbOut = 0;
    if (!decompressor ||
        libdeflate_zlib_decompress_ex(decompressor.get(), pData, cbData, rows.data(), cbRows, &cbIn, &cbOut) !=
            LIBDEFLATE_SUCCESS ||
        cbIn != cbData || cbOut != cbRows)
        return false;
    if (!(cbPel == 4 ? Unfilter<4>(rows.data(), cbRow, (int32_t)cy) : Unfilter<3>(rows.data(), cbRow, (int32_t)cy)))
        return false;
    picture = IconPicture();
    picture.cx = (int32_t)cx;
    picture.cy = (int32_t)cy;
    picture.argb.resize((size_t)cx * cy);
    if (cbPel == 4)
        StorePels<4>(rows.data(), cbRow, picture);
    else
        StorePels<3>(rows.data(), cbRow, picture);
    return true;
}
