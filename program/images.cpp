// The viewer's image table, filled from the decoder: the decoded bitmaps move into it, and only
// a load that succeeds replaces what it holds.
#include "program/images.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "program/handles.h"

IMAGEENTRY aImages[MAX_IMAGES];
LONG cImages = 0;
LONG cImagesInFile = 0;
ICONFORMAT fmtFile = ICONFORMAT_UNKNOWN;

// What the images are composed over.
static BACKDROP bdImages = {0xFFFFFF, 0xFFFFFF, 0};

// The bitmaps are deleted while cImages still bounds the loop. Clearing the whole array then keeps
// the entries past cImages zero, while fmtFile stays as it was.
static void DeleteEntries(void) {
    LONG i;

    for (i = 0; i < cImages; i++) DeleteImageBitmaps(aImages[i]);
    memset(aImages, 0, sizeof(aImages));
    cImages = 0;
    cImagesInFile = 0;
}

// The decoded bitmaps become the table's, which loses its old ones.
static void TakeBitmaps(const ICONTABLE* ptbl) {
    LONG i;

    DeleteEntries();
    // Only the ICONBITMAPS base is assigned, so rclImage and aptlBevel stay zero until a layout
    // fills them. The handles now belong to aImages, and the caller must not delete ptbl's
    // bitmaps.
    for (i = 0; i < ptbl->cEntries; i++) (ICONBITMAPS&)aImages[i] = ptbl->aEntries[i];
    cImages = ptbl->cEntries;
    fmtFile = ptbl->format;
}

ICONSTATUS LoadIconBuffer(const BYTE* pb, ULONG cb, BOOL fIconFile) {
    ICONTABLE tbl;
    ICONSTATUS status = DecodeIconBitmaps(pb, cb, fIconFile, &bdImages, &tbl);

    // The table has not been touched yet, so a failed decode drops only what tbl holds.
    if (status != ICON_OK) {
        DeleteIconBitmaps(&tbl);
        return status;
    }
    TakeBitmaps(&tbl);
    // This must follow TakeBitmaps, whose DeleteEntries zeroes the count. The maximum keeps it
    // from falling below the number of images held.
    cImagesInFile = std::max<LONG>(cImages, CountListedImages(pb, cb, tbl.format));
    return ICON_OK;
}

ICONSTATUS LoadIconFile(PCSZ pszFileName, BOOL fIconFile) {
    PBYTE pb;
    ULONG cb;
    ICONSTATUS status = ReadIconFile(pszFileName, &pb, &cb);

    if (status != ICON_OK) return status;
    status = LoadIconBuffer(pb, cb, fIconFile);
    // LoadIconBuffer leaves the bytes with its caller, so they are freed whether it succeeds or
    // not.
    free(pb);
    return status;
}

