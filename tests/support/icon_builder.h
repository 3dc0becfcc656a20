// A small builder of icon and pointer files for tests, the fuzzer's seed corpus and benchmarks:
// Windows 3.x icon and cursor files (bitmap and PNG entries) and OS/2 1.x and 2.x single images
// and bitmap arrays, laid out byte by byte.
#ifndef TARVELO_TESTS_SUPPORT_ICON_BUILDER_H
#define TARVELO_TESTS_SUPPORT_ICON_BUILDER_H

#include <png.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "pmbitmap.h"

namespace fixture {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void Put32(Bytes& b, uint32_t v) {
    Put16(b, v);
    Put16(b, v >> 16);
}
inline void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }
inline void Zeros(Bytes& b, size_t n) { b.insert(b.end(), n, 0); }
inline uint32_t Get16(const uint8_t* p) { return p[0] | (p[1] << 8); }
inline uint32_t Get32(const uint8_t* p) { return Get16(p) | (Get16(p + 2) << 16); }
inline void Set32(Bytes& b, size_t off, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[off + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Bytes of a recognisable pattern, different for each seed.
inline Bytes Pattern(size_t n, uint32_t seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>((i * 37 + seed * 101 + (i >> 5)) & 0xFF);
    return b;
}

using ::RowBytes;

// A PNG of cx x cy pels, given top row first as 0xAARRGGBB.
inline Bytes EncodePng(uint32_t cx, uint32_t cy, const std::vector<uint32_t>& argb) {
    std::vector<uint8_t> rgba(static_cast<size_t>(cx) * cy * 4);
    for (size_t i = 0; i < argb.size(); ++i) {
        rgba[4 * i + 0] = static_cast<uint8_t>(argb[i] >> 16);
        rgba[4 * i + 1] = static_cast<uint8_t>(argb[i] >> 8);
        rgba[4 * i + 2] = static_cast<uint8_t>(argb[i]);
        rgba[4 * i + 3] = static_cast<uint8_t>(argb[i] >> 24);
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = cx;
    image.height = cy;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
    Bytes out(size);
    png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr);
    out.resize(size);
    return out;
}

// One image of a Windows icon or cursor file. By default its fields are consistent: H is twice
// the height, S is the XOR and AND bits together, the palette has 2^B entries.
struct WinImage {
    uint32_t cx = 32;
    uint32_t cy = 32;  // the image's height; biHeight is twice this unless `biHeight` says otherwise
    uint16_t bitCount = 1;
    uint16_t word4 = 0;  // wPlanes of an icon entry, hotspot x of a cursor entry
    uint16_t word6 = 0;  // wBitCount, or hotspot y
    uint32_t seed = 1;   // pattern of the bits and the palette
    std::optional<uint32_t> biHeight;
    std::optional<uint32_t> sizeImage;  // biSizeImage; consistent by default
    uint32_t clrUsed = 0;               // biClrUsed: also the palette length written when 1..2^B-1
    uint32_t compression = 0;
    uint32_t biSize = 40;
    uint16_t planes = 1;
    std::optional<Bytes> palette;  // 4-byte entries; by default 2^B pattern entries (none above 8)
    std::optional<Bytes> xorBits;  // by default a pattern
    std::optional<Bytes> andBits;  // by default a pattern
    Bytes png;                     // when set, the entry's data is this PNG instead

    uint32_t PaletteEntries() const {
        if (clrUsed != 0 && (bitCount >= 32 || clrUsed < (1u << bitCount))) return clrUsed;
        return bitCount <= 8 ? 1u << bitCount : 0;
    }
    uint32_t XorSize() const { return RowBytes(cx, bitCount) * cy; }
    uint32_t AndSize() const { return RowBytes(cx, 1) * cy; }
    Bytes Palette() const { return palette ? *palette : Pattern(4 * PaletteEntries(), seed + 7); }
    Bytes Xor() const { return xorBits ? *xorBits : Pattern(XorSize(), seed); }
    Bytes And() const { return andBits ? *andBits : Pattern(AndSize(), seed + 3); }

    Bytes Data() const {
        if (!png.empty()) return png;
        Bytes b;
        Put32(b, biSize);
        Put32(b, cx);
        Put32(b, biHeight ? *biHeight : 2 * cy);
        Put16(b, planes);
        Put16(b, bitCount);
        Put32(b, compression);
        Put32(b, sizeImage ? *sizeImage : XorSize() + AndSize());
        Put32(b, 0);
        Put32(b, 0);
        Put32(b, clrUsed);
        Put32(b, 0);
        Zeros(b, biSize - 40);
        Append(b, Palette());
        Append(b, Xor());
        Append(b, And());
        return b;
    }
};

// A Windows file: type 1 icon, 2 cursor. The images' data follow the directory in directory
// order, or in the reverse order when `reversed`.
inline Bytes WinFile(uint16_t type, const std::vector<WinImage>& images, bool reversed = false) {
    Bytes b;
    Put16(b, 0);
    Put16(b, type);
    Put16(b, static_cast<uint32_t>(images.size()));
    std::vector<Bytes> data;
    for (const WinImage& img : images) data.push_back(img.Data());
    uint32_t off = 6 + 16 * static_cast<uint32_t>(images.size());
    std::vector<uint32_t> offsets(images.size());
    for (size_t k = 0; k < images.size(); ++k) {
        size_t i = reversed ? images.size() - 1 - k : k;
        offsets[i] = off;
        off += static_cast<uint32_t>(data[i].size());
    }
    for (size_t i = 0; i < images.size(); ++i) {
        b.push_back(static_cast<uint8_t>(images[i].cx));
        b.push_back(static_cast<uint8_t>(images[i].cy));
        b.push_back(0);
        b.push_back(0);
        Put16(b, images[i].word4);
        Put16(b, images[i].word6);
        Put32(b, static_cast<uint32_t>(data[i].size()));
        Put32(b, offsets[i]);
    }
    for (size_t k = 0; k < images.size(); ++k) Append(b, data[reversed ? images.size() - 1 - k : k]);
    return b;
}

enum class Os2 { V1, V2 };

// One image of an OS/2 file: a mask of cx x 2cy and, when colourBitCount is set, a colour bitmap
// of cx x cy whose header follows the mask's colour table, whatever the type word says.
struct Os2Image {
    uint16_t type = 0x4349;  // "IC"
    uint32_t cx = 32;
    uint32_t cy = 32;
    uint16_t colourBitCount = 0;
    uint32_t seed = 1;
    std::optional<Bytes> maskBits;      // by default a pattern
    std::optional<Bytes> colourBits;    // by default a pattern
    std::optional<Bytes> colourTable;   // by default 2^n pattern entries
    std::optional<uint32_t> maskCbFix;  // another cbFix in the mask's header
    uint32_t maskCx = 0;                // another mask size than cx x 2cy, when not 0
    uint32_t maskCy = 0;
    std::optional<Os2> layout;  // the image's own layout, when not the file's
    int16_t xHotspot = 0;       // in both headers
    int16_t yHotspot = 0;

    uint32_t MaskCx() const { return maskCx ? maskCx : cx; }
    uint32_t MaskCy() const { return maskCy ? maskCy : 2 * cy; }
    uint32_t MaskSize() const { return RowBytes(MaskCx(), 1) * MaskCy(); }
    uint32_t ColourSize() const { return RowBytes(cx, colourBitCount) * cy; }
    Bytes Mask() const { return maskBits ? *maskBits : Pattern(MaskSize(), seed); }
    Bytes Colours() const { return colourBits ? *colourBits : Pattern(ColourSize(), seed + 5); }
};

inline uint32_t FileHeaderSize(Os2 v) { return v == Os2::V1 ? 26 : 78; }

namespace detail {

inline void PutFileHeader(Bytes& b, Os2 v, uint16_t type, uint32_t offBits, uint32_t cx, uint32_t cy, uint16_t bitCount,
                          std::optional<uint32_t> cbFix = std::nullopt, int16_t xHotspot = 0, int16_t yHotspot = 0) {
    Put16(b, type);
    Put32(b, FileHeaderSize(v));
    Put16(b, static_cast<uint16_t>(xHotspot));
    Put16(b, static_cast<uint16_t>(yHotspot));
    Put32(b, offBits);
    if (v == Os2::V1) {
        Put32(b, cbFix ? *cbFix : 12);
        Put16(b, cx);
        Put16(b, cy);
        Put16(b, 1);
        Put16(b, bitCount);
    } else {
        Put32(b, cbFix ? *cbFix : 64);
        Put32(b, cx);
        Put32(b, cy);
        Put16(b, 1);
        Put16(b, bitCount);
        Zeros(b, 48);
    }
}

inline void PutTable(Bytes& b, Os2 v, const Bytes& bgr4) {
    for (size_t i = 0; i + 4 <= bgr4.size(); i += 4) {
        b.push_back(bgr4[i]);
        b.push_back(bgr4[i + 1]);
        b.push_back(bgr4[i + 2]);
        if (v == Os2::V2) b.push_back(bgr4[i + 3]);
    }
}

inline Bytes ColourTable(const Os2Image& img) {
    if (img.colourTable) return *img.colourTable;
    return img.colourBitCount <= 8 ? Pattern(4u << img.colourBitCount, img.seed + 9) : Bytes{};
}

// The headers of one image with its bits at offMask (mask) and offMask + mask size (colours).
inline void PutImageHeaders(Bytes& b, Os2 file, const Os2Image& img, uint32_t offMask) {
    const Os2 v = img.layout.value_or(file);
    PutFileHeader(b, v, img.type, offMask, img.MaskCx(), img.MaskCy(), 1, img.maskCbFix, img.xHotspot, img.yHotspot);
    PutTable(b, v, Bytes{0, 0, 0, 0, 255, 255, 255, 0});
    if (img.colourBitCount) {
        PutFileHeader(b, v, img.type, offMask + img.MaskSize(), img.cx, img.cy, img.colourBitCount, std::nullopt,
                      img.xHotspot, img.yHotspot);
        PutTable(b, v, ColourTable(img));
    }
}

inline uint32_t HeadersSize(Os2 v, const Os2Image& img) {
    Bytes b;
    PutImageHeaders(b, v, img, 0);
    return static_cast<uint32_t>(b.size());
}

inline void PutBits(Bytes& b, const Os2Image& img) {
    Append(b, img.Mask());
    if (img.colourBitCount) Append(b, img.Colours());
}

}  // namespace detail

inline Bytes Os2Single(Os2 v, const Os2Image& img) {
    Bytes b;
    detail::PutImageHeaders(b, v, img, detail::HeadersSize(v, img));
    detail::PutBits(b, img);
    return b;
}

// A bitmap array: all element headers first, in order, then all bits. `offNext` may replace the
// chain (one value per element) to build loops.
inline Bytes Os2Array(Os2 v, const std::vector<Os2Image>& images, const std::vector<uint32_t>& offNext = {}) {
    const uint32_t arrayFields = 14;
    std::vector<uint32_t> at;
    uint32_t off = 0;
    for (const Os2Image& img : images) {
        at.push_back(off);
        off += arrayFields + detail::HeadersSize(v, img);
    }
    Bytes b;
    uint32_t bits = off;
    for (size_t i = 0; i < images.size(); ++i) {
        Put16(b, 0x4142);  // "BA"
        Put32(b, v == Os2::V1 ? 40 : 92);
        Put32(b, !offNext.empty() ? offNext[i] : (i + 1 < images.size() ? at[i + 1] : 0));
        Put16(b, 0);
        Put16(b, 0);
        detail::PutImageHeaders(b, v, images[i], bits);
        bits += images[i].MaskSize() + (images[i].colourBitCount ? images[i].ColourSize() : 0);
    }
    for (const Os2Image& img : images) detail::PutBits(b, img);
    return b;
}

// A monochrome image as early OS/2 samples wrote it: the file's length at offset 2, offBits 28,
// no cbFix but an 8-byte header of 16-bit cx, cy (both halves), planes and bit count, then a
// table of two 3-byte entries and the mask rows.
inline Bytes Os2Early(const Os2Image& img) {
    Bytes b;
    Put16(b, img.type);
    Put32(b, 28 + img.MaskSize());
    Put16(b, 0);
    Put16(b, 0);
    Put32(b, 28);
    Put16(b, img.MaskCx());
    Put16(b, img.MaskCy());
    Put16(b, 1);
    Put16(b, 1);
    Append(b, Bytes{0, 0, 0, 255, 255, 255});
    Append(b, img.Mask());
    return b;
}

inline std::string AsString(const Bytes& b) { return std::string(b.begin(), b.end()); }

}  // namespace fixture

#endif
