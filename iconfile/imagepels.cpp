// The composed pels of images: for the export tool, and for callers such as the window system
// that need an icon decoded without disturbing the images of the current file.
#include <cstdlib>
#include <cstring>

#include "iconfile/iconfile_internal.h"

BOOL QueryImagePels(LONG iImage, DecodedImage& image) {
    if (iImage < 0 || iImage >= cImages || aImages[iImage].hbmImage == NULLHANDLE) return FALSE;
    const IMAGEENTRY* pimg = &aImages[iImage];
    HDC hdc;
    HPS hps = OpenMemoryPS(pimg->cx, pimg->cy, &hdc);
    GpiSetBitmap(hps, pimg->hbmImage);
    BITMAPINFOHEADER2 bmi;
    std::memset(&bmi, 0, sizeof bmi);
    bmi.cbFix = sizeof bmi;
    bmi.cx = (ULONG)pimg->cx;
    bmi.cy = (ULONG)pimg->cy;
    bmi.cPlanes = 1;
    bmi.cBitCount = 32;
    std::vector<BYTE> abRows((size_t)pimg->cx * (size_t)pimg->cy * 4);
    const LONG cRows = GpiQueryBitmapBits(hps, 0, pimg->cy, abRows.data(), (PBITMAPINFO2)&bmi);
    CloseMemoryPS(hps, hdc);
    if (cRows != pimg->cy) return FALSE;

    image.cx = pimg->cx;
    image.cy = pimg->cy;
    image.fColor = pimg->hbmColor != NULLHANDLE;
    image.pels.resize((size_t)pimg->cx * (size_t)pimg->cy);
    for (size_t i = 0; i < image.pels.size(); ++i) {
        const BYTE* p = &abRows[4 * i];
        image.pels[i] = ((uint32_t)p[2] << 16) | ((uint32_t)p[1] << 8) | p[0];
    }
    return TRUE;
}

ULONG DecodeIconImages(const BYTE* pb, ULONG cb, BOOL fIconFile, std::vector<DecodedImage>& out) {
    out.clear();
    PBYTE pbCopy = (PBYTE)std::malloc(cb ? cb : 1);
    if (!pbCopy) return 0;
    if (cb) std::memcpy(pbCopy, pb, cb);

    IMAGEENTRY aSaved[MAX_IMAGES];
    std::memcpy(aSaved, aImages, sizeof aImages);
    const LONG cSaved = cImages;
    const BOOL fSavedOS2v2 = fOS2v2Format;
    const BOOL fSavedWin = fWinFormat;
    std::memset(aImages, 0, sizeof aImages);
    cImages = 0;

    pbCopy = ReadIconImages(pbCopy, &cb, fIconFile);
    for (LONG i = 0; i < cImages; ++i) {
        DecodedImage image;
        if (QueryImagePels(i, image)) out.push_back(std::move(image));
    }
    EmptyImageTable();
    std::free(pbCopy);

    std::memcpy(aImages, aSaved, sizeof aImages);
    cImages = cSaved;
    fOS2v2Format = fSavedOS2v2;
    fWinFormat = fSavedWin;
    return (ULONG)out.size();
}
