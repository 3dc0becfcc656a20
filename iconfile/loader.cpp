// Loading a file: read it whole, recognise its layout, convert a Windows file, walk the images,
// create their bitmaps and have each composed into the image table.
#include <cstdlib>
#include <cstring>

#include "iconfile/bytereader.h"
#include "iconfile/iconfile_internal.h"

PBYTE pbFile = nullptr;
BOOL fOS2v2Format = FALSE;
BOOL fWinFormat = FALSE;

namespace {

// Larger files are not read at all: no icon comes near it.
constexpr ULONG CB_MAXICONFILE = 64u << 20;

constexpr ULONG CB_INFOHEADER1 = 12;
constexpr ULONG CB_INFOHEADER2 = 64;
constexpr ULONG CB_MININFOHEADER2 = 16;

// Where one image's fields lie in the two OS/2 formats, counted from its mask file header.
struct OS2FORMAT {
    ULONG cbFileHeader;  // BITMAPFILEHEADER or BITMAPFILEHEADER2
    ULONG cbRgb;         // RGB or RGB2
    ULONG cbFix;         // what a single-image file must hold at offset 14
    BOOL fLongSizes;     // cx and cy are 32 bits wide
};
const OS2FORMAT fmtOS2v1 = {26, 3, CB_INFOHEADER1, FALSE};
const OS2FORMAT fmtOS2v2 = {78, 4, CB_INFOHEADER2, TRUE};

enum FILEFORMAT { FORMAT_OS2V1, FORMAT_OS2V2, FORMAT_WINDOWS };

BOOL IsImageType(USHORT usType) {
    return usType == BFT_ICON || usType == BFT_COLORICON || usType == BFT_POINTER || usType == BFT_COLORPOINTER;
}

BOOL IsInfoHeaderSize(ULONG cbFix) {
    return cbFix == CB_INFOHEADER1 || (cbFix >= CB_MININFOHEADER2 && cbFix <= CB_INFOHEADER2);
}

// cx at offset 18 of a file header, cy at 20 (1.x) or 22 (2.x).
void ReadImageSize(BYTEREADER* prdr, uint64_t offHeader, const OS2FORMAT& fmt, ULONG* pcx, ULONG* pcy) {
    if (fmt.fLongSizes) {
        *pcx = ReadULong(prdr, offHeader + 18);
        *pcy = ReadULong(prdr, offHeader + 22);
    } else {
        *pcx = ReadUShort(prdr, offHeader + 18);
        *pcy = ReadUShort(prdr, offHeader + 20);
    }
}

// Creates a bitmap from the information header at offInfo, its colour table behind it and the
// pels at offBits, once all three are known to lie inside the file.
HBITMAP CreateFileBitmap(HPS hps, BYTEREADER* prdr, uint64_t offInfo, ULONG offBits) {
    const ULONG cbFix = ReadULong(prdr, offInfo);
    if (!prdr->fOk || !IsInfoHeaderSize(cbFix) || !Require(prdr, offInfo, cbFix)) return NULLHANDLE;
    const BOOL fShort = cbFix == CB_INFOHEADER1;
    const uint64_t cx = fShort ? ReadUShort(prdr, offInfo + 4) : ReadULong(prdr, offInfo + 4);
    const uint64_t cy = fShort ? ReadUShort(prdr, offInfo + 6) : ReadULong(prdr, offInfo + 8);
    const ULONG cBitCount = ReadUShort(prdr, offInfo + (fShort ? 10 : 14));
    const ULONG cClrUsed = cbFix >= 36 ? ReadULong(prdr, offInfo + 32) : 0;
    if (cx == 0 || cy == 0 || cx > 0xFFFF || cy > 0xFFFF || cBitCount == 0 || cBitCount > 32) return NULLHANDLE;

    // The table has 2^n entries, or cclrUsed when that is smaller and not 0; none above 8 bits.
    uint64_t cEntries = cBitCount <= 8 ? 1u << cBitCount : 0;
    if (cClrUsed != 0 && cClrUsed < cEntries) cEntries = cClrUsed;
    const uint64_t cbRow = (cx * cBitCount + 31) / 32 * 4;
    if (!Require(prdr, offInfo + cbFix, cEntries * (fShort ? 3 : 4)) || !Require(prdr, offBits, cbRow * cy))
        return NULLHANDLE;

    PBYTE pbInfo = const_cast<PBYTE>(prdr->pb + offInfo);
    return GpiCreateBitmap(hps, (PBITMAPINFOHEADER2)pbInfo, CBM_INIT, const_cast<PBYTE>(prdr->pb + offBits),
                           (PBITMAPINFO2)pbInfo);
}

// The image whose mask file header lies at offHeader goes into entry cImages. A colour image
// (its mask header's type is "CI" or "CP", whatever the file's name) has its colour file header
// right behind the mask's two-entry colour table, and its colour bitmap is created first. FALSE when it is skipped.
BOOL LoadImageAt(BYTEREADER* prdr, uint64_t offHeader, const OS2FORMAT& fmt, HPS hps) {
    const USHORT usType = ReadUShort(prdr, offHeader);
    const ULONG offMaskBits = ReadULong(prdr, offHeader + 10);
    ULONG cx, cy;
    ReadImageSize(prdr, offHeader, fmt, &cx, &cy);
    if (!prdr->fOk) return FALSE;

    HBITMAP hbmColor = NULLHANDLE;
    if (usType == BFT_COLORICON || usType == BFT_COLORPOINTER) {
        const uint64_t offColor = offHeader + fmt.cbFileHeader + 2 * fmt.cbRgb;
        const ULONG offColorBits = ReadULong(prdr, offColor + 10);
        ReadImageSize(prdr, offColor, fmt, &cx, &cy);
        if (!prdr->fOk) return FALSE;
        hbmColor = CreateFileBitmap(hps, prdr, offColor + 14, offColorBits);
        if (hbmColor == NULLHANDLE) return FALSE;
    } else {
        cy /= 2;
    }
    HBITMAP hbmMask = CreateFileBitmap(hps, prdr, offHeader + 14, offMaskBits);
    if (hbmMask == NULLHANDLE || cy == 0) {
        if (hbmMask != NULLHANDLE) GpiDeleteBitmap(hbmMask);
        if (hbmColor != NULLHANDLE) GpiDeleteBitmap(hbmColor);
        return FALSE;
    }
    ComposeImage(hbmMask, hbmColor, (LONG)cx, (LONG)cy, cImages);
    ++cImages;
    return TRUE;
}

void LoadSingleImage(PBYTE pb, ULONG cb, const OS2FORMAT& fmt) {
    BYTEREADER rdr = MakeByteReader(pb, cb);
    if (ReadULong(&rdr, 14) != fmt.cbFix || !rdr.fOk) return;
    HPS hps = WinGetPS(HWND_DESKTOP);
    LoadImageAt(&rdr, 0, fmt, hps);
    WinReleasePS(hps);
}

// Elements follow their offNext chain from offset 0 until one whose offNext is 0, until 32 images
// are taken, or until an element's header leaves the file. Elements that are skipped count
// towards a limit of their own, so that a chain looping through them ends too.
void LoadArray(PBYTE pb, ULONG cb, const OS2FORMAT& fmt) {
    BYTEREADER rdr = MakeByteReader(pb, cb);
    HPS hps = WinGetPS(HWND_DESKTOP);
    ULONG offElement = 0;
    LONG cSkipped = 0;
    for (;;) {
        rdr.fOk = TRUE;
        const ULONG offNext = ReadULong(&rdr, offElement + 6);
        if (!rdr.fOk) break;
        if (!LoadImageAt(&rdr, offElement + 14, fmt, hps)) ++cSkipped;
        if (cImages >= MAX_IMAGES || cSkipped >= MAX_IMAGES || offNext == 0) break;
        offElement = offNext;
    }
    WinReleasePS(hps);
}

// The cbSize at offset 2 names the format. Some old OS/2 tools wrote the file's length there
// instead; a Windows file always begins with the word 0, so an OS/2 type word with an information
// header of a known length at the usual place still counts as OS/2.
FILEFORMAT RecognizeFormat(BYTEREADER* prdr) {
    switch (ReadULong(prdr, 2)) {
        case 26: case 40: return FORMAT_OS2V1;
        case 78: case 92: return FORMAT_OS2V2;
        default: break;
    }
    const USHORT usType = ReadUShort(prdr, 0);
    uint64_t offInfo;
    if (IsImageType(usType))
        offInfo = 14;
    else if (usType == BFT_BITMAPARRAY)
        offInfo = 28;
    else
        return FORMAT_WINDOWS;
    const ULONG cbFix = ReadULong(prdr, offInfo);
    if (!prdr->fOk) return FORMAT_WINDOWS;
    if (cbFix == CB_INFOHEADER1) return FORMAT_OS2V1;
    if (cbFix >= CB_MININFOHEADER2 && cbFix <= CB_INFOHEADER2) return FORMAT_OS2V2;
    return FORMAT_WINDOWS;
}

// A single image or an array, by the type word at offset 0 alone; any other type loads nothing.
void LoadOS2File(PBYTE pb, ULONG cb, BOOL fOS2v2) {
    BYTEREADER rdr = MakeByteReader(pb, cb);
    const USHORT usType = ReadUShort(&rdr, 0);
    if (!rdr.fOk) return;
    if (IsImageType(usType))
        (fOS2v2 ? LoadOS2v2Image : LoadOS2v1Image)(pb, cb);
    else if (usType == BFT_BITMAPARRAY)
        (fOS2v2 ? LoadOS2v2Array : LoadOS2v1Array)(pb, cb);
}

}  // namespace

