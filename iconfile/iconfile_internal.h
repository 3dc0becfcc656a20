// What the files of iconfile share among themselves.
#ifndef TARVELO_ICONFILE_INTERNAL_H
#define TARVELO_ICONFILE_INTERNAL_H

#include "iconfile/iconfile.h"

// A memory device context compatible with the display and a cx x cy pel presentation space
// associated with it; CloseMemoryPS deselects the bitmap and releases both.
HPS OpenMemoryPS(LONG cx, LONG cy, HDC* phdc);
void CloseMemoryPS(HPS hps, HDC hdc);

// Deletes the bitmaps (mask, colour, image) of the first cEntries entries and zeroes them.
void DeleteImages(PIMAGEENTRY aEntries, LONG cEntries);

// ConvertWinIcon (fIcon) or ConvertWinCursor, which also hands back the alpha pels of the images
// in *papbAlpha unless it is NULL.
PBYTE ConvertWindowsFile(const BYTE* pbWin, PULONG pcb, BOOL fIcon, ALPHAPELS* papbAlpha);

// Recognises the cb bytes at pb and loads their images into the empty table ptbl, setting its
// format flags. A Windows file is converted first: *ppbConverted then receives the converted
// buffer (from malloc, the caller's; NULL when it could not be made) and *pcbConverted its
// length; for an OS/2 file *ppbConverted is NULL.
ICONSTATUS ReadIconImages(const BYTE* pb, ULONG cb, BOOL fIconFile, PICONTABLE ptbl, PBYTE* ppbConverted,
                          PULONG pcbConverted);

// The pels, alpha and inverted count of one composed entry; FALSE when they cannot be read.
BOOL QueryEntryPels(const IMAGEENTRY& entry, DecodedImage& image);

#endif
