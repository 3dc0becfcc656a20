// What the decoder's fuzz targets do with an input, which the test of their findings does again:
// the decoding every program that reads icon files goes through, and the Windows icon the PNG
// target makes of its input.
#ifndef TARVELO_TESTS_SUPPORT_FUZZ_INPUTS_H
#define TARVELO_TESTS_SUPPORT_FUZZ_INPUTS_H

#include <cstdint>
#include <cstring>
#include <vector>

#include "iconfile/iconfile.h"
#include "support/icon_builder.h"

namespace fixture {

// Decodes the bytes as a file that was read, once as an icon file and once as a pointer file:
// the bitmaps of every image and their pels, as the viewer reads them, then the pels over a
// checkerboard, as the tools and modules read them; releases everything again.
inline void DecodeAsEveryReader(const uint8_t* data, size_t size) {
    static const bool fInitialized = (WinInitialize(0), true);
    (void)fInitialized;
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
}

// The most entries the PNG target names: more than the decoder takes, so that its limits play.
constexpr uint32_t kMaxFuzzedPngEntries = 2 * MAX_IMAGES;

// A Windows icon whose directory names every PNG in the bytes: an entry for each PNG signature in
// them, up to kMaxFuzzedPngEntries, its data running from there to the end; the bytes follow the
// directory as they are. Whatever a mutation changes then lies in PNG data, not in the directory.
inline Bytes WinFileNamingEveryPng(const uint8_t* data, size_t size) {
    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint32_t> offsets;
    for (size_t off = 0; off + sizeof signature <= size && offsets.size() < kMaxFuzzedPngEntries; ++off)
        if (std::memcmp(data + off, signature, sizeof signature) == 0) offsets.push_back(static_cast<uint32_t>(off));
    Bytes b;
    Put16(b, 0);
    Put16(b, 1);
    Put16(b, static_cast<uint32_t>(offsets.size()));
    const uint32_t cbDirectory = 6 + 16 * static_cast<uint32_t>(offsets.size());
    for (uint32_t off : offsets) {
        Zeros(b, 4);  // the size and the colours, which the decoder takes from the PNG
        Put16(b, 1);
        Put16(b, 32);
        Put32(b, static_cast<uint32_t>(size - off));
        Put32(b, cbDirectory + off);
    }
    b.insert(b.end(), data, data + size);
    return b;
}

}  // namespace fixture

#endif