void LoadOS2v1Image(PBYTE pb, ULONG cb) { LoadSingleImage(pb, cb, fmtOS2v1); }
void LoadOS2v2Image(PBYTE pb, ULONG cb) { LoadSingleImage(pb, cb, fmtOS2v2); }
void LoadOS2v1Array(PBYTE pb, ULONG cb) { LoadArray(pb, cb, fmtOS2v1); }
void LoadOS2v2Array(PBYTE pb, ULONG cb) { LoadArray(pb, cb, fmtOS2v2); }

PBYTE ReadIconImages(PBYTE pb, PULONG pcb, BOOL fIconFile) {
    BYTEREADER rdr = MakeByteReader(pb, *pcb);
    switch (RecognizeFormat(&rdr)) {
        case FORMAT_OS2V1:
            fOS2v2Format = FALSE;
            fWinFormat = FALSE;
            LoadOS2File(pb, *pcb, FALSE);
            break;
        case FORMAT_OS2V2:
            fOS2v2Format = TRUE;
            fWinFormat = FALSE;
            LoadOS2File(pb, *pcb, TRUE);
            break;
        case FORMAT_WINDOWS:
            pb = fIconFile ? ConvertWinIcon(pb, pcb) : ConvertWinCursor(pb, pcb);
            LoadOS2File(pb, *pcb, TRUE);
            fOS2v2Format = TRUE;
            fWinFormat = TRUE;
            break;
    }
    return pb;
}

