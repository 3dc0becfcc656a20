// The on-disk headers of Windows 3.x icon and cursor files, each read whole by one function that
// knows the file's length. Fields are read one by one in little-endian order, so the structs
// describe the layout without being overlaid on the bytes.
#ifndef TARVELO_ICONFILE_WINHEADERS_H
#define TARVELO_ICONFILE_WINHEADERS_H

#include "iconfile/bytereader.h"

// At offset 0 of the file.
struct WINDIRHEADER {
    USHORT idReserved;  // 0
    USHORT idType;      // 1 icon, 2 cursor
    USHORT idCount;     // directory entries that follow
};
static_assert(sizeof(WINDIRHEADER) == 6);

// Entry i of the directory, at offset 6 + 16 i.
struct WINDIRENTRY {
    BYTE bWidth;
    BYTE bHeight;
    BYTE bColorCount;
    BYTE bReserved;
    union {
        USHORT wPlanes;   // an icon's colour planes
        USHORT xHotspot;  // a cursor's hotspot
    };
    union {
        USHORT wBitCount;  // an icon's bits per pel
        USHORT yHotspot;   // a cursor's hotspot, counted from the top row
    };
    ULONG dwBytesInRes;   // the length of the image's data
    ULONG dwImageOffset;  // where they begin in the file
};
static_assert(sizeof(WINDIRENTRY) == 16);

// The device-independent bitmap header at the start of a bitmap entry's data; biSize may say it
// is longer, and the palette follows it then.
struct WININFOHEADER {
    ULONG biSize;
    ULONG biWidth;
    ULONG biHeight;  // the XOR and AND rows together: twice the image's height
    USHORT biPlanes;
    USHORT biBitCount;
    ULONG biCompression;
    ULONG biSizeImage;
    ULONG biXPelsPerMeter;
    ULONG biYPelsPerMeter;
    ULONG biClrUsed;
    ULONG biClrImportant;
};
static_assert(sizeof(WININFOHEADER) == 40);

constexpr uint64_t OffsetOfWinDirEntry(ULONG iEntry) {
    return sizeof(WINDIRHEADER) + (uint64_t)iEntry * sizeof(WINDIRENTRY);
}

// Each returns FALSE, and clears the reader's fOk, when the header does not lie wholly in the file.
inline BOOL ReadWinDirHeader(BYTEREADER* prdr, WINDIRHEADER* phdr) {
    if (!Require(prdr, 0, sizeof *phdr)) return FALSE;
    phdr->idReserved = ReadUShort(prdr, 0);
    phdr->idType = ReadUShort(prdr, 2);
    phdr->idCount = ReadUShort(prdr, 4);
    return TRUE;
}

inline BOOL ReadWinDirEntry(BYTEREADER* prdr, ULONG iEntry, WINDIRENTRY* pentry) {
    const uint64_t off = OffsetOfWinDirEntry(iEntry);
    if (!Require(prdr, off, sizeof *pentry)) return FALSE;
    const BYTE* p = prdr->pb + off;
    pentry->bWidth = p[0];
    pentry->bHeight = p[1];
    pentry->bColorCount = p[2];
    pentry->bReserved = p[3];
    pentry->wPlanes = ReadUShort(prdr, off + 4);
    pentry->wBitCount = ReadUShort(prdr, off + 6);
    pentry->dwBytesInRes = ReadULong(prdr, off + 8);
    pentry->dwImageOffset = ReadULong(prdr, off + 12);
    return TRUE;
}

inline BOOL ReadWinInfoHeader(BYTEREADER* prdr, uint64_t off, WININFOHEADER* phdr) {
    if (!Require(prdr, off, sizeof *phdr)) return FALSE;
    phdr->biSize = ReadULong(prdr, off);
    phdr->biWidth = ReadULong(prdr, off + 4);
    phdr->biHeight = ReadULong(prdr, off + 8);
    phdr->biPlanes = ReadUShort(prdr, off + 12);
    phdr->biBitCount = ReadUShort(prdr, off + 14);
    phdr->biCompression = ReadULong(prdr, off + 16);
    phdr->biSizeImage = ReadULong(prdr, off + 20);
    phdr->biXPelsPerMeter = ReadULong(prdr, off + 24);
    phdr->biYPelsPerMeter = ReadULong(prdr, off + 28);
    phdr->biClrUsed = ReadULong(prdr, off + 32);
    phdr->biClrImportant = ReadULong(prdr, off + 36);
    return TRUE;
}

#endif
