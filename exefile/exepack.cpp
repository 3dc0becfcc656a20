// The two packed page layouts of OS/2 programs. Both decode one page at a time into a buffer of
// the page's size; nothing is read or written outside the two buffers, whatever the data says.
#include <cstring>

#include "exefile/exefile.h"

PCSZ ExpandIteratedPage(const uint8_t* pbData, size_t cbData, uint8_t* pbPage, size_t cbPage) {
    size_t iIn = 0, iOut = 0;
    while (iIn < cbData) {
        if (cbData - iIn < 4) return "a record runs past the page's data";
        const size_t cRepeat = pbData[iIn] | (pbData[iIn + 1] << 8);
        const size_t cb = pbData[iIn + 2] | (pbData[iIn + 3] << 8);
        iIn += 4;
        if (cb > cbData - iIn) return "a record runs past the page's data";
        // A record of no bytes writes nothing, however often it says to repeat them.
        if (cb == 0) continue;
        // Both are 16 bits wide, so the product cannot overflow.
        if (cRepeat * cb > cbPage - iOut) return "a record runs past the page's end";
        if (cb == 1) {
            std::memset(pbPage + iOut, pbData[iIn], cRepeat);
            iOut += cRepeat;
        } else {
            for (size_t k = 0; k < cRepeat; ++k, iOut += cb) std::memcpy(pbPage + iOut, pbData + iIn, cb);
        }
        iIn += cb;
    }
    std::memset(pbPage + iOut, 0, cbPage - iOut);
    return nullptr;
}

namespace {

// Copies cb bytes from off bytes back; an overlapping copy repeats the bytes it has just written,
// as the format means it to. With cbSlack bytes of room after the copy, it moves 8 bytes at a
// time and may write up to 7 bytes past it, which the next token or the zero fill overwrites.
inline void CopyBack(uint8_t* pbOut, size_t off, size_t cb, size_t cbSlack) {
    const uint8_t* pbFrom = pbOut - off;
    if (off >= 8 && cbSlack >= 8) {
        // Each 8 bytes read lie at least 8 back, so they were written before they are read.
        for (size_t k = 0; k < cb; k += 8) std::memcpy(pbOut + k, pbFrom + k, 8);
    } else if (off >= cb) {
        std::memcpy(pbOut, pbFrom, cb);
    } else if (off == 1) {
        std::memset(pbOut, *pbFrom, cb);
    } else {
        for (size_t k = 0; k < cb; ++k) pbOut[k] = pbFrom[k];
    }
}

// Copies cb literal bytes, as a fixed 64 bytes when both buffers have that much room.
inline void CopyLiterals(uint8_t* pbOut, size_t cbOutRoom, const uint8_t* pbIn, size_t cbInRoom, size_t cb) {
    if (cbOutRoom >= 64 && cbInRoom >= 64)
        std::memcpy(pbOut, pbIn, 64);
    else
        std::memcpy(pbOut, pbIn, cb);
}

}  // namespace

// Each token's low two bits say what it is:
//   00: a byte of n << 2 with n > 0, then n literal bytes; 00 n b: n bytes b; 00 00: the end.
//   01: 16 bits: 2 of literal count, 3 of copy length - 3, 9 of distance; the literals follow.
//   10: 16 bits: 2 of copy length - 3, 12 of distance.
//   11: 24 bits: 4 of literal count, 6 of copy length, 12 of distance; the literals follow.
// The literals are written before the copy; the distance counts back from where the copy goes.
PCSZ ExpandCompressedPage(const uint8_t* pbData, size_t cbData, uint8_t* pbPage, size_t cbPage) {
    static const PCSZ kShortToken = "a token runs past the page's data";
    static const PCSZ kPastEnd = "a token writes past the page's end";
    static const PCSZ kBeforeStart = "a copy reaches before the page's start";
    size_t iIn = 0, iOut = 0;
    while (iIn < cbData) {
        const uint8_t b = pbData[iIn];
        size_t cLiteral = 0, cCopy = 0, off = 0;
        switch (b & 3) {
            case 0:
                if (b != 0) {
                    cLiteral = b >> 2;
                    iIn += 1;
                    break;
                }
                if (cbData - iIn < 2) return kShortToken;
                if (pbData[iIn + 1] == 0) {
                    iIn = cbData;
                    continue;
                }
                if (cbData - iIn < 3) return kShortToken;
                if (pbData[iIn + 1] > cbPage - iOut) return kPastEnd;
                std::memset(pbPage + iOut, pbData[iIn + 2], pbData[iIn + 1]);
                iOut += pbData[iIn + 1];
                iIn += 3;
                continue;
            case 1: {
                if (cbData - iIn < 2) return kShortToken;
                const size_t w = b | (pbData[iIn + 1] << 8);
                cLiteral = (w >> 2) & 3;
                cCopy = ((w >> 4) & 7) + 3;
                off = w >> 7;
                iIn += 2;
                break;
            }
            case 2: {
                if (cbData - iIn < 2) return kShortToken;
                const size_t w = b | (pbData[iIn + 1] << 8);
                cCopy = ((w >> 2) & 3) + 3;
                off = w >> 4;
                iIn += 2;
                break;
            }
            case 3: {
                if (cbData - iIn < 3) return kShortToken;
                const size_t w = b | (pbData[iIn + 1] << 8) | (pbData[iIn + 2] << 16);
                cLiteral = (w >> 2) & 15;
                cCopy = (w >> 6) & 63;
                off = w >> 12;
                iIn += 3;
                break;
            }
        }
        if (cLiteral > cbData - iIn) return kShortToken;
        if (cLiteral + cCopy > cbPage - iOut) return kPastEnd;
        CopyLiterals(pbPage + iOut, cbPage - iOut, pbData + iIn, cbData - iIn, cLiteral);
        iIn += cLiteral;
        iOut += cLiteral;
        if (cCopy == 0) continue;
        if (off == 0 || off > iOut) return kBeforeStart;
        CopyBack(pbPage + iOut, off, cCopy, cbPage - iOut - cCopy);
        iOut += cCopy;
    }
    std::memset(pbPage + iOut, 0, cbPage - iOut);
    return nullptr;
}
