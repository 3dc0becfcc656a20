// The viewer's images: those of the file LoadIconFile last loaded, each with the place where the
// client draws it. Filled from the decoder; the client, the Open command and the construction
// view read it.
#ifndef TARVELO_PROGRAM_IMAGES_H
#define TARVELO_PROGRAM_IMAGES_H

#include "iconfile/iconfile.h"
#include "os2.h"

// An image as the decoder made its bitmaps (ICONBITMAPS: hbmImage composed over the viewer's
// backdrop), and where the client draws it.
typedef struct _IMAGEENTRY : ICONBITMAPS {
    RECTL rclImage;  // where the client draws it (LayoutImages)
    POINTL aptlBevel[8];
} IMAGEENTRY;
typedef IMAGEENTRY* PIMAGEENTRY;

// Entries 0 to cImages - 1 are valid, the rest are zero.
extern IMAGEENTRY aImages[MAX_IMAGES];
extern LONG cImages;
// The images the loaded file lists, which may be more than the table holds (MAX_IMAGES).
extern LONG cImagesInFile;
// The layout of the loaded file, for the title; ICONFORMAT_UNKNOWN before the first.
extern ICONFORMAT fmtFile;

// Reads the file and loads its images into the table, composed over the viewer's backdrop.
// fIconFile selects the Windows converter (icon or cursor). Only ICON_OK replaces the previous
// images and fmtFile; any other status leaves them as they were.
ICONSTATUS LoadIconFile(PCSZ pszFileName, BOOL fIconFile);

// The step of LoadIconFile after the read: the cb bytes at pb, which stay the caller's.
ICONSTATUS LoadIconBuffer(const BYTE* pb, ULONG cb, BOOL fIconFile);

// Sets the viewer's backdrop (solid white at start) and composes the table's images over it
// again, keeping their mask and colour bitmaps.
void SetImageBackdrop(PCBACKDROP pbd);

// Deletes every image's bitmaps and empties the table (the client's WM_DESTROY).
void ReleaseIconFile(void);

// The pels of aImages[iImage]; FALSE when iImage is not a valid entry.
BOOL QueryImagePels(LONG iImage, DecodedImage& image);
// The same image composed over white, whatever the viewer's backdrop, so that its inverting pels
// show as they look over white (what other programs get when it is copied); its alpha and own
// colours as QueryImagePels gives them.
BOOL QueryImagePelsOverWhite(LONG iImage, DecodedImage& image);
// The same image composed over the backdrop given, whatever the viewer's.
BOOL QueryImagePelsOver(LONG iImage, PCBACKDROP pbd, DecodedImage& image);

// One pel of an image as the file makes it: the colour shown where it is opaque (the file's own
// colour where it has alpha), its alpha, and whether it inverts what lies under it.
typedef struct _PELINFO {
    ULONG rgb;      // 0x00RRGGBB; 0 for a transparent or inverting pel
    BYTE bAlpha;    // 0 where transparent, 255 where opaque or inverting
    BOOL fInverts;  // AND 1 and XOR 1: the backdrop shows inverted
} PELINFO;
typedef PELINFO* PPELINFO;

// The pel of aImages[iImage] at x, y, counted from its top-left pel; FALSE when there is none.
BOOL QueryImagePel(LONG iImage, LONG x, LONG y, PPELINFO ppel);

#endif
