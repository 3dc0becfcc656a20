// The published bitmap records. They are packed as in the files; the platform and the loader
// read untrusted bytes through byte accessors, never through these structures.
#ifndef TARVELO_PMBITMAP_H
#define TARVELO_PMBITMAP_H

#include "os2def.h"

#define BFT_ICON 0x4349         /* "IC" */
#define BFT_BMAP 0x4d42         /* "BM" */
#define BFT_POINTER 0x5450      /* "PT" */
#define BFT_COLORICON 0x4943    /* "CI" */
#define BFT_COLORPOINTER 0x5043 /* "CP" */
#define BFT_BITMAPARRAY 0x4142  /* "BA" */

#define BCA_UNCOMP 0L

// The bytes of one row of a bitmap cx pels wide at cBitCount bits per pel: every row is padded
// to a multiple of 4 bytes, in files and in memory alike.
constexpr uint64_t RowBytes(uint64_t cx, uint64_t cBitCount) { return (cx * cBitCount + 31) / 32 * 4; }

#pragma pack(push, 1)

typedef struct _RGB {
    BYTE bBlue;
    BYTE bGreen;
    BYTE bRed;
} RGB;

typedef struct _RGB2 {
    BYTE bBlue;
    BYTE bGreen;
    BYTE bRed;
    BYTE fcOptions;
} RGB2;

typedef struct _BITMAPINFOHEADER {
    ULONG cbFix;
    USHORT cx;
    USHORT cy;
    USHORT cPlanes;
    USHORT cBitCount;
} BITMAPINFOHEADER;
typedef BITMAPINFOHEADER* PBITMAPINFOHEADER;

typedef struct _BITMAPINFO {
    ULONG cbFix;
    USHORT cx;
    USHORT cy;
    USHORT cPlanes;
    USHORT cBitCount;
    RGB argbColor[1];
} BITMAPINFO;
typedef BITMAPINFO* PBITMAPINFO;

typedef struct _BITMAPINFOHEADER2 {
    ULONG cbFix;
    ULONG cx;
    ULONG cy;
    USHORT cPlanes;
    USHORT cBitCount;
    ULONG ulCompression;
    ULONG cbImage;
    ULONG cxResolution;
    ULONG cyResolution;
    ULONG cclrUsed;
    ULONG cclrImportant;
    USHORT usUnits;
    USHORT usReserved;
    USHORT usRecording;
    USHORT usRendering;
    ULONG cSize1;
    ULONG cSize2;
    ULONG ulColorEncoding;
    ULONG ulIdentifier;
} BITMAPINFOHEADER2;
typedef BITMAPINFOHEADER2* PBITMAPINFOHEADER2;

typedef struct _BITMAPINFO2 {
    ULONG cbFix;
    ULONG cx;
    ULONG cy;
    USHORT cPlanes;
    USHORT cBitCount;
    ULONG ulCompression;
    ULONG cbImage;
    ULONG cxResolution;
    ULONG cyResolution;
    ULONG cclrUsed;
    ULONG cclrImportant;
    USHORT usUnits;
    USHORT usReserved;
    USHORT usRecording;
    USHORT usRendering;
    ULONG cSize1;
    ULONG cSize2;
    ULONG ulColorEncoding;
    ULONG ulIdentifier;
    RGB2 argbColor[1];
} BITMAPINFO2;
typedef BITMAPINFO2* PBITMAPINFO2;

typedef struct _BITMAPFILEHEADER {
    USHORT usType;
    ULONG cbSize;
    SHORT xHotspot;
    SHORT yHotspot;
    ULONG offBits;
    BITMAPINFOHEADER bmp;
} BITMAPFILEHEADER;

typedef struct _BITMAPARRAYFILEHEADER {
    USHORT usType;
    ULONG cbSize;
    ULONG offNext;
    USHORT cxDisplay;
    USHORT cyDisplay;
    BITMAPFILEHEADER bfh;
} BITMAPARRAYFILEHEADER;

typedef struct _BITMAPFILEHEADER2 {
    USHORT usType;
    ULONG cbSize;
    SHORT xHotspot;
    SHORT yHotspot;
    ULONG offBits;
    BITMAPINFOHEADER2 bmp2;
} BITMAPFILEHEADER2;

typedef struct _BITMAPARRAYFILEHEADER2 {
    USHORT usType;
    ULONG cbSize;
    ULONG offNext;
    USHORT cxDisplay;
    USHORT cyDisplay;
    BITMAPFILEHEADER2 bfh2;
} BITMAPARRAYFILEHEADER2;

#pragma pack(pop)

static_assert(sizeof(BITMAPINFOHEADER) == 12, "1.x information header");
static_assert(sizeof(BITMAPINFOHEADER2) == 64, "2.x information header");
static_assert(sizeof(BITMAPFILEHEADER) == 26, "1.x file header");
static_assert(sizeof(BITMAPFILEHEADER2) == 78, "2.x file header");
static_assert(sizeof(BITMAPARRAYFILEHEADER) == 40, "1.x array header");
static_assert(sizeof(BITMAPARRAYFILEHEADER2) == 92, "2.x array header");

#endif
