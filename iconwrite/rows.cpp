// The bit planes of a prepared image as bitmaps store them, in both families alike.
#include "iconwrite/iconwrite_internal.h"

namespace {

// Two 4-bit pels share a byte, the even one in the high half: 0xA at x = 4 and 3 at x = 5 make
// byte 2 0xA3. They are ORed in, so the row must start zeroed and v must be below 16.
void PutColourPel(uint8_t* pRow, size_t x, uint16_t cBitCount, uint32_t v) {
    switch (cBitCount) {
        case 4: pRow[x / 2] |= (uint8_t)(x % 2 ? v : v << 4); break;
        case 8: pRow[x] = (uint8_t)v; break;
        case 24:
            pRow[3 * x] = (uint8_t)v;
            pRow[3 * x + 1] = (uint8_t)(v >> 8);
            pRow[3 * x + 2] = (uint8_t)(v >> 16);
            break;
        default:
            pRow[4 * x] = (uint8_t)v;
            pRow[4 * x + 1] = (uint8_t)(v >> 8);
            pRow[4 * x + 2] = (uint8_t)(v >> 16);
            pRow[4 * x + 3] = (uint8_t)(v >> 24);
            break;
    }
}

}  // namespace

void AppendRows(const PreparedImage& image, BitmapPlane plane, std::vector<uint8_t>& out) {
    const uint64_t cBitCount = plane == BitmapPlane::Colour ? image.cBitCount : 1;
    const size_t cx = (size_t)image.cx;
    const size_t cbRow = (size_t)RowBytes(cx, cBitCount);
    const size_t offStart = out.size();
    // Grown before any row pointer is taken, since resizing may move the buffer. The zeros are
    // needed because mask bits and 4-bit pels are ORed in, and they also fill the padding.
    out.resize(offStart + cbRow * (size_t)image.cy, 0);
    for (int32_t yFile = 0; yFile < image.cy; ++yFile) {
        // Bitmaps keep their bottom row first.
        const size_t iRow = (size_t)(image.cy - 1 - yFile) * cx;
        uint8_t* pRow = out.data() + offStart + (size_t)yFile * cbRow;
        // Mask bits run from the high bit down: x = 10 sets 0x20 in byte 1.
        for (size_t x = 0; x < cx; ++x) {
            const size_t i = iRow + x;
            if (plane == BitmapPlane::Colour)
                PutColourPel(pRow, x, image.cBitCount, image.values[i]);
            else if (plane == BitmapPlane::And ? AndBit(image, i) : XorBit(image, i))
                pRow[x / 8] |= (uint8_t)(0x80 >> (x % 8));
        }
    }
}
