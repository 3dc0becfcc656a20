/*
 * Serialises square palette images into one byte buffer holding a chain of colour icon elements.
 * WriteColourIconArray sizes the buffer, then fills each element's fixed-size header block at the
 * front and its mask and colour bits in the data area behind all the headers. The Put helpers
 * write at absolute positions and never grow the buffer, so the sizing pass and the filling pass
 * must compute the same row sizes.
 */
#include "resources/icon/bitmap_array.h"

#include "pmbitmap.h"
#include "resources/icon/icon_drawing.h"

namespace icon {
namespace {

constexpr size_t kMaskTableSize = 2 * sizeof(RGB2);
constexpr size_t kColourTableSize = 16 * sizeof(RGB2);
// One file header is added, not two: BITMAPARRAYFILEHEADER2 already ends with the mask's
// BITMAPFILEHEADER2.
constexpr size_t kElementHeaderSize =
    sizeof(BITMAPARRAYFILEHEADER2) + kMaskTableSize + sizeof(BITMAPFILEHEADER2) + kColourTableSize;

// Low byte first, whatever the host's byte order; bits above 16 are dropped.
void PutWord(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    out[at] = static_cast<uint8_t>(value);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
}

void PutLong(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    PutWord(out, at, value & 0xFFFF);
    PutWord(out, at + 2, value >> 16);
}

void PutRgb2(std::vector<uint8_t>& out, size_t at, Colour c) {
    out[at] = c.blue;
    out[at + 1] = c.green;
    out[at + 2] = c.red;
    out[at + 3] = 0;
}

// BITMAPFILEHEADER2 with its BITMAPINFOHEADER2; fields not written stay 0.
void PutFileHeader2(std::vector<uint8_t>& out, size_t at, const IconImage& image, uint32_t offBits, int cy,
                    int bitCount) {
    PutWord(out, at, BFT_COLORICON);
    PutLong(out, at + 2, sizeof(BITMAPFILEHEADER2));
    PutWord(out, at + 6, static_cast<uint16_t>(image.xHotspot));
    PutWord(out, at + 8, static_cast<uint16_t>(image.yHotspot));
    PutLong(out, at + 10, offBits);
    size_t info = at + 14;
    PutLong(out, info, sizeof(BITMAPINFOHEADER2));
    PutLong(out, info + 4, image.size);
    PutLong(out, info + 8, cy);
    PutWord(out, info + 12, 1);
    PutWord(out, info + 14, bitCount);
    PutLong(out, info + 20, static_cast<uint32_t>(RowBytes(image.size, bitCount) * cy));  // cbImage
}

}  // namespace

// An empty list gives an empty vector. Each image's pels must hold size × size entries, as they
// are indexed without a check.
std::vector<uint8_t> WriteColourIconArray(const std::vector<IconImage>& images) {
    size_t dataSize = 0;
    for (const IconImage& image : images) {
        dataSize += RowBytes(image.size, 1) * 2 * image.size + RowBytes(image.size, 4) * image.size;
    }
    // The zero fill matters: unset header fields, row padding and the XOR mask half are never
    // written, and the pel loop only ORs bits in.
    std::vector<uint8_t> out(kElementHeaderSize * images.size() + dataSize, 0);

    size_t data = kElementHeaderSize * images.size();
    for (size_t e = 0; e < images.size(); ++e) {
        const IconImage& image = images[e];
        const int n = image.size;
        const size_t at = kElementHeaderSize * e;
        const size_t maskRow = RowBytes(n, 1), colourRow = RowBytes(n, 4);
        // Offsets count from the start of the buffer, as offBits needs; the mask takes 2 * n rows,
        // its AND and XOR halves.
        const size_t maskBits = data, colourBits = data + maskRow * 2 * n;
        data = colourBits + colourRow * n;

        PutWord(out, at, BFT_BITMAPARRAY);
        PutLong(out, at + 2, sizeof(BITMAPARRAYFILEHEADER2));
        // Offset of the next element's header; 0 ends the chain.
        PutLong(out, at + 6, e + 1 < images.size() ? static_cast<uint32_t>(at + kElementHeaderSize) : 0);
        PutWord(out, at + 10, image.cxDisplay);
        PutWord(out, at + 12, image.cyDisplay);
        PutFileHeader2(out, at + 14, image, static_cast<uint32_t>(maskBits), 2 * n, 1);
        size_t table = at + sizeof(BITMAPARRAYFILEHEADER2);
        PutRgb2(out, table, {0, 0, 0});
        PutRgb2(out, table + sizeof(RGB2), {255, 255, 255});
        size_t colourHeader = table + kMaskTableSize;
        PutFileHeader2(out, colourHeader, image, static_cast<uint32_t>(colourBits), n, 4);
        for (size_t i = 0; i < kClassicPalette.size(); ++i) {
            PutRgb2(out, colourHeader + sizeof(BITMAPFILEHEADER2) + i * sizeof(RGB2), kClassicPalette[i]);
        }

        // Rows are stored bottom-up. The upper mask half is ANDed onto the background (1 keeps
        // it: transparent), the lower half XORed (all 0: nothing inverts); transparent pels have
        // colour 0 so that ORing the colour bitmap leaves the background as it is.
        for (int y = 0; y < n; ++y) {
            // Stored row 0 is the picture's last: with n = 32, y = 0 reads row 31.
            const uint8_t* row = &image.pels[static_cast<size_t>(n - 1 - y) * n];
            for (int x = 0; x < n; ++x) {
                bool transparent = row[x] == kTransparent;
                // The leftmost pel is the highest bit: x = 10 sets 0x20 in byte 1.
                if (transparent) out[maskBits + (n + y) * maskRow + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
                uint8_t index = transparent ? 0 : row[x] & 0x0F;
                // Two pels a byte, the even column in the high half: indexes 6 and 15 give 0x6F.
                out[colourBits + y * colourRow + x / 2] |= static_cast<uint8_t>(x % 2 ? index : index << 4);
            }
        }
    }
    return out;
}

}  // namespace icon
