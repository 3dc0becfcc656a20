// The image table and the composition of each image from its mask and colour bitmaps.
#include <cstring>

#include "iconfile/iconfile_internal.h"

HAB hab = NULLHANDLE;
IMAGEENTRY aImages[MAX_IMAGES];
LONG cImages = 0;

HPS OpenMemoryPS(LONG cx, LONG cy, HDC* phdc) {
    *phdc = DevOpenDC(hab, OD_MEMORY, "*", 0, nullptr, NULLHANDLE);
    SIZEL sizl = {cx, cy};
    return GpiCreatePS(hab, *phdc, &sizl, PU_PELS | GPIF_DEFAULT | GPIT_MICRO | GPIA_ASSOC);
}

void CloseMemoryPS(HPS hps, HDC hdc) {
    GpiSetBitmap(hps, NULLHANDLE);
    GpiAssociate(hps, NULLHANDLE);
    DevCloseDC(hdc);
    GpiDestroyPS(hps);
}

void EmptyImageTable(void) {
    for (LONG i = 0; i < cImages; ++i) {
        GpiDeleteBitmap(aImages[i].hbmMask);
        if (aImages[i].hbmColor != NULLHANDLE) GpiDeleteBitmap(aImages[i].hbmColor);
        GpiDeleteBitmap(aImages[i].hbmImage);
    }
    std::memset(aImages, 0, sizeof aImages);
    cImages = 0;
}

// Each pel becomes ((reset colour AND upper mask half) OR colour) XOR lower mask half, the order
// real files keep their AND and XOR rows in: with white as foreground and black as background a
// mask bit stands for all ones or all zeros.
void ComposeImage(HBITMAP hbmMask, HBITMAP hbmColor, LONG cx, LONG cy, LONG iImage) {
    HDC hdc;
    HPS hps = OpenMemoryPS(cx, cy, &hdc);

    LONG alFormats[2] = {0, 0};
    GpiQueryDeviceBitmapFormats(hps, 2, alFormats);
    BITMAPINFOHEADER2 bmp;
    std::memset(&bmp, 0, sizeof bmp);
    bmp.cbFix = sizeof bmp;
    bmp.cx = (ULONG)cx;
    bmp.cy = (ULONG)cy;
    bmp.cPlanes = (USHORT)alFormats[0];
    bmp.cBitCount = (USHORT)alFormats[1];
    HBITMAP hbmImage = GpiCreateBitmap(hps, &bmp, 0, nullptr, nullptr);
    GpiSetBitmap(hps, hbmImage);

    GpiSetColor(hps, CLR_WHITE);
    GpiSetBackColor(hps, CLR_BLACK);
    GpiErase(hps);

    // Target corners are inclusive and the source's upper right is exclusive, so both rectangles
    // are (cx + 1) x (cy + 1) pels: copied pel for pel, the extra column and row clipped away.
    POINTL aptlUpper[4] = {{0, 0}, {cx, cy}, {0, cy}, {cx + 1, 2 * cy + 1}};
    POINTL aptlLower[4] = {{0, 0}, {cx, cy}, {0, 0}, {cx + 1, cy + 1}};
    GpiWCBitBlt(hps, hbmMask, 4, aptlUpper, ROP_SRCAND, BBO_OR);
    if (hbmColor != NULLHANDLE) GpiWCBitBlt(hps, hbmColor, 4, aptlLower, ROP_SRCPAINT, BBO_OR);
    GpiWCBitBlt(hps, hbmMask, 4, aptlLower, ROP_SRCINVERT, BBO_OR);

    CloseMemoryPS(hps, hdc);

    IMAGEENTRY* pimg = &aImages[iImage];
    pimg->cx = cx;
    pimg->cy = cy;
    pimg->hbmMask = hbmMask;
    pimg->hbmColor = hbmColor;
    pimg->hbmImage = hbmImage;
}
