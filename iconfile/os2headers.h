// The OS/2 bitmap headers of icon and pointer files (the published records of pmbitmap.h, whose
// sizes it asserts), each read whole by one function that knows the file's length, and written
// whole by another. Fields are read and written one by one in little-endian order, at the places
// the packed records give them, so the records describe the layout without being overlaid on
// the bytes.
#ifndef TARVELO_ICONFILE_OS2HEADERS_H
#define TARVELO_ICONFILE_OS2HEADERS_H

#include <cstddef>
#include <cstring>

#include "iconfile/bytereader.h"
#include "iconfile/iconfile.h"
#include "pmbitmap.h"

constexpr ULONG CB_INFOHEADER1 = sizeof(BITMAPINFOHEADER);
constexpr ULONG CB_INFOHEADER2 = sizeof(BITMAPINFOHEADER2);
// usType, cbSize, offNext, cxDisplay and cyDisplay: the same in both versions of an array header.
constexpr ULONG CB_ARRAYFIELDS = offsetof(BITMAPARRAYFILEHEADER2, bfh2);
static_assert(CB_ARRAYFIELDS == offsetof(BITMAPARRAYFILEHEADER, bfh));

inline BOOL IsInfoHeader2Size(ULONG cbFix) { return cbFix >= CB_MININFOHEADER2 && cbFix <= CB_INFOHEADER2; }

// Each returns FALSE, and clears the reader's fOk, when the header does not lie wholly in the
// file; ReadInfoHeader2 also when its cbFix is not 16 to 64.
inline BOOL ReadInfoHeader(BYTEREADER* prdr, uint64_t off, BITMAPINFOHEADER* phdr) {
    if (!Require(prdr, off, sizeof *phdr)) return FALSE;
    phdr->cbFix = ReadULong(prdr, off);
    phdr->cx = ReadUShort(prdr, off + 4);
    phdr->cy = ReadUShort(prdr, off + 6);
    phdr->cPlanes = ReadUShort(prdr, off + 8);
    phdr->cBitCount = ReadUShort(prdr, off + 10);
    return TRUE;
}

inline BOOL ReadInfoHeader2(BYTEREADER* prdr, uint64_t off, BITMAPINFOHEADER2* phdr) {
    const ULONG cbFix = ReadULong(prdr, off);
    if (!prdr->fOk || !IsInfoHeader2Size(cbFix) || !Require(prdr, off, cbFix)) return FALSE;
    ULONG aul[CB_INFOHEADER2 / 4] = {};
    for (ULONG i = 0; i < cbFix / 4; ++i) aul[i] = ReadULong(prdr, off + 4 * i);
    if (cbFix % 4 >= 2) aul[cbFix / 4] = ReadUShort(prdr, off + cbFix / 4 * 4);  // a last 16-bit field
    auto Low = [](ULONG ul) { return (USHORT)ul; };
    auto High = [](ULONG ul) { return (USHORT)(ul >> 16); };
    phdr->cbFix = aul[0];
    phdr->cx = aul[1];
    phdr->cy = aul[2];
    phdr->cPlanes = Low(aul[3]);
    phdr->cBitCount = High(aul[3]);
    phdr->ulCompression = aul[4];
    phdr->cbImage = aul[5];
    phdr->cxResolution = aul[6];
    phdr->cyResolution = aul[7];
    phdr->cclrUsed = aul[8];
    phdr->cclrImportant = aul[9];
    phdr->usUnits = Low(aul[10]);
    phdr->usReserved = High(aul[10]);
    phdr->usRecording = Low(aul[11]);
    phdr->usRendering = High(aul[11]);
    phdr->cSize1 = aul[12];
    phdr->cSize2 = aul[13];
    phdr->ulColorEncoding = aul[14];
    phdr->ulIdentifier = aul[15];
    return TRUE;
}

// usType, cbSize, xHotspot, yHotspot and offBits: the same in both versions of a file header.
// Assigned member by member, as the records are packed and their fields may lie unaligned.
template <typename FILEHEADER>
void ReadFileFields(BYTEREADER* prdr, uint64_t off, FILEHEADER* phdr) {
    phdr->usType = ReadUShort(prdr, off);
    phdr->cbSize = ReadULong(prdr, off + 2);
    phdr->xHotspot = (SHORT)ReadUShort(prdr, off + 6);
    phdr->yHotspot = (SHORT)ReadUShort(prdr, off + 8);
    phdr->offBits = ReadULong(prdr, off + 10);
}

inline BOOL ReadFileHeader(BYTEREADER* prdr, uint64_t off, BITMAPFILEHEADER* phdr) {
    if (!Require(prdr, off, sizeof *phdr)) return FALSE;
    ReadFileFields(prdr, off, phdr);
    return ReadInfoHeader(prdr, off + 14, &phdr->bmp);
}

// The file fields and the cbFix bytes of its information header.
inline BOOL ReadFileHeader2(BYTEREADER* prdr, uint64_t off, BITMAPFILEHEADER2* phdr) {
    if (!Require(prdr, off, 14)) return FALSE;
    ReadFileFields(prdr, off, phdr);
    return ReadInfoHeader2(prdr, off + 14, &phdr->bmp2);
}

