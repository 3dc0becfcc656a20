// PNG entries are decoded with libpng's reader, given no more of an entry than its whole chunks
// and of those only the ones the pels need, so that what a chunk claims costs nothing.
#include "iconfile/winpng.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace {

constexpr ULONG CB_SIGNATURE = 8;
constexpr ULONG CB_CHUNKHEADER = 8;  // the data's length and the chunk's type
constexpr ULONG CB_CHUNKCRC = 4;
constexpr ULONG CB_MAXCHUNKDATA = 0x7FFFFFFF;

ULONG ReadBigEndian(const BYTE* p) {
    return ((ULONG)p[0] << 24) | ((ULONG)p[1] << 16) | ((ULONG)p[2] << 8) | (ULONG)p[3];
}

// Whether libpng is given a chunk of the type: every critical chunk (the image's own, and any
// other, which then fails the PNG as it should), and of the ancillary ones those that change the
// pels: transparency, and the gamma and colour space that libpng converts to sRGB by.
BOOL IsChunkForPels(const BYTE* pbType) {
    static const char achPelChunks[][4] = {
        {'t', 'R', 'N', 'S'}, {'g', 'A', 'M', 'A'}, {'c', 'H', 'R', 'M'}, {'s', 'R', 'G', 'B'}};
    if ((pbType[0] & 0x20) == 0) return TRUE;  // a critical chunk's type begins with a capital
    for (const char* pchType : achPelChunks)
        if (std::memcmp(pbType, pchType, 4) == 0) return TRUE;
    return FALSE;
}

// What libpng reads of an entry, in place: the signature, then the chunks it is given, in their
// order. The chunks between are passed over unread, whatever their length. The stream ends after
// the end chunk, or where the first chunk whose length runs past the entry's bytes begins.
struct PNGSOURCE {
    const BYTE* pb;
    ULONG cb;
    ULONG off = 0;                // the next byte to give
    ULONG cbLeft = CB_SIGNATURE;  // what is left to give of the signature or the chunk at off
    BOOL fEndChunk = FALSE;       // that chunk is the end chunk
};

// Moves psrc to the next chunk libpng is given; FALSE when there is none.
BOOL NextChunk(PNGSOURCE* psrc) {
    static const BYTE abEnd[4] = {'I', 'E', 'N', 'D'};
    while (!psrc->fEndChunk && psrc->cb - psrc->off >= CB_CHUNKHEADER) {
        const BYTE* pbChunk = psrc->pb + psrc->off;
        const ULONG cbData = ReadBigEndian(pbChunk);
        const uint64_t cbChunk = CB_CHUNKHEADER + (uint64_t)cbData + CB_CHUNKCRC;
        if (cbData > CB_MAXCHUNKDATA || cbChunk > psrc->cb - psrc->off) return FALSE;
        if (IsChunkForPels(pbChunk + 4)) {
            psrc->cbLeft = (ULONG)cbChunk;
            psrc->fEndChunk = std::memcmp(pbChunk + 4, abEnd, 4) == 0;
            return TRUE;
        }
        psrc->off += (ULONG)cbChunk;
    }
    return FALSE;
}

void ReadSource(png_structp png, png_bytep pbOut, size_t cbWanted) {
    PNGSOURCE* psrc = (PNGSOURCE*)png_get_io_ptr(png);
    while (cbWanted > 0) {
        if (psrc->cbLeft == 0 && !NextChunk(psrc)) png_error(png, "the PNG ends early");
        const ULONG cb = cbWanted < psrc->cbLeft ? (ULONG)cbWanted : psrc->cbLeft;
        std::memcpy(pbOut, psrc->pb + psrc->off, cb);
        pbOut += cb;
        cbWanted -= cb;
        psrc->off += cb;
        psrc->cbLeft -= cb;
    }
}

// libpng's errors end the decoding through the jump that ReadPels sets; its messages and warnings
// are not shown, as a file's faults are told by the entry being left out.
[[noreturn]] void OnPngError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnPngWarning(png_structp, png_const_charp) {}

// The ancillary chunks libpng handles as it knows them; it skips every other, which it is not
// given anyway (IsChunkForPels).
const BYTE abPelChunks[] = {'c', 'H', 'R', 'M', 0, 'g', 'A', 'M', 'A', 0, 's', 'R', 'G', 'B', 0};

// What the reader may take: a picture no larger than cx x cy, no chunk kept in memory longer than
// the bytes the entry holds, and no text or unknown chunk kept at all.
void SetLimits(png_structp png, ULONG cx, ULONG cy, ULONG cbSource) {
    png_set_user_limits(png, cx, cy);
    png_set_chunk_malloc_max(png, cbSource);
    png_set_chunk_cache_max(png, 1);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_AS_DEFAULT, abPelChunks, (int)(sizeof abPelChunks / 5));
}

