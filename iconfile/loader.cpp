// Decoding a file: read it whole, recognise its layout, convert a Windows file, walk the images,
// create their bitmaps and have each composed into an image table.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <vector>

#include "iconfile/bytereader.h"
#include "iconfile/iconfile_internal.h"
#include "iconfile/os2headers.h"

namespace {

// Where one image's headers lie in the two OS/2 formats, counted from its mask file header.
struct OS2FORMAT {
    ULONG cbFileHeader;  // BITMAPFILEHEADER or BITMAPFILEHEADER2
    ULONG cbRgb;         // RGB or RGB2
    ULONG cbFix;         // what a single-image file must hold at offset 14
    BOOL fOS2v2;
};
const OS2FORMAT fmtOS2v1 = {sizeof(BITMAPFILEHEADER), sizeof(RGB), CB_INFOHEADER1, FALSE};
const OS2FORMAT fmtOS2v2 = {sizeof(BITMAPFILEHEADER2), sizeof(RGB2), CB_INFOHEADER2, TRUE};

// Why an element is skipped.
constexpr PCSZ SKIP_OUTSIDE = "lies outside the file";
constexpr PCSZ SKIP_INFOHEADER = "has an information header of unknown length";
constexpr PCSZ SKIP_SIZE = "has a width or height of 0 or over 65535";
constexpr PCSZ SKIP_MASKDEPTH = "has a mask of more than 1 bit per pel";
constexpr PCSZ SKIP_BITCOUNT = "has bits per pel other than 1 to 32";
constexpr PCSZ SKIP_BITS = "has a colour table or pels outside the file";
constexpr PCSZ SKIP_BUDGET = "would take the bitmaps of the file past 16 MiB";
constexpr PCSZ SKIP_BITMAP = "has bitmaps that cannot be made";

BOOL IsInfoHeaderSize(ULONG cbFix) { return cbFix == CB_INFOHEADER1 || IsInfoHeader2Size(cbFix); }

// The bytes the raster core keeps for a cx x cy bitmap: the raw bits of a monochrome one, display
// pels of any other. Both sides are at most 0xFFFF.
uint64_t BitmapBytes(uint64_t cx, uint64_t cy, ULONG cBitCount) {
    return cBitCount == 1 ? RowBytes(cx, 1) * cy : 4 * cx * cy;
}

// A file header of the format's version, a 1.x one in the form of a 2.x one. NULL, or why it
// cannot be read.
PCSZ ReadImageFileHeader(BYTEREADER* prdr, uint64_t off, const OS2FORMAT& fmt, BITMAPFILEHEADER2* phdr) {
    if (fmt.fOS2v2) {
        if (ReadFileHeader2(prdr, off, phdr)) return nullptr;
        return InBuffer(prdr, off, 18) && !IsInfoHeader2Size(ReadULong(prdr, off + 14)) ? SKIP_INFOHEADER
                                                                                        : SKIP_OUTSIDE;
    }
    BITMAPFILEHEADER hdr;
    if (!ReadFileHeader(prdr, off, &hdr)) return SKIP_OUTSIDE;
    *phdr = WidenFileHeader(hdr);
    return nullptr;
}

// An information header as bitmap creation reads it: by its cbFix, a 1.x one in the form of a
// 2.x one. NULL, or why it cannot be read.
PCSZ ReadAnyInfoHeader(BYTEREADER* prdr, uint64_t off, BITMAPINFOHEADER2* phdr) {
    const ULONG cbFix = ReadULong(prdr, off);
    if (!prdr->fOk) return SKIP_OUTSIDE;
    if (!IsInfoHeaderSize(cbFix)) return SKIP_INFOHEADER;
    if (cbFix != CB_INFOHEADER1) return ReadInfoHeader2(prdr, off, phdr) ? nullptr : SKIP_OUTSIDE;
    BITMAPINFOHEADER hdr;
    if (!ReadInfoHeader(prdr, off, &hdr)) return SKIP_OUTSIDE;
    *phdr = WidenInfoHeader(hdr);
    return nullptr;
}

// The entries of a colour table: 2^n, or cclrUsed when that is smaller and not 0; none above 8
// bits per pel.
ULONG ColorTableEntries(ULONG cBitCount, ULONG cClrUsed) {
    ULONG cEntries = cBitCount <= 8 ? 1u << cBitCount : 0;
    if (cClrUsed != 0 && cClrUsed < cEntries) cEntries = cClrUsed;
    return cEntries;
}

// Creates a bitmap from the information header at offInfo, its colour table behind it and the
// pels at offBits, once all three are known to lie inside the file and the bitmap fits in the
// *pcbLeft bytes still free, which it then takes. NULLHANDLE, with *ppszSkip saying why, when
// it cannot.
HBITMAP CreateFileBitmap(HPS hps, BYTEREADER* prdr, uint64_t offInfo, ULONG offBits, uint64_t* pcbLeft,
                         PCSZ* ppszSkip) {
    BITMAPINFOHEADER2 info;
    if ((*ppszSkip = ReadAnyInfoHeader(prdr, offInfo, &info)) != nullptr) return NULLHANDLE;
    const uint64_t cx = info.cx, cy = info.cy;
    *ppszSkip = cx == 0 || cy == 0 || cx > 0xFFFF || cy > 0xFFFF ? SKIP_SIZE
                : info.cBitCount == 0 || info.cBitCount > 32     ? SKIP_BITCOUNT
                                                                 : nullptr;
    if (*ppszSkip) return NULLHANDLE;
    const uint64_t cbTable =
        (uint64_t)ColorTableEntries(info.cBitCount, info.cclrUsed) * (info.cbFix == CB_INFOHEADER1 ? 3 : 4);
    if (!Require(prdr, offInfo + info.cbFix, cbTable) || !Require(prdr, offBits, RowBytes(cx, info.cBitCount) * cy)) {
        *ppszSkip = SKIP_BITS;
        return NULLHANDLE;
    }
    const uint64_t cbBitmap = BitmapBytes(cx, cy, info.cBitCount);
    if (cbBitmap > *pcbLeft) {
        *ppszSkip = SKIP_BUDGET;
        return NULLHANDLE;
    }

    PBYTE pbInfo = const_cast<PBYTE>(prdr->pb + offInfo);
    const HBITMAP hbm = GpiCreateBitmap(hps, (PBITMAPINFOHEADER2)pbInfo, CBM_INIT,
                                        const_cast<PBYTE>(prdr->pb + offBits), (PBITMAPINFO2)pbInfo);
    if (hbm != NULLHANDLE)
        *pcbLeft -= cbBitmap;
    else
        *ppszSkip = SKIP_BITMAP;
    return hbm;
}

ICONIMAGETYPE ImageTypeOf(USHORT usType) {
    switch (usType) {
        case BFT_COLORICON: return IMAGETYPE_COLORICON;
        case BFT_POINTER: return IMAGETYPE_POINTER;
        case BFT_COLORPOINTER: return IMAGETYPE_COLORPOINTER;
        default: return IMAGETYPE_ICON;
    }
}

// The conversion's hold on the block of pels at pb that it made, while no entry has taken it;
// else NULL.
std::unique_ptr<BYTE[]>* OwnPelsHolder(PICONTABLE ptbl, const BYTE* pb) {
    if (!ptbl->papbOwnPels) return nullptr;
    for (std::unique_ptr<BYTE[]>& pbPels : *ptbl->papbOwnPels)
        if (pbPels.get() == pb) return &pbPels;
    return nullptr;
}

// The image whose mask file header lies at offHeader goes into the table's next entry. A colour
// image (its mask header's type is "CI" or "CP", whatever the file's name) has its colour file
// header right behind the mask's two-entry colour table, and its colour bitmap is created first.
// An image whose mask has a 12-byte information header is laid out the 1.x way in either format,
// as bitmap creation reads a header by its cbFix. The bitmaps of all images of the table together
// stay within CB_MAXIMAGEBITMAPS, and so do the copies of alpha pels that a colour image of a
// converted Windows file takes from ptbl->apbAlphaPels for its element. info holds what the element's array
// header says; the rest of it is filled here. NULL, or why the image is skipped.
PCSZ LoadImageAt(PICONTABLE ptbl, BYTEREADER* prdr, uint64_t offHeader, const OS2FORMAT& fmtFile, HPS hps,
                 ICONIMAGEINFO info) {
    const OS2FORMAT& fmt = ReadULong(prdr, offHeader + 14) == CB_INFOHEADER1 ? fmtOS2v1 : fmtFile;
    BITMAPFILEHEADER2 bfhMask, bfhColor;
    if (const PCSZ pszSkip = ReadImageFileHeader(prdr, offHeader, fmt, &bfhMask)) return pszSkip;
    const BOOL fColor = bfhMask.usType == BFT_COLORICON || bfhMask.usType == BFT_COLORPOINTER;
    const uint64_t offColor = offHeader + fmt.cbFileHeader + 2 * fmt.cbRgb;
    if (fColor) {
        if (const PCSZ pszSkip = ReadImageFileHeader(prdr, offColor, fmt, &bfhColor)) return pszSkip;
    }
    const ULONG cx = fColor ? bfhColor.bmp2.cx : bfhMask.bmp2.cx;
    const ULONG cy = fColor ? bfhColor.bmp2.cy : bfhMask.bmp2.cy / 2;
    info.type = ImageTypeOf(bfhMask.usType);
    if (cx == 0 || cy == 0 || cx > 0xFFFF || cy > 0xFFFF) return SKIP_SIZE;
    SetFileHotspot(info, bfhMask.xHotspot, bfhMask.yHotspot, TRUE, (LONG)cx, (LONG)cy);
    // The mask is 1 bit per pel, as the composition and the readers of its pels take it.
    if (bfhMask.bmp2.cBitCount != 1) return SKIP_MASKDEPTH;

    const BYTE* pbFileAlphaPels =
        fColor && info.iElement >= 0 && info.iElement < MAX_IMAGES ? ptbl->apbAlphaPels[info.iElement] : nullptr;
    // The composed image's share of the budget, and that of its alpha pels, are set aside first,
    // so that an image too large for what is left costs no work.
    const uint64_t cbImage = BitmapBytes(cx, cy, 32) * (pbFileAlphaPels ? 2 : 1);
    if (cbImage > CB_MAXIMAGEBITMAPS - ptbl->cbBitmaps) return SKIP_BUDGET;
    // A block of pels the conversion made that no entry has taken yet is taken at the end; any other alpha pels
    // are copied first, so that nothing can fail once the image is made.
    std::unique_ptr<BYTE[]>* ppbOwnPels = pbFileAlphaPels ? OwnPelsHolder(ptbl, pbFileAlphaPels) : nullptr;
    std::unique_ptr<BYTE[]> pbCopy;
    if (pbFileAlphaPels && !ppbOwnPels) {
        pbCopy.reset(new (std::nothrow) BYTE[BitmapBytes(cx, cy, 32)]);
        if (!pbCopy) return SKIP_BITMAP;
        std::memcpy(pbCopy.get(), pbFileAlphaPels, BitmapBytes(cx, cy, 32));
    }
    const BYTE* pbAlphaPels = ppbOwnPels ? pbFileAlphaPels : pbCopy.get();
    uint64_t cbLeft = CB_MAXIMAGEBITMAPS - ptbl->cbBitmaps - cbImage;
    PCSZ pszSkip = nullptr;
    HBITMAP hbmColor = NULLHANDLE;
    info.cBitCount = 1;
    info.cColors = 2;
    if (fColor) {
        // An image drawn by its alpha pels needs its colour bitmap only in the viewer's table,
        // whose construction view draws it; decoding pels alone never reads it.
        if (!pbAlphaPels || ptbl->fComposed) {
            hbmColor = CreateFileBitmap(hps, prdr, offColor + 14, bfhColor.offBits, &cbLeft, &pszSkip);
            if (hbmColor == NULLHANDLE) return pszSkip;
        }
        BITMAPINFOHEADER2 infoColor{};
        if ((pszSkip = ReadAnyInfoHeader(prdr, offColor + 14, &infoColor)) != nullptr) {
            if (hbmColor != NULLHANDLE) GpiDeleteBitmap(hbmColor);
            return pszSkip;
        }
        info.cBitCount = infoColor.cBitCount;
        info.cColors = ColorTableEntries(infoColor.cBitCount, infoColor.cclrUsed);
    }
    HBITMAP hbmMask = CreateFileBitmap(hps, prdr, offHeader + 14, bfhMask.offBits, &cbLeft, &pszSkip);
    HBITMAP hbmImage = NULLHANDLE;
    if (hbmMask != NULLHANDLE && ptbl->fComposed) {
        hbmImage = ComposeImage(hbmMask, hbmColor, (LONG)cx, (LONG)cy, &ptbl->backdrop, pbAlphaPels);
        if (hbmImage == NULLHANDLE) pszSkip = SKIP_BITMAP;
    }
    if (hbmMask == NULLHANDLE || (ptbl->fComposed && hbmImage == NULLHANDLE)) {
        if (hbmMask != NULLHANDLE) GpiDeleteBitmap(hbmMask);
        if (hbmColor != NULLHANDLE) GpiDeleteBitmap(hbmColor);
        return pszSkip;
    }
    ptbl->cbBitmaps = (ULONG)(CB_MAXIMAGEBITMAPS - cbLeft);
    ICONBITMAPS* pimg = &ptbl->aEntries[ptbl->cEntries++];
    pimg->info = info;
    pimg->cx = (LONG)cx;
    pimg->cy = (LONG)cy;
    pimg->hbmMask = hbmMask;
    pimg->hbmColor = hbmColor;
    pimg->hbmImage = hbmImage;
    pimg->pbAlphaPels = ppbOwnPels ? ppbOwnPels->release() : pbCopy.release();
    return nullptr;
}

// Bitmaps are made through a memory presentation space of the caller's own, so that nothing is
// shared with another thread decoding at the same time.
void LoadSingleImage(PICONTABLE ptbl, const BYTE* pb, ULONG cb, const OS2FORMAT& fmt) {
    BYTEREADER rdr = MakeByteReader(pb, cb);
    const ULONG cbFix = ReadULong(&rdr, 14);
    if (ptbl->cEntries >= MAX_IMAGES) return;
    PCSZ pszSkip = !rdr.fOk ? SKIP_OUTSIDE : cbFix != fmt.cbFix ? SKIP_INFOHEADER : nullptr;
    if (!pszSkip) {
        HDC hdc;
        HPS hps = OpenMemoryPS(1, 1, &hdc);
        pszSkip = LoadImageAt(ptbl, &rdr, 0, fmt, hps, ICONIMAGEINFO{});
        CloseMemoryPS(hps, hdc);
    }
    if (pszSkip) NoteSkipped(ptbl->aSkipped, &ptbl->cSkipped, 0, pszSkip);
}

// Elements follow their offNext chain from offset 0 until one whose offNext is 0, until the table
// holds 32 images, or until an element's header leaves the file. Elements that are skipped count
// towards a limit of their own, so that a chain looping through them ends too.
void LoadArray(PICONTABLE ptbl, const BYTE* pb, ULONG cb, const OS2FORMAT& fmt) {
    BYTEREADER rdr = MakeByteReader(pb, cb);
    HDC hdc;
    HPS hps = OpenMemoryPS(1, 1, &hdc);
    ULONG offElement = 0;
    LONG cSkipped = 0;
    for (LONG iElement = 0; ptbl->cEntries < MAX_IMAGES; ++iElement) {
        rdr.fOk = TRUE;
        BITMAPARRAYFILEHEADER2 bafh;
        if (!ReadArrayFields(&rdr, offElement, &bafh)) {
            NoteSkipped(ptbl->aSkipped, &ptbl->cSkipped, iElement, SKIP_OUTSIDE);
            break;
        }
        ICONIMAGEINFO info = {};
        info.iElement = iElement;
        info.cxDisplay = bafh.cxDisplay;
        info.cyDisplay = bafh.cyDisplay;
        if (const PCSZ pszSkip = LoadImageAt(ptbl, &rdr, offElement + CB_ARRAYFIELDS, fmt, hps, info)) {
            NoteSkipped(ptbl->aSkipped, &ptbl->cSkipped, iElement, pszSkip);
            ++cSkipped;
        }
        if (cSkipped >= MAX_IMAGES || bafh.offNext == 0) break;
        offElement = bafh.offNext;
    }
    CloseMemoryPS(hps, hdc);
}

// The early image as the 1.x single-image file it stands for (its mask's own type: it has no
// colour bitmap), so that the 1.x reader takes it. Empty when there is no memory for it.
std::vector<BYTE> RewriteEarlyOS2Image(const BYTE* pb) {
    std::vector<BYTE> ab;
    try {
        const ULONG cbBits = (ULONG)RowBytes(pb[14] | (pb[15] << 8), 1) * (pb[16] | (pb[17] << 8));
        ab.assign((ULONG)sizeof(BITMAPFILEHEADER) + 2 * 3 + cbBits, 0);
    } catch (const std::bad_alloc&) {
        return {};
    }
    const USHORT usType = pb[0] | (pb[1] << 8);
    const USHORT usMaskType = usType == BFT_COLORICON ? BFT_ICON : usType == BFT_COLORPOINTER ? BFT_POINTER : usType;
    ab[0] = (BYTE)usMaskType;
    ab[1] = (BYTE)(usMaskType >> 8);
    ab[2] = (ULONG)sizeof(BITMAPFILEHEADER);
    std::memcpy(&ab[6], pb + 6, 4);  // hotspot
    ab[10] = (ULONG)sizeof(BITMAPFILEHEADER) + 2 * 3;
    ab[14] = CB_INFOHEADER1;
    std::memcpy(&ab[18], pb + 14, 8);  // cx, cy, planes, bit count
    std::memcpy(&ab[(ULONG)sizeof(BITMAPFILEHEADER)], pb + OFF_EARLYTABLE,
                ab.size() - (ULONG)sizeof(BITMAPFILEHEADER));  // table and rows
    return ab;
}

// An early image goes through the 1.x reader once rewritten, unless its composed image alone would
// take the whole budget: then it is not copied at all.
void LoadEarlyOS2Image(PICONTABLE ptbl, const BYTE* pb) {
    const uint64_t cx = pb[14] | (pb[15] << 8), cy = pb[16] | (pb[17] << 8);
    if (BitmapBytes(cx, cy / 2, 32) > CB_MAXIMAGEBITMAPS) {
        NoteSkipped(ptbl->aSkipped, &ptbl->cSkipped, 0, SKIP_BUDGET);
        return;
    }
    const std::vector<BYTE> ab = RewriteEarlyOS2Image(pb);
    if (ab.empty())
        NoteSkipped(ptbl->aSkipped, &ptbl->cSkipped, 0, SKIP_BITMAP);
    else
        LoadOS2v1Image(ptbl, ab.data(), (ULONG)ab.size());
}

// A single image or an array, by the type word at offset 0.
void LoadOS2File(PICONTABLE ptbl, const BYTE* pb, ULONG cb, BOOL fOS2v2) {
    BYTEREADER rdr = MakeByteReader(pb, cb);
    if (IsImageType(ReadUShort(&rdr, 0)))
        (fOS2v2 ? LoadOS2v2Image : LoadOS2v1Image)(ptbl, pb, cb);
    else
        (fOS2v2 ? LoadOS2v2Array : LoadOS2v1Array)(ptbl, pb, cb);
}

// Whether a name that cannot be opened is there but no regular file (a directory, a device, a
// pipe, a dangling link): the search lists those as directories or system files.
BOOL IsOtherThanFile(PCSZ pszFileName) {
    HDIR hdir = HDIR_CREATE;
    FILEFINDBUF3 ffb;
    ULONG cFound = 1;
    if (DosFindFirst(pszFileName, &hdir, FILE_DIRECTORY | FILE_SYSTEM | FILE_HIDDEN | FILE_READONLY | FILE_ARCHIVED,
                     &ffb, sizeof ffb, &cFound, FIL_STANDARD) != NO_ERROR)
        return FALSE;
    DosFindClose(hdir);
    return (ffb.attrFile & (FILE_DIRECTORY | FILE_SYSTEM)) != 0;
}

// Opens the file for reading and checks what it is: *phf and *pcb are set on ICON_OK.
ICONSTATUS OpenFileToRead(PCSZ pszFileName, HFILE* phf, PULONG pcb) {
    ULONG ulAction;
    const APIRET rc =
        DosOpen(pszFileName, phf, &ulAction, 0, FILE_NORMAL, OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
                OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr);
    if (rc == ERROR_FILE_NOT_FOUND || rc == ERROR_PATH_NOT_FOUND) return ICON_NOTFOUND;
    if (rc != NO_ERROR) return IsOtherThanFile(pszFileName) ? ICON_NOTAFILE : ICON_UNREADABLE;
    FILESTATUS3 fs;
    ICONSTATUS status = ICON_OK;
    if (DosQueryFileInfo(*phf, FIL_STANDARD, &fs, sizeof fs) != NO_ERROR)
        status = ICON_UNREADABLE;
    else if (fs.cbFile > CB_MAXICONFILE)
        status = ICON_TOOLARGE;
    if (status != ICON_OK) {
        DosClose(*phf);
        return status;
    }
    *pcb = fs.cbFile;
    return ICON_OK;
}

// Reads all cb bytes of the opened file into pb and closes it.
ICONSTATUS ReadOpenedFile(HFILE hf, PBYTE pb, ULONG cb) {
    ULONG cbRead = 0;
    const APIRET rc = DosRead(hf, pb, cb, &cbRead);
    DosClose(hf);
    return rc == NO_ERROR && cbRead == cb ? ICON_OK : ICON_UNREADABLE;
}

// The table's images and skipped elements, read from a Windows file's converted form, speak of
// the Windows directory's entries instead: their own index, type, depth and colour table, and
// the hotspot of a cursor's entry, whichever converter the file's name chose. An icon's entry
// holds none.
void DescribeWindowsEntries(PICONTABLE ptbl, const WINCONVERSION& conv) {
    const BOOL fCursor = conv.usDirType == 2;
    for (LONG i = 0; i < ptbl->cEntries; ++i) {
        ICONBITMAPS& entry = ptbl->aEntries[i];
        ICONIMAGEINFO& info = entry.info;
        const auto& element = conv.aElements[info.iElement];
        info = ICONIMAGEINFO{};
        info.type = fCursor ? IMAGETYPE_WINCURSOR : IMAGETYPE_WINICON;
        info.iElement = element.iEntry;
        info.cBitCount = element.cBitCount;
        info.cColors = element.cColors;
        info.fPng = element.fPng;
        if (fCursor) SetFileHotspot(info, element.xHotspot, element.yHotspot, FALSE, entry.cx, entry.cy);
    }
    for (LONG i = 0; i < ptbl->cSkipped; ++i)
        ptbl->aSkipped[i].iElement = conv.aElements[ptbl->aSkipped[i].iElement].iEntry;
    for (LONG i = 0; i < conv.cSkipped; ++i)
        NoteSkipped(ptbl->aSkipped, &ptbl->cSkipped, conv.aSkipped[i].iElement, conv.aSkipped[i].pszReason);
    std::stable_sort(ptbl->aSkipped, ptbl->aSkipped + ptbl->cSkipped,
                     [](const SKIPPEDIMAGE& a, const SKIPPEDIMAGE& b) { return a.iElement < b.iElement; });
}

}  // namespace

