// Writes the PNG entries' fuzz target's seed corpus: Windows icons holding PNG entries of every
// colour type and depth, interlaced or not, with the chunks beside the image's own that PNG
// writers add, one PNG to a file and several; into the directory given as the only argument.
#include "seed_files.h"
#include "support/amplifying_files.h"
#include "support/png_writer.h"

using namespace fixture;

namespace {

WinImage PngEntry(Bytes png) {
    WinImage img;
    img.png = std::move(png);
    return img;
}

}  // namespace

int main(int argc, char** argv) {
    const PngLayout layouts[] = {
        {"grey-1", PNG_COLOR_TYPE_GRAY, 1},
        {"grey-16-interlaced", PNG_COLOR_TYPE_GRAY, 16, true},
        {"grey-alpha-8-gamma", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, false, 70000},
        {"palette-4-transparency", PNG_COLOR_TYPE_PALETTE, 4, false, true},
        {"palette-8-interlaced-chunks", PNG_COLOR_TYPE_PALETTE, 8, true, true, 0, false, true},
        {"rgb-8-srgb", PNG_COLOR_TYPE_RGB, 8, false, false, 0, true},
        {"rgba-8-chunks", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, 0, false, true},
        {"rgba-16-interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 16, true},
    };
    std::vector<std::pair<std::string, Bytes>> seeds;
    std::vector<WinImage> all;
    for (const PngLayout& layout : layouts) {
        all.push_back(PngEntry(WritePng(layout, 16, 16)));
        seeds.push_back({std::string(layout.name) + ".ico", WinFile(1, {all.back()})});
    }
    seeds.push_back({"every-layout.ico", WinFile(1, all)});
    seeds.push_back({"private-chunk.ico", WinFile(1, {PngEntry(WithPrivatePngChunk(all.back().png, 4096))})});
    seeds.push_back({"copies-and-a-cut-one.ico", PngCopiesAndATruncatedOne(Interlaced16BitPng(64), 3, 0)});
    return WriteSeedFiles(argc, argv, seeds);
}