// The transformations to 8-bit B, G, R, A in sRGB, the alpha not applied to the colour: palette
// and transparency expanded, grey made colour, an opaque alpha added where the picture has none.
// 16-bit samples without a gamma of their own are linear and scaled down to sRGB; 8-bit ones are
// taken as sRGB. Returns the passes that interlacing takes.
int SetBgraTransforms(png_structp png, png_infop info) {
    const png_byte bColorType = png_get_color_type(png, info);
    const BOOL f16Bit = png_get_bit_depth(png, info) == 16;
    const BOOL fAlpha = (bColorType & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    png_set_expand(png);
    if ((bColorType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
    png_set_alpha_mode_fixed(png, PNG_ALPHA_PNG, f16Bit ? PNG_GAMMA_LINEAR : PNG_DEFAULT_sRGB);
    if (f16Bit) png_set_scale_16(png);
    if (!fAlpha) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_alpha_mode_fixed(png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
    png_set_bgr(png);
    return png_set_interlace_handling(png);
}

// Reads the PNG into pbPels, bottom row first. Nothing here needs undoing when libpng's error
// handler jumps back out: the caller frees what libpng holds.
BOOL ReadPels(png_structp png, png_infop info, PNGSOURCE* psrc, ULONG cx, ULONG cy, PBYTE pbPels) {
    if (setjmp(png_jmpbuf(png))) return FALSE;
    png_set_read_fn(png, psrc, ReadSource);
    SetLimits(png, cx, cy, psrc->cb);
    png_set_benign_errors(png, 1);
    png_read_info(png, info);
    if (png_get_image_width(png, info) != cx || png_get_image_height(png, info) != cy) return FALSE;
    const int cPasses = SetBgraTransforms(png, info);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != (size_t)cx * 4) return FALSE;
    for (int iPass = 0; iPass < cPasses; ++iPass)
        for (ULONG y = 0; y < cy; ++y) png_read_row(png, pbPels + (size_t)(cy - 1 - y) * cx * 4, nullptr);
    return TRUE;
}

// The channels of a pel of the colour type: grey, -, RGB, palette, grey and alpha, -, RGBA; 0
// for a type that does not exist.
ULONG PngChannels(BYTE bColorType) {
    static const BYTE acChannels[7] = {1, 0, 3, 1, 2, 0, 4};
    return bColorType < 7 ? acChannels[bColorType] : 0;
}

}  // namespace

BOOL IsPngData(const BYTE* pb, ULONG cb) { return cb >= 8 && png_sig_cmp(pb, 0, 8) == 0; }

// The header chunk comes first, right behind the signature: its length 13, its type, the width
// and height (big-endian), the bit depth, the colour type, and three bytes of methods, the last of
// which names the interlacing. Nothing behind it is read, however long the chunks that follow.
BOOL ReadPngHeader(const BYTE* pb, ULONG cb, PNGHEADER* phdr) {
    constexpr ULONG CB_THROUGHHEADER = 29;
    static const BYTE abChunkStart[8] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    if (!IsPngData(pb, cb) || cb < CB_THROUGHHEADER || std::memcmp(pb + CB_SIGNATURE, abChunkStart, 8) != 0)
        return FALSE;
    const BYTE* pbData = pb + CB_SIGNATURE + CB_CHUNKHEADER;
    phdr->cx = ReadBigEndian(pbData);
    phdr->cy = ReadBigEndian(pbData + 4);
    phdr->cBitDepth = pbData[8];
    phdr->bColorType = pbData[9];
    phdr->fInterlaced = pbData[12] != 0;
    return TRUE;
}

USHORT PngBitsPerPel(const PNGHEADER& hdr) {
    if (hdr.cBitDepth == 0 || hdr.cBitDepth > 16) return 0;
    return (USHORT)(hdr.cBitDepth * PngChannels(hdr.bColorType));
}

uint64_t PngDecodingCost(const PNGHEADER& hdr) {
    const uint64_t cBitsPerPel = PngBitsPerPel(hdr);
    if (cBitsPerPel == 0) return 0;
    const uint64_t cbRow = 1 + ((uint64_t)hdr.cx * cBitsPerPel + 7) / 8;
    const uint64_t cbWork = cbRow * hdr.cy + 4 * (uint64_t)hdr.cx * hdr.cy;
    return hdr.fInterlaced ? 2 * cbWork : cbWork;
}

BOOL DecodePngImage(const BYTE* pb, ULONG cb, ULONG cx, ULONG cy, PBYTE pbPels) {
    if (!IsPngData(pb, cb)) return FALSE;
    PNGSOURCE src = {pb, cb};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
    if (!png) return FALSE;
    png_infop info = png_create_info_struct(png);
    const BOOL fOk = info && ReadPels(png, info, &src, cx, cy, pbPels);
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return fOk;
}
