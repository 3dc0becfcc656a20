// Icon and pointer files: the image table, loading and recognition, the Windows converters and
// the composition of each image. Plain procedures and program-wide variables.
#ifndef TARVELO_ICONFILE_H
#define TARVELO_ICONFILE_H

#include <cstdint>
#include <vector>

#include "os2.h"

#define MAX_IMAGES 32

typedef struct _IMAGEENTRY {
    HBITMAP hbmImage;   // the composed image, cx x cy, display format
    HBITMAP hbmMask;    // 1 bit per pel, cx x 2cy: lower half ANDed, upper half XORed
    HBITMAP hbmColor;   // cx x cy, or NULLHANDLE for a monochrome image
    RECTL rclImage;     // where the client draws it (LayoutImages)
    POINTL aptlBevel[8];
    LONG cx;
    LONG cy;
} IMAGEENTRY;
typedef IMAGEENTRY* PIMAGEENTRY;

// The program's anchor block: main assigns it from WinInitialize (so do the export tool and tests).
extern HAB hab;

// The images of the current file: entries 0 to cImages - 1 are valid, the rest are zero.
extern IMAGEENTRY aImages[MAX_IMAGES];
extern LONG cImages;

// The current file's bytes (its converted form for a Windows file), from malloc; NULL at start.
// Nothing reads it after the images exist; ReleaseIconFile frees it.
extern PBYTE pbFile;
extern BOOL fOS2v2Format;  // OS/2 2.x, or converted into it
extern BOOL fWinFormat;    // Windows 3.x

// TRUE when the text from the name's last "." on is ".ico" in any ASCII letter case; FALSE when
// the name has no ".". This decides fIconFile for the viewer's Open command and the export tool.
BOOL IsIconFileName(PCSZ pszName);

// Reads the file (a name relative to the current directory, or a path) and loads its images.
// A file that cannot be opened or read in full changes nothing; one that is read replaces the
// previous images, buffer and flags, even when it yields no image. fIconFile selects the colour
// type the readers accept ("CI" when set, else "CP") and the Windows converter.
void LoadIconFile(PCSZ pszFileName, BOOL fIconFile);

// The step of LoadIconFile after the read: deletes the previous images, recognises and loads pb,
// then frees the previous pbFile and keeps pb (or its converted form) as pbFile. Takes over pb,
// which must come from malloc; cb is the number of bytes in it.
void LoadIconBuffer(PBYTE pb, ULONG cb, BOOL fIconFile);

// Deletes every image's bitmaps, empties the table and frees pbFile (the client's WM_DESTROY).
void ReleaseIconFile(void);

// The readers of the four OS/2 layouts. Each reads the cb bytes at pb and appends the images it
// takes to aImages from cImages on; usColorType (BFT_COLORICON or BFT_COLORPOINTER) marks a
// colour image. An image whose headers, colour tables or pels lie outside the bytes, or whose
// bitmaps cannot be made, is skipped.
void LoadOS2v1Image(PBYTE pb, ULONG cb, USHORT usColorType);
void LoadOS2v2Image(PBYTE pb, ULONG cb, USHORT usColorType);
void LoadOS2v1Array(PBYTE pb, ULONG cb, USHORT usColorType);
void LoadOS2v2Array(PBYTE pb, ULONG cb, USHORT usColorType);

// Rewrite a Windows 3.x icon or cursor file as an OS/2 2.x single-image file (one image) or
// bitmap array (several). They take over pbWin (from malloc) and free it; *pcb holds its length
// on entry and the new buffer's length on return. The result comes from malloc and belongs to the
// caller; NULL only when it cannot be allocated. Entries that cannot be converted are left out;
// when none remains the result holds no bytes (*pcb = 0).
PBYTE ConvertWinIcon(PBYTE pbWin, PULONG pcb);
PBYTE ConvertWinCursor(PBYTE pbWin, PULONG pcb);

// Composes hbmMask (and hbmColor, unless NULLHANDLE) into a cx x cy display bitmap and stores
// all three and the size in aImages[iImage], which then owns the bitmaps. Neither bitmap may be
// selected into a presentation space. Changes neither cImages nor the layout fields.
void ComposeImage(HBITMAP hbmMask, HBITMAP hbmColor, LONG cx, LONG cy, LONG iImage);

// Pels of a composed image, 0x00RRGGBB, bottom row first (cx per row).
struct DecodedImage {
    LONG cx = 0;
    LONG cy = 0;
    BOOL fColor = FALSE;  // it had a colour bitmap
    std::vector<uint32_t> pels;
    std::vector<uint8_t> alpha;  // per pel: 0 where the mask says transparent, else 255
    ULONG cInverted = 0;         // pels whose mask inverts what lies under them
};

// The composed pels of aImages[iImage]; FALSE when iImage is not a valid entry.
BOOL QueryImagePels(LONG iImage, DecodedImage& image);

// Decodes the images of the cb bytes at pb (any layout LoadIconFile reads) through the same
// readers and composition, without touching the current images: aImages, cImages, pbFile
// and the flags are left exactly as they were. Returns the number of images in out.
ULONG DecodeIconImages(const BYTE* pb, ULONG cb, BOOL fIconFile, std::vector<DecodedImage>& out);

#endif
