// Feeds each input to the decoder as a file that was read, once as an icon and once as a pointer
// file, reads the pels of every image's bitmaps, decodes it into pels over a checkerboard, then
// releases everything again.
#include "iconfile/iconfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool fInitialized = (WinInitialize(0), true);
    (void)fInitialized;
    if (size > (4u << 20)) return 0;
    static const BACKDROP white = {0xFFFFFF, 0xFFFFFF, 0};
    for (BOOL fIconFile : {TRUE, FALSE}) {
        ICONTABLE tbl;
        DecodeIconBitmaps(data, static_cast<ULONG>(size), fIconFile, &white, &tbl);
        for (LONG i = 0; i < tbl.cEntries; ++i) {
            DecodedImage image;
            QueryBitmapPels(tbl.aEntries[i], image);
        }
        DeleteIconBitmaps(&tbl);
    }
    static const BACKDROP checkerboard = {0xCCCCCC, 0x888888, 3};
    DecodedFile decoded;
    DecodeIconImages(data, static_cast<ULONG>(size), TRUE, checkerboard, decoded);
    return 0;
}
