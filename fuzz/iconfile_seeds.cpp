// Writes the decoder's fuzz target's seed corpus: one file of every layout the loader reads, into
// the directory given as the only argument.
#include "seed_files.h"
#include "support/amplifying_files.h"

using namespace fixture;

namespace {

Os2Image Image(uint16_t type, uint16_t bits, uint32_t cx, uint32_t cy) {
    Os2Image img;
    img.type = type;
    img.colourBitCount = bits;
    img.cx = cx;
    img.cy = cy;
    return img;
}

WinImage Win(uint16_t bits, uint32_t side) {
    WinImage img;
    img.bitCount = bits;
    img.cx = img.cy = side;
    return img;
}

}  // namespace

int main(int argc, char** argv) {
    WinImage alpha = Win(32, 8);
    Bytes pels = Pattern(alpha.XorSize(), 9);
    alpha.xorBits = pels;
    WinImage png = Win(32, 8);
    std::vector<uint32_t> argb(64);
    for (size_t i = 0; i < argb.size(); ++i) argb[i] = static_cast<uint32_t>(i * 0x04030201u);
    png.png = EncodePng(8, 8, argb);

    std::vector<std::pair<std::string, Bytes>> seeds = {
        {"os2-early.ico", Os2Early(Image(0x4349, 0, 32, 32))},
        {"os2v1-mono.ptr", Os2Single(Os2::V1, Image(0x5450, 0, 16, 16))},
        {"os2v1-colour.ptr", Os2Single(Os2::V1, Image(0x5043, 4, 16, 16))},
        {"os2v2-colour.ico", Os2Single(Os2::V2, Image(0x4943, 8, 8, 8))},
        {"os2v2-24.ico", Os2Single(Os2::V2, Image(0x4943, 24, 4, 4))},
        {"os2v1-array.ico", Os2Array(Os2::V1, {Image(0x4943, 4, 8, 8), Image(0x4349, 0, 8, 8)})},
        {"os2v2-array.ptr", Os2Array(Os2::V2, {Image(0x5043, 8, 8, 8), Image(0x5450, 0, 4, 4)})},
        {"win-mono.cur", WinFile(2, {Win(1, 16)})},
        {"win-16.ico", WinFile(1, {Win(4, 16)})},
        {"win-256.ico", WinFile(1, {Win(8, 8)})},
        {"win-rgb.ico", WinFile(1, {Win(16, 4), Win(24, 4)})},
        {"win-alpha.ico", WinFile(1, {alpha})},
        {"win-png.ico", WinFile(1, {Win(4, 8), png})},
    };
    // Small forms of the files that amplify memory and time, for the fuzzer to grow.
    int iAmplifying = 0;
    for (AmplifyingFile& file : AmplifyingFiles(256, 4096))
        seeds.push_back({"amplifying-" + std::to_string(iAmplifying++) + ".ico", std::move(file.bytes)});
    return WriteSeedFiles(argc, argv, seeds);
}
