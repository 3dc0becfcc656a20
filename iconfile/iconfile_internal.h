// What the files of iconfile share among themselves.
#ifndef TARVELO_ICONFILE_INTERNAL_H
#define TARVELO_ICONFILE_INTERNAL_H

#include <memory>
#include <vector>

#include "iconfile/iconfile.h"

inline BOOL IsImageType(USHORT usType) {
    return usType == BFT_ICON || usType == BFT_COLORICON || usType == BFT_POINTER || usType == BFT_COLORPOINTER;
}

// Where an early image (ICONFORMAT_OS2EARLY) has its mask rows, and its two 3-byte colour table
// entries.
constexpr ULONG OFF_EARLYBITS = 28;
constexpr ULONG OFF_EARLYTABLE = 22;

// ComposeImage without its one pass over the rows: the fill and the three blits alone, which it
// takes for bitmaps of other sizes than the image's. The one pass must give the same pels.
HBITMAP ComposeImageByBlits(HBITMAP hbmMask, HBITMAP hbmColor, LONG cx, LONG cy, PCBACKDROP pbd);

// A memory device context compatible with the display and a cx x cy pel presentation space
// associated with it; CloseMemoryPS deselects the bitmap and releases both.
HPS OpenMemoryPS(LONG cx, LONG cy, HDC* phdc);
void CloseMemoryPS(HPS hps, HDC hdc);

// What a Windows conversion keeps that the OS/2 form cannot say: for each element of the result,
// the directory entry it came from, that entry's own depth and table, and its alpha pels; and the
// entries it left out, with the reason. It lives no longer than the file image it was made from.
typedef struct _WINCONVERSION {
    USHORT usDirType;  // the directory's type: 1 icon, 2 cursor
    LONG cElements;
    struct {
        LONG iEntry;
        USHORT cBitCount;
        ULONG cColors;
        BOOL fPng;
        USHORT xHotspot;  // the words at offsets 4 and 6 of its directory entry: a cursor's
        USHORT yHotspot;  // hotspot, counted from the top row
        // For an element whose transparency is an alpha channel: its cx x cy B, G, R, A pels,
        // bottom row first, in apbOwnPels or (past the copies' budget) in the file image; else
        // NULL.
        const BYTE* pbAlphaPels;
    } aElements[MAX_IMAGES];
    SKIPPEDIMAGE aSkipped[MAX_SKIPPED];
    LONG cSkipped;
    // The pels it made: the PNG entries' decoded ones and copies of 32-bit entries' own.
    std::vector<std::unique_ptr<BYTE[]>> apbOwnPels;
} WINCONVERSION;

// What the converted form of a Windows file of cbFile bytes may take: 8 MiB and twice the file's
// length, at most 96 MiB. Real files convert to about their own size, PNG entries to more.
inline uint64_t MaxConvertedBytes(ULONG cbFile) {
    const uint64_t cb = (8u << 20) + 2 * (uint64_t)cbFile;
    return cb < (96u << 20) ? cb : (96u << 20);
}

// Rewrites a Windows 3.x icon (fIcon) or cursor file as an OS/2 2.x single-image file (one image)
// or bitmap array (several), telling pconv what it kept and left out. *pcb holds pbWin's length
// on entry and the new buffer's length on return. The result comes from malloc and belongs to
// the caller; NULL only when it cannot be allocated. Entries that cannot be converted are left
// out; when none remains the result holds no bytes (*pcb = 0). Entries past the first MAX_IMAGES
// that can be converted, or past MAX_IMAGES that cannot, are not looked at, and the result holds
// no more than MaxConvertedBytes of the file's length. An icon's hotspot in the result is its
// centre; a cursor's comes from its directory entry.
PBYTE ConvertWinFile(const BYTE* pbWin, PULONG pcb, BOOL fIcon, WINCONVERSION* pconv);

// Adds an element that was walked over and not shown; a full list keeps its first MAX_SKIPPED.
void NoteSkipped(SKIPPEDIMAGE* aSkipped, LONG* pcSkipped, LONG iElement, PCSZ pszReason);

// The readers of the four OS/2 layouts. Each reads the cb bytes at pb and appends the images it
// takes to ptbl->aEntries from ptbl->cEntries on, composed over ptbl->backdrop; an image of type
// "CI" or "CP" is a colour image. An image whose headers, colour tables or pels lie outside the
// bytes, whose bitmaps cannot be made, or whose bitmaps would take the table's past
// CB_MAXIMAGEBITMAPS, is skipped and noted in ptbl->aSkipped.
void LoadOS2v1Image(PICONTABLE ptbl, const BYTE* pb, ULONG cb);
void LoadOS2v2Image(PICONTABLE ptbl, const BYTE* pb, ULONG cb);
void LoadOS2v1Array(PICONTABLE ptbl, const BYTE* pb, ULONG cb);
void LoadOS2v2Array(PICONTABLE ptbl, const BYTE* pb, ULONG cb);

#endif
