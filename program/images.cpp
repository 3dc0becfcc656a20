// The viewer's image table, filled from the decoder: the decoded bitmaps move into it, and only
// a load that succeeds replaces what it holds.
#include "program/images.h"

#include <cstdlib>
#include <cstring>

IMAGEENTRY aImages[MAX_IMAGES];
LONG cImages = 0;
ICONFORMAT fmtFile = ICONFORMAT_UNKNOWN;

// What the images are composed over.
static BACKDROP bdImages = {0xFFFFFF, 0xFFFFFF, 0};

static void DeleteEntries(void) {
    LONG i;

    for (i = 0; i < cImages; i++) DeleteImageBitmaps(aImages[i]);
    memset(aImages, 0, sizeof(aImages));
    cImages = 0;
}

// The decoded bitmaps become the table's, which loses its old ones.
static void TakeBitmaps(const ICONTABLE* ptbl) {
    LONG i;

    DeleteEntries();
    for (i = 0; i < ptbl->cEntries; i++) (ICONBITMAPS&)aImages[i] = ptbl->aEntries[i];
    cImages = ptbl->cEntries;
    fmtFile = ptbl->format;
}

ICONSTATUS LoadIconBuffer(const BYTE* pb, ULONG cb, BOOL fIconFile) {
    ICONTABLE tbl;
    ICONSTATUS status = DecodeIconBitmaps(pb, cb, fIconFile, &bdImages, &tbl);

    if (status != ICON_OK) {
        DeleteIconBitmaps(&tbl);
        return status;
    }
    TakeBitmaps(&tbl);
    return ICON_OK;
}

ICONSTATUS LoadIconFile(PCSZ pszFileName, BOOL fIconFile) {
    PBYTE pb;
    ULONG cb;
    ICONSTATUS status = ReadIconFile(pszFileName, &pb, &cb);

    if (status != ICON_OK) return status;
    status = LoadIconBuffer(pb, cb, fIconFile);
    free(pb);
    return status;
}

void SetImageBackdrop(PCBACKDROP pbd) {
    LONG i;

    bdImages = *pbd;
    for (i = 0; i < cImages; i++) {
        PIMAGEENTRY pImage = &aImages[i];
        HBITMAP hbmImage =
            ComposeImage(pImage->hbmMask, pImage->hbmColor, pImage->cx, pImage->cy, &bdImages, pImage->pbAlphaPels);

        if (hbmImage == NULLHANDLE) continue;
        GpiDeleteBitmap(pImage->hbmImage);
        pImage->hbmImage = hbmImage;
    }
}

void ReleaseIconFile(void) { DeleteEntries(); }

BOOL QueryImagePels(LONG iImage, DecodedImage& image) {
    if (iImage < 0 || iImage >= cImages) return FALSE;
    return QueryBitmapPels(aImages[iImage], image);
}

BOOL QueryImagePelsOverWhite(LONG iImage, DecodedImage& image) {
    static const BACKDROP bdWhite = {0xFFFFFF, 0xFFFFFF, 0};
    if (iImage < 0 || iImage >= cImages) return FALSE;
    ICONBITMAPS entry = aImages[iImage];
    entry.hbmImage = ComposeImage(entry.hbmMask, entry.hbmColor, entry.cx, entry.cy, &bdWhite, entry.pbAlphaPels);
    BOOL fOk = entry.hbmImage != NULLHANDLE && QueryBitmapPels(entry, image);
    if (entry.hbmImage != NULLHANDLE) GpiDeleteBitmap(entry.hbmImage);
    return fOk;
}