void SetImageBackdrop(PCBACKDROP pbd) {
    LONG i;

    // The copy is kept, so later loads compose over this backdrop too.
    bdImages = *pbd;
    for (i = 0; i < cImages; i++) {
        PIMAGEENTRY pImage = &aImages[i];
        HBITMAP hbmImage =
            ComposeImage(pImage->hbmMask, pImage->hbmColor, pImage->cx, pImage->cy, &bdImages, pImage->pbAlphaPels);

        // The new bitmap is made before the old one goes: an image that cannot be composed keeps
        // its former picture and a valid handle.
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
    return QueryImagePelsOver(iImage, &bdWhite, image);
}

BOOL QueryImagePelsOver(LONG iImage, PCBACKDROP pbd, DecodedImage& image) {
    if (iImage < 0 || iImage >= cImages) return FALSE;
    // The copy shares its mask, colour bitmap and alpha pels with the table. Only the hbmImage put
    // into it next is its own, hence the single delete below.
    ICONBITMAPS entry = aImages[iImage];
    entry.hbmImage = ComposeImage(entry.hbmMask, entry.hbmColor, entry.cx, entry.cy, pbd, entry.pbAlphaPels);
    BOOL fOk = entry.hbmImage != NULLHANDLE && QueryBitmapPels(entry, image);
    if (entry.hbmImage != NULLHANDLE) GpiDeleteBitmap(entry.hbmImage);
    return fOk;
}

// One row of the bitmap selected in hps, in cBitCount bits per pel, into pb (room for 4 bytes at
// 32 bits, 1 at 1 bit, for the pel x).
static BOOL QueryBitmapRow(HPS hps, LONG cx, LONG y, USHORT cBitCount, PBYTE pb) {
    struct {
        BITMAPINFOHEADER2 bmi;
        // Room for the two colours that a query at 1 bit per pel writes after the header.
        RGB2 argb[2];
    } info;

    memset(&info, 0, sizeof(info));
    info.bmi.cbFix = sizeof(info.bmi);
    info.bmi.cx = (ULONG)cx;
    info.bmi.cy = 1;
    info.bmi.cPlanes = 1;
    info.bmi.cBitCount = cBitCount;
    return GpiQueryBitmapBits(hps, y, 1, pb, (PBITMAPINFO2)&info) == 1;
}

// The leftmost pel is the high bit of its byte: x = 10 reads byte 1, shifted right by 5.
static BOOL MaskBit(const BYTE* pbRow, LONG x) { return (pbRow[x / 8] >> (7 - x % 8)) & 1; }

BOOL QueryImagePel(LONG iImage, LONG x, LONG y, PPELINFO ppel) {
    const IMAGEENTRY* pImage;
    BITMAPINFOHEADER bmpMask = {};
    HDC hdc;
    HPS hps;
    SIZEL sizl = {1, 1};
    LONG yRow, cxMask, cyMask;
    BOOL fOk, fAnd, fXor;

    if (iImage < 0 || iImage >= cImages) return FALSE;
    pImage = &aImages[iImage];
    if (x < 0 || y < 0 || x >= pImage->cx || y >= pImage->cy) return FALSE;
    bmpMask.cbFix = sizeof(bmpMask);
    if (!GpiQueryBitmapParameters(pImage->hbmMask, &bmpMask)) return FALSE;
    cxMask = bmpMask.cx;
    cyMask = bmpMask.cy;
    // Bitmap rows count from the bottom. A mask of another size than cx x 2cy leaves the pels it
    // does not reach as the composition does: the backdrop kept (AND 1), nothing inverted (XOR 0).
    yRow = pImage->cy - 1 - y;
    // Rows are padded to 4 bytes, which cxMask / 8 + 4 always covers: 33 pels need 8 bytes and get
    // 4 + 4.
    std::vector<BYTE> abAnd((size_t)cxMask / 8 + 4, 0xFF), abXor(abAnd.size(), 0), abPels((size_t)pImage->cx * 4);

    hdc = DevOpenDC(hab, OD_MEMORY, "*", 0, NULL, NULLHANDLE);
    hps = GpiCreatePS(hab, hdc, &sizl, PU_PELS | GPIF_DEFAULT | GPIT_MICRO | GPIA_ASSOC);
    // The mask stacks the AND rows above the XOR rows, counted from the bottom: with cy = 32, y =
    // 0 gives yRow 31, AND row 63 and XOR row 31. A row past cyMask is not queried and keeps its
    // preset bytes.
    fOk = GpiSetBitmap(hps, pImage->hbmMask) != HBM_ERROR &&
          (pImage->cy + yRow >= cyMask || QueryBitmapRow(hps, cxMask, pImage->cy + yRow, 1, abAnd.data())) &&
          (yRow >= cyMask || QueryBitmapRow(hps, cxMask, yRow, 1, abXor.data())) &&
          GpiSetBitmap(hps, pImage->hbmImage) != HBM_ERROR && QueryBitmapRow(hps, pImage->cx, yRow, 32, abPels.data());
    // Reached on failure too: a bitmap left selected here could not be selected elsewhere or
    // deleted.
    GpiSetBitmap(hps, NULLHANDLE);
    GpiAssociate(hps, NULLHANDLE);
    DevCloseDC(hdc);
    GpiDestroyPS(hps);
    if (!fOk) return FALSE;

    // The test on x is needed besides the presets, since a queried row may overwrite the padding
    // bits past cxMask.
    fAnd = x >= cxMask || MaskBit(abAnd.data(), x);
    fXor = x < cxMask && MaskBit(abXor.data(), x);
    *ppel = {};
    // Alpha pels, stored B, G, R, A with the bottom row first, take precedence over the mask, so
    // such an image never reports inversion.
    if (pImage->pbAlphaPels) {
        const BYTE* pb = pImage->pbAlphaPels + ((size_t)yRow * pImage->cx + x) * 4;
        ppel->bAlpha = pb[3];
        if (ppel->bAlpha) ppel->rgb = ((ULONG)pb[2] << 16) | ((ULONG)pb[1] << 8) | pb[0];
    } else if (fAnd) {
        ppel->fInverts = fXor;
        ppel->bAlpha = fXor ? 255 : 0;
    } else {
        // AND 0 hides the backdrop, so the composed picture holds the image's own colour here.
        const BYTE* pb = &abPels[(size_t)x * 4];
        ppel->bAlpha = 255;
        ppel->rgb = ((ULONG)pb[2] << 16) | ((ULONG)pb[1] << 8) | pb[0];
    }
    return TRUE;
}
