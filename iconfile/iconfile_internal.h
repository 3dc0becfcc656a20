// What the files of iconfile share among themselves.
#ifndef TARVELO_ICONFILE_INTERNAL_H
#define TARVELO_ICONFILE_INTERNAL_H

#include "iconfile/iconfile.h"

// A memory device context compatible with the display and a cx x cy pel presentation space
// associated with it; CloseMemoryPS deselects the bitmap and releases both.
HPS OpenMemoryPS(LONG cx, LONG cy, HDC* phdc);
void CloseMemoryPS(HPS hps, HDC hdc);

// Deletes the bitmaps of entries 0 to cImages - 1 (mask, colour, image), then zeroes the table
// and cImages.
void EmptyImageTable(void);

// Recognises the cb bytes at pb (taken over) and loads their images into the empty table; sets
// the format flags. Returns the buffer that now holds the file: pb, or for a Windows file its
// converted form (NULL when that could not be allocated); *pcb is its length.
PBYTE ReadIconImages(PBYTE pb, PULONG pcb, BOOL fIconFile);

#endif