void LoadOS2v1Image(PICONTABLE ptbl, const BYTE* pb, ULONG cb) { LoadSingleImage(ptbl, pb, cb, fmtOS2v1); }
void LoadOS2v2Image(PICONTABLE ptbl, const BYTE* pb, ULONG cb) { LoadSingleImage(ptbl, pb, cb, fmtOS2v2); }
void LoadOS2v1Array(PICONTABLE ptbl, const BYTE* pb, ULONG cb) { LoadArray(ptbl, pb, cb, fmtOS2v1); }
void LoadOS2v2Array(PICONTABLE ptbl, const BYTE* pb, ULONG cb) { LoadArray(ptbl, pb, cb, fmtOS2v2); }

PCSZ DescribeIconStatus(ICONSTATUS status) {
    switch (status) {
        case ICON_OK: return "";
        case ICON_NOTFOUND: return "cannot be found";
        case ICON_NOTAFILE: return "is not a file";
        case ICON_UNREADABLE: return "cannot be read";
        case ICON_TOOLARGE: return "is too large to be an icon or pointer file";
        case ICON_NOTICONFILE: return "is not an icon or pointer file";
        case ICON_NOIMAGES: return "holds no image that can be shown";
    }
    return "cannot be read";
}

void NoteSkipped(SKIPPEDIMAGE* aSkipped, LONG* pcSkipped, LONG iElement, PCSZ pszReason) {
    if (*pcSkipped < MAX_SKIPPED) aSkipped[(*pcSkipped)++] = {iElement, pszReason};
}

