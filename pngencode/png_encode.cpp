#include "pngencode/png_encode.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr size_t kCbChunkHeader = 8;  // the data's length and the chunk's type
constexpr size_t kCbChunkCrc = 4;
constexpr size_t kCbMaxChunkData = 0x7FFFFFFF;
constexpr uint8_t kColourTypeRgb = 2;
constexpr uint8_t kColourTypeRgba = 6;

void PutBigEndian(uint8_t* pb, uint32_t value) {
    pb[0] = static_cast<uint8_t>(value >> 24);
    pb[1] = static_cast<uint8_t>(value >> 16);
    pb[2] = static_cast<uint8_t>(value >> 8);
    pb[3] = static_cast<uint8_t>(value);
}

// Closes the chunk whose header begins at offChunk and whose cbData bytes follow it: its length
// and CRC (over the type and the data), appended.
void FinishChunk(std::vector<uint8_t>& out, size_t offChunk, size_t cbData) {
    PutBigEndian(out.data() + offChunk, static_cast<uint32_t>(cbData));
    const uint32_t crc = libdeflate_crc32(0, out.data() + offChunk + 4, 4 + cbData);
    const size_t offCrc = out.size();
    out.resize(offCrc + kCbChunkCrc);
    PutBigEndian(out.data() + offCrc, crc);
}

void AppendChunk(std::vector<uint8_t>& out, const char (&type)[5], const uint8_t* pbData, size_t cbData) {
    const size_t offChunk = out.size();
    out.resize(offChunk + kCbChunkHeader + cbData);
    std::memcpy(out.data() + offChunk + 4, type, 4);
    if (cbData) std::memcpy(out.data() + offChunk + kCbChunkHeader, pbData, cbData);
    FinishChunk(out, offChunk, cbData);
}

struct CompressorFree {
    void operator()(libdeflate_compressor* p) const { libdeflate_free_compressor(p); }
};

// One compressor per thread and level, made at its first use: making one costs more than
// compressing an icon.
libdeflate_compressor* Compressor(PngCompression compression) {
    thread_local std::unique_ptr<libdeflate_compressor, CompressorFree> apCompressors[2];
    auto& p = apCompressors[compression == PngCompression::Stored];
    if (!p) p.reset(libdeflate_alloc_compressor(compression == PngCompression::Stored ? 0 : 1));
    return p.get();
}

// Encodes the cbScanlines bytes of scanlines (each row its filter byte, then the row) of a cx x cy
// picture of the colour type into out.
bool WritePng(const uint8_t* pbScanlines, size_t cbScanlines, uint32_t cx, uint32_t cy, uint8_t bColourType,
              PngCompression compression, std::vector<uint8_t>& out) {
    libdeflate_compressor* compressor = Compressor(compression);
    if (!compressor) return false;
    uint8_t header[13] = {};
    PutBigEndian(header, cx);
    PutBigEndian(header + 4, cy);
    header[8] = 8;  // bits per sample; compression, filter and interlace methods 0
    header[9] = bColourType;
    out.assign(kSignature, kSignature + sizeof kSignature);
    AppendChunk(out, "IHDR", header, sizeof header);

    const size_t cbBound = libdeflate_zlib_compress_bound(compressor, cbScanlines);
    const std::unique_ptr<uint8_t[]> stream(new uint8_t[cbBound]);
    const size_t cbStream = libdeflate_zlib_compress(compressor, pbScanlines, cbScanlines, stream.get(), cbBound);
    if (cbStream == 0) return false;
    out.reserve(out.size() + cbStream + 2 * (kCbChunkHeader + kCbChunkCrc));
    // A stream longer than one chunk holds goes into several.
    for (size_t off = 0; off < cbStream; off += kCbMaxChunkData)
        AppendChunk(out, "IDAT", stream.get() + off, std::min(kCbMaxChunkData, cbStream - off));
    AppendChunk(out, "IEND", nullptr, 0);
    return true;
}

// Filter byte 2: each byte less the one above it (0 above the top row). Rows composed over a
// backdrop are mostly runs and gradients down the picture, which this makes runs of few values.
constexpr uint8_t kFilterUp = 2;

// The scanlines of a picture of cx x cy pels of cbPel bytes, each row filled by putRow(y, row)
// for the rows top down, and encoded; FALSE when the size is not one a PNG can hold or memory
// runs out.
template <class PutRow>
bool Encode(uint32_t cx, uint32_t cy, size_t cbPel, uint8_t bColourType, PngCompression compression,
            std::vector<uint8_t>& out, PutRow putRow) {
    out.clear();
    constexpr uint32_t kMaxSide = 0x7FFFFFFF;
    if (cx == 0 || cy == 0 || cx > kMaxSide || cy > kMaxSide) return false;
    const size_t cbPels = cbPel * cx;
    const size_t cbRow = 1 + cbPels;
    if (cy > std::numeric_limits<size_t>::max() / 2 / cbRow) return false;
    // Stored rows gain nothing from a filter.
    const bool fFilter = compression != PngCompression::Stored;
    try {
        const std::unique_ptr<uint8_t[]> scanlines(new uint8_t[cbRow * cy]);
        std::vector<uint8_t> above(fFilter ? cbPels : 0), row(fFilter ? cbPels : 0);
        for (uint32_t y = 0; y < cy; ++y) {
            uint8_t* pbScanline = scanlines.get() + cbRow * y;
            if (!fFilter) {
                pbScanline[0] = 0;
                putRow(y, pbScanline + 1);
                continue;
            }
            putRow(y, row.data());
            pbScanline[0] = kFilterUp;
            for (size_t i = 0; i < cbPels; ++i) pbScanline[1 + i] = static_cast<uint8_t>(row[i] - above[i]);
            above.swap(row);
        }
        if (WritePng(scanlines.get(), cbRow * cy, cx, cy, bColourType, compression, out)) return true;
    } catch (const std::bad_alloc&) {
    }
    out.clear();
    return false;
}

}  // namespace

bool EncodeRgbaPng(const uint8_t* rgba, uint32_t cx, uint32_t cy, std::vector<uint8_t>& png,
                   PngCompression compression) {
    return Encode(cx, cy, 4, kColourTypeRgba, compression, png, [&](uint32_t y, uint8_t* pbRow) {
        std::memcpy(pbRow, rgba + 4 * static_cast<size_t>(y) * cx, 4 * static_cast<size_t>(cx));
    });
}

bool EncodeRgbPng(const uint32_t* pels, uint32_t cx, uint32_t cy, std::vector<uint8_t>& png,
                  PngCompression compression) {
    return Encode(cx, cy, 3, kColourTypeRgb, compression, png, [&](uint32_t y, uint8_t* pbRow) {
        // PNG rows run top down; the pels bottom up.
        const uint32_t* pelsRow = pels + static_cast<size_t>(cy - 1 - y) * cx;
        for (uint32_t x = 0; x < cx; ++x) {
            *pbRow++ = static_cast<uint8_t>(pelsRow[x] >> 16);
            *pbRow++ = static_cast<uint8_t>(pelsRow[x] >> 8);
            *pbRow++ = static_cast<uint8_t>(pelsRow[x]);
        }
    });
}
