// Recognising a file's layout from its first bytes.
#include "iconfile/bytereader.h"
#include "iconfile/iconfile_internal.h"
#include "iconfile/winheaders.h"

namespace {

BOOL IsWindowsHeader(BYTEREADER* prdr) {
    WINDIRHEADER dir;
    return ReadWinDirHeader(prdr, &dir) && dir.idReserved == 0 && (dir.idType == 1 || dir.idType == 2) &&
           dir.idCount != 0;
}

// The early layout: an image's type word, offBits 28, and at offset 14 an 8-byte header of 16-bit
// cx, cy (both mask halves), planes 1 and bit count 1, then two 3-byte colour table entries and the
// mask rows. Known only by its sizes adding up: 28 + the rows = the file's length or the length
// it gives at offset 2, the rows lying in the file.
BOOL IsEarlyOS2Image(BYTEREADER* prdr, uint64_t cbFile) {
    const USHORT usType = ReadUShort(prdr, 0);
    const ULONG cbSize = ReadULong(prdr, OFF_ICONCBSIZE);
    const ULONG offBits = ReadULong(prdr, 10);
    const uint64_t cx = ReadUShort(prdr, 14), cy = ReadUShort(prdr, 16);
    const USHORT cPlanes = ReadUShort(prdr, 18), cBitCount = ReadUShort(prdr, 20);
    if (!prdr->fOk || !IsImageType(usType) || offBits != OFF_EARLYBITS || cPlanes != 1 || cBitCount != 1 || cx == 0 ||
        cy == 0 || cy % 2 != 0)
        return FALSE;
    const uint64_t cbEarly = OFF_EARLYBITS + RowBytes(cx, 1) * cy;
    if (cbFile == 0) return cbEarly == cbSize;
    return cbEarly <= cbFile && (cbEarly == cbFile || cbEarly == cbSize);
}

// The version aOs2SizePatterns gives the value at off, looking at the patterns of cbSize or of
// cbFix; ICONFORMAT_UNKNOWN when none takes it or it lies past the bytes.
ICONFORMAT VersionBySize(BYTEREADER* prdr, uint64_t off, BOOL fCbFix) {
    prdr->fOk = TRUE;
    const ULONG cb = ReadULong(prdr, off);
    if (!prdr->fOk) return ICONFORMAT_UNKNOWN;
    for (const OS2SIZEPATTERN& pattern : aOs2SizePatterns)
        if (pattern.fCbFix == fCbFix && cb >= pattern.cbLow && cb <= pattern.cbHigh) return pattern.format;
    return ICONFORMAT_UNKNOWN;
}

}  // namespace

ICONFORMAT RecognizeIconFile(const BYTE* pbHead, ULONG cbHead, uint64_t cbFile) {
    BYTEREADER rdr = MakeByteReader(pbHead, cbHead);
    const USHORT usType = ReadUShort(&rdr, 0);
    uint64_t offCbFix;
    if (IsImageType(usType))
        offCbFix = OFF_SINGLECBFIX;
    else if (usType == BFT_BITMAPARRAY)
        offCbFix = OFF_ARRAYCBFIX;
    else
        return IsWindowsHeader(&rdr) ? ICONFORMAT_WINDOWS : ICONFORMAT_UNKNOWN;
    if (IsEarlyOS2Image(&rdr, cbFile)) return ICONFORMAT_OS2EARLY;
    const ICONFORMAT format = VersionBySize(&rdr, OFF_ICONCBSIZE, FALSE);
    return format != ICONFORMAT_UNKNOWN ? format : VersionBySize(&rdr, offCbFix, TRUE);
}