void LoadIconBuffer(PBYTE pb, ULONG cb, BOOL fIconFile) {
    EmptyImageTable();
    pb = ReadIconImages(pb, &cb, fIconFile);
    std::free(pbFile);
    pbFile = pb;
}

void LoadIconFile(PCSZ pszFileName, BOOL fIconFile) {
    HFILE hf;
    ULONG ulAction;
    if (DosOpen(pszFileName, &hf, &ulAction, 0, FILE_NORMAL, OPEN_ACTION_FAIL_IF_NEW | OPEN_ACTION_OPEN_IF_EXISTS,
                OPEN_ACCESS_READONLY | OPEN_SHARE_DENYNONE, nullptr) != NO_ERROR)
        return;
    FILESTATUS3 fs;
    if (DosQueryFileInfo(hf, FIL_STANDARD, &fs, sizeof fs) != NO_ERROR || fs.cbFile > CB_MAXICONFILE) {
        DosClose(hf);
        return;
    }
    PBYTE pb = (PBYTE)std::malloc(fs.cbFile ? fs.cbFile : 1);
    if (!pb) {
        DosClose(hf);
        return;
    }
    ULONG cbRead = 0;
    if (DosRead(hf, pb, fs.cbFile, &cbRead) != NO_ERROR || cbRead != fs.cbFile) {
        std::free(pb);
        DosClose(hf);
        return;
    }
    DosClose(hf);
    LoadIconBuffer(pb, fs.cbFile, fIconFile);
}

void ReleaseIconFile(void) {
    EmptyImageTable();
    std::free(pbFile);
    pbFile = nullptr;
}
