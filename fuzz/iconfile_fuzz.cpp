// Feeds each input to the loader as a file that was read, once as an icon and once as a pointer
// file, asks for the pels of every image as the export tool does, decodes it over a checkerboard,
// then releases everything again.
#include <cstdlib>
#include <cstring>

#include "iconfile/iconfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool fInitialized = (hab = WinInitialize(0), true);
    (void)fInitialized;
    if (size > (4u << 20)) return 0;
    for (BOOL fIconFile : {TRUE, FALSE}) {
        PBYTE pb = static_cast<PBYTE>(std::malloc(size ? size : 1));
        if (size) std::memcpy(pb, data, size);
        LoadIconBuffer(pb, static_cast<ULONG>(size), fIconFile);
        for (LONG i = 0; i < cImages; ++i) {
            DecodedImage image;
            QueryImagePels(i, image);
        }
    }
    ReleaseIconFile();
    static const BACKDROP checkerboard = {0xCCCCCC, 0x888888, 3};
    DecodedFile decoded;
    DecodeIconImages(data, static_cast<ULONG>(size), TRUE, checkerboard, decoded);
    return 0;
}