// The array header's own fields, ahead of the file header it holds (read by ReadFileHeader or
// ReadFileHeader2, as its version says).
inline BOOL ReadArrayFields(BYTEREADER* prdr, uint64_t off, BITMAPARRAYFILEHEADER2* phdr) {
    if (!Require(prdr, off, CB_ARRAYFIELDS)) return FALSE;
    phdr->usType = ReadUShort(prdr, off);
    phdr->cbSize = ReadULong(prdr, off + 2);
    phdr->offNext = ReadULong(prdr, off + 6);
    phdr->cxDisplay = ReadUShort(prdr, off + 10);
    phdr->cyDisplay = ReadUShort(prdr, off + 12);
    return TRUE;
}

// The writers, into buffers that the converter sized itself: a whole 2.x information header, a
// whole 2.x file header, the array header's own fields, a 2.x colour table entry.
#define TARVELO_PUT16(record, field) WriteUShort(p + offsetof(record, field), (USHORT)hdr.field)
#define TARVELO_PUT32(record, field) WriteULong(p + offsetof(record, field), hdr.field)

inline void WriteInfoHeader2(PBYTE p, const BITMAPINFOHEADER2& hdr) {
    TARVELO_PUT32(BITMAPINFOHEADER2, cbFix);
    TARVELO_PUT32(BITMAPINFOHEADER2, cx);
    TARVELO_PUT32(BITMAPINFOHEADER2, cy);
    TARVELO_PUT16(BITMAPINFOHEADER2, cPlanes);
    TARVELO_PUT16(BITMAPINFOHEADER2, cBitCount);
    TARVELO_PUT32(BITMAPINFOHEADER2, ulCompression);
    TARVELO_PUT32(BITMAPINFOHEADER2, cbImage);
    TARVELO_PUT32(BITMAPINFOHEADER2, cxResolution);
    TARVELO_PUT32(BITMAPINFOHEADER2, cyResolution);
    TARVELO_PUT32(BITMAPINFOHEADER2, cclrUsed);
    TARVELO_PUT32(BITMAPINFOHEADER2, cclrImportant);
    TARVELO_PUT16(BITMAPINFOHEADER2, usUnits);
    TARVELO_PUT16(BITMAPINFOHEADER2, usReserved);
    TARVELO_PUT16(BITMAPINFOHEADER2, usRecording);
    TARVELO_PUT16(BITMAPINFOHEADER2, usRendering);
    TARVELO_PUT32(BITMAPINFOHEADER2, cSize1);
    TARVELO_PUT32(BITMAPINFOHEADER2, cSize2);
    TARVELO_PUT32(BITMAPINFOHEADER2, ulColorEncoding);
    TARVELO_PUT32(BITMAPINFOHEADER2, ulIdentifier);
}

inline void WriteFileHeader2(PBYTE p, const BITMAPFILEHEADER2& hdr) {
    TARVELO_PUT16(BITMAPFILEHEADER2, usType);
    TARVELO_PUT32(BITMAPFILEHEADER2, cbSize);
    TARVELO_PUT16(BITMAPFILEHEADER2, xHotspot);
    TARVELO_PUT16(BITMAPFILEHEADER2, yHotspot);
    TARVELO_PUT32(BITMAPFILEHEADER2, offBits);
    WriteInfoHeader2(p + offsetof(BITMAPFILEHEADER2, bmp2), hdr.bmp2);
}

// Its file header (bfh2) is written apart, by WriteFileHeader2 at CB_ARRAYFIELDS.
inline void WriteArrayFields(PBYTE p, const BITMAPARRAYFILEHEADER2& hdr) {
    TARVELO_PUT16(BITMAPARRAYFILEHEADER2, usType);
    TARVELO_PUT32(BITMAPARRAYFILEHEADER2, cbSize);
    TARVELO_PUT32(BITMAPARRAYFILEHEADER2, offNext);
    TARVELO_PUT16(BITMAPARRAYFILEHEADER2, cxDisplay);
    TARVELO_PUT16(BITMAPARRAYFILEHEADER2, cyDisplay);
}

#undef TARVELO_PUT16
#undef TARVELO_PUT32

inline void WriteRgb2(PBYTE p, const RGB2& rgb) {
    p[offsetof(RGB2, bBlue)] = rgb.bBlue;
    p[offsetof(RGB2, bGreen)] = rgb.bGreen;
    p[offsetof(RGB2, bRed)] = rgb.bRed;
    p[offsetof(RGB2, fcOptions)] = rgb.fcOptions;
}

// A 1.x header in the form of a 2.x one, the fields it lacks 0; its cbFix stays 12.
inline BITMAPINFOHEADER2 WidenInfoHeader(const BITMAPINFOHEADER& hdr) {
    BITMAPINFOHEADER2 hdr2;
    std::memset(&hdr2, 0, sizeof hdr2);
    hdr2.cbFix = hdr.cbFix;
    hdr2.cx = hdr.cx;
    hdr2.cy = hdr.cy;
    hdr2.cPlanes = hdr.cPlanes;
    hdr2.cBitCount = hdr.cBitCount;
    return hdr2;
}

inline BITMAPFILEHEADER2 WidenFileHeader(const BITMAPFILEHEADER& hdr) {
    BITMAPFILEHEADER2 hdr2;
    hdr2.usType = hdr.usType;
    hdr2.cbSize = hdr.cbSize;
    hdr2.xHotspot = hdr.xHotspot;
    hdr2.yHotspot = hdr.yHotspot;
    hdr2.offBits = hdr.offBits;
    hdr2.bmp2 = WidenInfoHeader(hdr.bmp);
    return hdr2;
}

#endif
