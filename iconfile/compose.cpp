// The composition of each image from its mask and colour bitmaps over a backdrop, and the
// memory presentation spaces the decoder draws in.
#include <cstring>

#include "iconfile/iconfile_internal.h"

// The decoder has no anchor block of its own: it draws with the process's, whichever thread
// calls it.
HPS OpenMemoryPS(LONG cx, LONG cy, HDC* phdc) {
    const HAB hab = WinQueryAnchorBlock(HWND_DESKTOP);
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

void DeleteImageBitmaps(const ICONBITMAPS& entry) {
    GpiDeleteBitmap(entry.hbmMask);
    if (entry.hbmColor != NULLHANDLE) GpiDeleteBitmap(entry.hbmColor);
    if (entry.hbmImage != NULLHANDLE) GpiDeleteBitmap(entry.hbmImage);
    delete[] entry.pbAlphaPels;
}

void DeleteIconBitmaps(PICONTABLE ptbl) {
    for (LONG i = 0; i < ptbl->cEntries; ++i) DeleteImageBitmaps(ptbl->aEntries[i]);
    std::memset(ptbl->aEntries, 0, sizeof ptbl->aEntries);
    ptbl->cEntries = 0;
}

namespace {

// Fills the cx x cy bitmap selected in hps with the backdrop, in RGB mode.
void FillBackdrop(HPS hps, LONG cx, LONG cy, PCBACKDROP pbd) {
    GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
    RECTL rcl = {0, 0, cx, cy};
    WinFillRect(hps, &rcl, (LONG)(pbd->rgbLight & 0xFFFFFF));
    // No bitmap side exceeds 0xFFFF, so a larger square changes nothing and cannot overflow.
    const LONG cxSquare = pbd->cxSquare < 0x10000 ? pbd->cxSquare : 0x10000;
    if (cxSquare <= 0) return;
    for (LONG y = 0; y < cy; y += cxSquare) {
        // The dark squares of a row begin one square in on every other row.
        for (LONG x = (y / cxSquare) % 2 ? 0 : cxSquare; x < cx; x += 2 * cxSquare) {
            rcl = {x, y, x + cxSquare, y + cxSquare};
            WinFillRect(hps, &rcl, (LONG)(pbd->rgbDark & 0xFFFFFF));
        }
    }
}

// A new cx x cy bitmap in the display's format, selected in a new memory presentation space with
// white as foreground and black as background, so that a mask bit stands for all ones or all
// zeros; NULLHANDLE, with nothing left open, when either cannot be made.
HBITMAP BeginComposition(LONG cx, LONG cy, HPS* phps, HDC* phdc, BITMAPINFOHEADER2* pbmp) {
    *phps = OpenMemoryPS(cx, cy, phdc);
    LONG alFormats[2] = {0, 0};
    GpiQueryDeviceBitmapFormats(*phps, 2, alFormats);
    std::memset(pbmp, 0, sizeof *pbmp);
    pbmp->cbFix = sizeof *pbmp;
    pbmp->cx = (ULONG)cx;
    pbmp->cy = (ULONG)cy;
    pbmp->cPlanes = (USHORT)alFormats[0];
    pbmp->cBitCount = (USHORT)alFormats[1];
    const HBITMAP hbmImage = GpiCreateBitmap(*phps, pbmp, 0, nullptr, nullptr);
    if (hbmImage == NULLHANDLE || GpiSetBitmap(*phps, hbmImage) == HBM_ERROR) {
        if (hbmImage != NULLHANDLE) GpiDeleteBitmap(hbmImage);
        CloseMemoryPS(*phps, *phdc);
        return NULLHANDLE;
    }
    GpiSetColor(*phps, CLR_WHITE);
    GpiSetBackColor(*phps, CLR_BLACK);
    return hbmImage;
}

// The general path: the fill and the three blits, which also clip bitmaps of other sizes.
void ComposeByBlits(HPS hps, HBITMAP hbmMask, HBITMAP hbmColor, LONG cx, LONG cy, PCBACKDROP pbd) {
    FillBackdrop(hps, cx, cy, pbd);
    // Target corners are inclusive and the source's upper right is exclusive, so both rectangles
    // are (cx + 1) x (cy + 1) pels: copied pel for pel, the extra column and row clipped away.
    POINTL aptlUpper[4] = {{0, 0}, {cx, cy}, {0, cy}, {cx + 1, 2 * cy + 1}};
    POINTL aptlLower[4] = {{0, 0}, {cx, cy}, {0, 0}, {cx + 1, cy + 1}};
    GpiWCBitBlt(hps, hbmMask, 4, aptlUpper, ROP_SRCAND, BBO_OR);
    if (hbmColor != NULLHANDLE) GpiWCBitBlt(hps, hbmColor, 4, aptlLower, ROP_SRCPAINT, BBO_OR);
    GpiWCBitBlt(hps, hbmMask, 4, aptlLower, ROP_SRCINVERT, BBO_OR);
}

}  // namespace

// Each pel becomes ((backdrop AND upper mask half) OR colour) XOR lower mask half, the order
// real files keep their AND and XOR rows in. Bitmaps of the image's own size are composed in one
// pass over the rows, any others by the blits.
HBITMAP ComposeImage(HBITMAP hbmMask, HBITMAP hbmColor, LONG cx, LONG cy, PCBACKDROP pbd, const BYTE* pbAlphaPels) {
    HPS hps;
    HDC hdc;
    BITMAPINFOHEADER2 bmp;
    HBITMAP hbmImage = BeginComposition(cx, cy, &hps, &hdc, &bmp);
    if (hbmImage == NULLHANDLE) return NULLHANDLE;
    if (pbAlphaPels) {
        if (!GpiBlendIconImage(hps, pbAlphaPels, pbd->rgbLight, pbd->rgbDark, pbd->cxSquare)) {
            GpiSetBitmap(hps, NULLHANDLE);
            GpiDeleteBitmap(hbmImage);
            hbmImage = NULLHANDLE;
        }
    } else if (!GpiComposeIconImage(hps, hbmMask, hbmColor, pbd->rgbLight, pbd->rgbDark, pbd->cxSquare)) {
        ComposeByBlits(hps, hbmMask, hbmColor, cx, cy, pbd);
    }
    CloseMemoryPS(hps, hdc);
    return hbmImage;
}

HBITMAP ComposeImageByBlits(HBITMAP hbmMask, HBITMAP hbmColor, LONG cx, LONG cy, PCBACKDROP pbd) {
    HPS hps;
    HDC hdc;
    BITMAPINFOHEADER2 bmp;
    const HBITMAP hbmImage = BeginComposition(cx, cy, &hps, &hdc, &bmp);
    if (hbmImage == NULLHANDLE) return NULLHANDLE;
    ComposeByBlits(hps, hbmMask, hbmColor, cx, cy, pbd);
    CloseMemoryPS(hps, hdc);
    return hbmImage;
}