ICONSTATUS DecodeIconBitmaps(const BYTE* pb, ULONG cb, BOOL fIconFile, PCBACKDROP pbd, PICONTABLE ptbl) {
    std::memset(ptbl, 0, sizeof *ptbl);
    ptbl->fComposed = pbd != nullptr;
    if (pbd) ptbl->backdrop = *pbd;
    ptbl->format = RecognizeIconFile(pb, cb, cb);
    switch (ptbl->format) {
        case ICONFORMAT_UNKNOWN: return ICON_NOTICONFILE;
        case ICONFORMAT_OS2EARLY: LoadEarlyOS2Image(ptbl, pb); break;
        case ICONFORMAT_OS2V1: LoadOS2File(ptbl, pb, cb, FALSE); break;
        case ICONFORMAT_OS2V2: LoadOS2File(ptbl, pb, cb, TRUE); break;
        case ICONFORMAT_WINDOWS: {
            // Nothing reads the converted form once the bitmaps hold copies of its pels.
            WINCONVERSION conv;
            ULONG cbConverted = cb;
            const PBYTE pbConverted = ConvertWinFile(pb, &cbConverted, fIconFile, &conv);
            for (LONG i = 0; i < conv.cElements; ++i) ptbl->apbAlphaPels[i] = conv.aElements[i].pbAlphaPels;
            ptbl->papbOwnPels = &conv.apbOwnPels;
            if (pbConverted) LoadOS2File(ptbl, pbConverted, cbConverted, TRUE);
            std::fill(std::begin(ptbl->apbAlphaPels), std::end(ptbl->apbAlphaPels), nullptr);
            ptbl->papbOwnPels = nullptr;
            std::free(pbConverted);
            DescribeWindowsEntries(ptbl, conv);
            break;
        }
    }
    return ptbl->cEntries > 0 ? ICON_OK : ICON_NOIMAGES;
}

ICONSTATUS ReadIconFile(PCSZ pszFileName, PBYTE* ppb, PULONG pcb) {
    HFILE hf;
    ULONG cb = 0;
    ICONSTATUS status = OpenFileToRead(pszFileName, &hf, &cb);
    if (status != ICON_OK) return status;
    PBYTE pb = (PBYTE)std::malloc(cb ? cb : 1);
    if (!pb) {
        DosClose(hf);
        return ICON_UNREADABLE;
    }
    status = ReadOpenedFile(hf, pb, cb);
    if (status != ICON_OK) {
        std::free(pb);
        return status;
    }
    *ppb = pb;
    *pcb = cb;
    return ICON_OK;
}
