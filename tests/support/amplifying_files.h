// Small files that would make the loader spend far more memory or time than their size, built
// with the fixture builder: for the loader's tests and the benchmark of its bounds.
#ifndef TARVELO_TESTS_SUPPORT_AMPLIFYING_FILES_H
#define TARVELO_TESTS_SUPPORT_AMPLIFYING_FILES_H

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "support/icon_builder.h"
#include "support/png_writer.h"

namespace fixture {

// A colour image whose 1-bit colour bitmap is side x side pels, with a mask of 1 x 2 pels.
inline Os2Image LargeColourImage(uint32_t side) {
    Os2Image img;
    img.type = 0x4943;  // "CI"
    img.cx = img.cy = side;
    img.colourBitCount = 1;
    img.maskCx = 1;
    img.maskCy = 2;
    return img;
}

// An OS/2 2.x bitmap array of `count` elements whose headers all name the bits of the first.
inline Bytes Os2ArraySharingOneImage(const Os2Image& img, uint32_t count) {
    Bytes b = Os2Array(Os2::V2, std::vector<Os2Image>(count, img));
    const uint32_t element = 14 + detail::HeadersSize(Os2::V2, img);
    const uint32_t offMask = Get32(&b[14 + 10]);
    for (uint32_t i = 1; i < count; ++i) {
        Set32(b, i * element + 14 + 10, offMask);
        if (img.colourBitCount) Set32(b, i * element + 14 + 78 + 8 + 10, offMask + img.MaskSize());
    }
    b.resize(offMask + img.MaskSize() + (img.colourBitCount ? img.ColourSize() : 0));
    return b;
}

// An OS/2 2.x bitmap array of two elements, the second of which names itself as the next.
inline Bytes Os2ArrayLoopingOnItself(const Os2Image& img) {
    const uint32_t second = 14 + detail::HeadersSize(Os2::V2, img);
    return Os2Array(Os2::V2, {img, img}, {second, second});
}

// A Windows file of `count` directory entries that all name the one image given.
inline Bytes WinFileSharingOneImage(uint16_t type, const WinImage& img, uint32_t count) {
    Bytes b = WinFile(type, {img});
    const Bytes data(b.begin() + 6 + 16, b.end());
    const Bytes entry(b.begin() + 6, b.begin() + 6 + 16);
    Bytes out(b.begin(), b.begin() + 6);
    out[4] = static_cast<uint8_t>(count);
    out[5] = static_cast<uint8_t>(count >> 8);
    for (uint32_t i = 0; i < count; ++i) Append(out, entry);
    for (uint32_t i = 0; i < count; ++i) Set32(out, 6 + 16 * i + 12, 6 + 16 * count);
    Append(out, data);
    return out;
}

// The PNG with a private chunk of cbPrivate bytes right behind its header chunk.
inline Bytes WithPrivatePngChunk(const Bytes& png, uint32_t cbPrivate) {
    constexpr size_t kAfterHeader = 8 + 25;  // the signature and the header chunk
    Bytes b(png.begin(), png.begin() + kAfterHeader);
    PutPngChunk(b, "prVt", Bytes(cbPrivate, 0x55));
    b.insert(b.end(), png.begin() + kAfterHeader, png.end());
    return b;
}

// A PNG whose header chunk claims cx x cy and which has a private chunk of cbPrivate bytes before
// its (empty) image data: a reader must refuse it from its header alone.
inline Bytes PngWithLargePrivateChunk(uint32_t cx, uint32_t cy, uint32_t cbPrivate) {
    Bytes header;
    for (uint32_t v : {cx, cy})
        for (int shift = 24; shift >= 0; shift -= 8) header.push_back(static_cast<uint8_t>(v >> shift));
    Append(header, Bytes{8, 6, 0, 0, 0});  // 8 bits, RGBA
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    PutPngChunk(b, "IHDR", header);
    PutPngChunk(b, "IDAT", Bytes{});
    PutPngChunk(b, "IEND", Bytes{});
    return WithPrivatePngChunk(b, cbPrivate);
}

// A 1 x 1 PNG whose text chunk, right behind the header chunk, claims 0x7FFFFFF0 bytes that
// are not there: its image data and end chunk follow at once.
inline Bytes PngClaimingAHugeTextChunk() {
    const Bytes png = EncodePng(1, 1, {0xFF336699});
    constexpr size_t kAfterHeader = 8 + 25;
    Bytes b(png.begin(), png.begin() + kAfterHeader);
    for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<uint8_t>(0x7FFFFFF0u >> shift));
    const char text[] = "tEXtComment";
    b.insert(b.end(), text, text + sizeof text);
    b.insert(b.end(), png.begin() + kAfterHeader, png.end());
    return b;
}

