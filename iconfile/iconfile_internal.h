// What the files of iconfile share among themselves.
#ifndef TARVELO_ICONFILE_INTERNAL_H
#define TARVELO_ICONFILE_INTERNAL_H

#include <memory>
#include <vector>

#include "iconfile/iconfile.h"

// A memory device context compatible with the display and a cx x cy pel presentation space
// associated with it; CloseMemoryPS deselects the bitmap and releases both.
HPS OpenMemoryPS(LONG cx, LONG cy, HDC* phdc);
void CloseMemoryPS(HPS hps, HDC hdc);

// Deletes the bitmaps (mask, colour, image) of the first cEntries entries and zeroes them.
void DeleteImages(PIMAGEENTRY aEntries, LONG cEntries);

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
        // For an element whose transparency is an alpha channel: its cx x cy B, G, R, A pels,
        // bottom row first, in the file image or in apbPngPels; else NULL.
        const BYTE* pbAlphaPels;
    } aElements[MAX_IMAGES];
    SKIPPEDIMAGE aSkipped[MAX_SKIPPED];
    LONG cSkipped;
    std::vector<std::unique_ptr<BYTE[]>> apbPngPels;  // the PNG entries' decoded pels
} WINCONVERSION;

// ConvertWinIcon (fIcon) or ConvertWinCursor, telling pconv what it kept and left out.
PBYTE ConvertWinFile(const BYTE* pbWin, PULONG pcb, BOOL fIcon, WINCONVERSION* pconv);

// Adds an element that was walked over and not shown; a full list keeps its first MAX_SKIPPED.
void NoteSkipped(SKIPPEDIMAGE* aSkipped, LONG* pcSkipped, LONG iElement, PCSZ pszReason);

// Recognises the cb bytes at pb and loads their images into the empty table ptbl, setting its
// format flags. A Windows file is converted first: *ppbConverted then receives the converted
// buffer (from malloc, the caller's; NULL when it could not be made) and *pcbConverted its
// length; for an OS/2 file *ppbConverted is NULL. The table's aInfo and aSkipped then speak of
// the Windows file's own directory entries.
ICONSTATUS ReadIconImages(const BYTE* pb, ULONG cb, BOOL fIconFile, PICONTABLE ptbl, PBYTE* ppbConverted,
                          PULONG pcbConverted);

// The pels, alpha and inverted count of one composed entry; FALSE when they cannot be read.
BOOL QueryEntryPels(const IMAGEENTRY& entry, DecodedImage& image);

#endif