// A Windows icon of cEntries entries, each naming a PNG of its own that claims such a chunk.
inline Bytes WinFileOfPngsClaimingHugeTextChunks(uint32_t cEntries) {
    WinImage img;
    img.png = PngClaimingAHugeTextChunk();
    return WinFile(1, std::vector<WinImage>(cEntries, img));
}

// A Windows icon of cEntries entries, each naming a 1 x 1 PNG of its own whose text chunk holds
// the PNGs after it and cbText bytes more, up to the image data and end chunk that all of them
// share: every entry decodes, each behind a text chunk of cbText bytes or more.
inline Bytes PngsBehindOneLargeTextChunk(uint32_t cEntries, uint32_t cbText) {
    const Bytes png = EncodePng(1, 1, {0xFF336699});
    constexpr size_t kAfterHeader = 8 + 25, kChunkHeader = 8;
    const size_t cbHead = kAfterHeader + kChunkHeader, cbBody = cEntries * cbHead + cbText;
    const uint32_t cbDirectory = 6 + 16 * cEntries;
    Bytes out;
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, cEntries);
    for (uint32_t i = 0; i < cEntries; ++i) {
        Zeros(out, 4);
        Put16(out, 1);
        Put16(out, 32);
        Put32(out, static_cast<uint32_t>(cbBody + 4 + png.size() - kAfterHeader - i * cbHead));
        Put32(out, static_cast<uint32_t>(cbDirectory + i * cbHead));
    }
    for (uint32_t i = 0; i < cEntries; ++i) {
        out.insert(out.end(), png.begin(), png.begin() + kAfterHeader);
        const uint32_t cbData = static_cast<uint32_t>(cbBody - (i + 1) * cbHead);
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(cbData >> shift));
        const char type[] = "tEXt";
        out.insert(out.end(), type, type + 4);
    }
    out.insert(out.end(), cbText, 'k');
    Zeros(out, 4);  // one checksum for the text chunks, which only the last one's could match
    out.insert(out.end(), png.begin() + kAfterHeader, png.end());
    return out;
}

// A side x side PNG of 16 bits per channel, RGBA and interlaced, the dearest kind to decode; its
// pels are a pattern, so that its data do not inflate from almost nothing.
inline Bytes Interlaced16BitPng(uint32_t side) {
    PngWriter writer;
    png_structp png = writer.png;
    png_infop info = writer.info;
    png_set_IHDR(png, info, side, side, 16, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    const Bytes row = Pattern(static_cast<size_t>(side) * 8, 3);
    std::vector<png_bytep> rows(side, const_cast<png_bytep>(row.data()));
    png_write_image(png, rows.data());
    png_write_end(png, info);
    return std::move(writer.out);
}

// A Windows icon of cCopies entries naming one PNG and one more naming a copy of it cut in half,
// then cbPadding bytes of zeros, which raise the converter's limit on what it makes.
inline Bytes PngCopiesAndATruncatedOne(const Bytes& png, uint32_t cCopies, uint32_t cbPadding) {
    Bytes out;
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, cCopies + 1);
    const uint32_t offPng = 6 + 16 * (cCopies + 1), offCut = offPng + static_cast<uint32_t>(png.size());
    for (uint32_t i = 0; i <= cCopies; ++i) {
        Zeros(out, 4);
        Put16(out, 1);
        Put16(out, 32);
        Put32(out, static_cast<uint32_t>(i < cCopies ? png.size() : png.size() / 2));
        Put32(out, i < cCopies ? offPng : offCut);
    }
    Append(out, png);
    out.insert(out.end(), png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2));
    Zeros(out, cbPadding);
    return out;
}

// An OS/2 2.x bitmap array whose second element is laid out the 1.x way (a 12-byte information
// header), between two of the 2.x kind.
inline Bytes Os2v2ArrayWithA1xElement() {
    Os2Image v2;
    v2.cx = v2.cy = 16;
    Os2Image v1 = v2;
    v1.cx = v1.cy = 8;
    v1.layout = Os2::V1;
    return Os2Array(Os2::V2, {v2, v1, v2});
}

struct AmplifyingFile {
    std::string name;
    Bytes bytes;
};

// The amplifying files at a scale: side is the side of the shared image, cbPrivate the private
// chunk of the PNG that 65,535 Windows entries name.
inline std::vector<AmplifyingFile> AmplifyingFiles(uint32_t side, uint32_t cbPrivate) {
    WinImage png;
    png.png = PngWithLargePrivateChunk(2000, 2000, cbPrivate);
    return {
        {"32 elements sharing one image", Os2ArraySharingOneImage(LargeColourImage(side), 32)},
        {"an element looping on itself", Os2ArrayLoopingOnItself(LargeColourImage(side))},
        {"65535 entries naming one rejected PNG", WinFileSharingOneImage(1, png, 65535)},
        {"a 1.x element in a 2.x array", Os2v2ArrayWithA1xElement()},
    };
}

}  // namespace fixture

#endif
