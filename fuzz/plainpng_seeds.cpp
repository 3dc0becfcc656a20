// Writes the plain PNG reader's fuzz target's seed corpus: 8-bit truecolour PNGs with and without
// alpha, with the chunks it passes over and with those that send a file to libpng instead; into
// the directory given as the only argument.
#include "seed_files.h"
#include "support/png_writer.h"

using namespace fixture;

int main(int argc, char** argv) {
    const PngLayout layouts[] = {
        {"rgb-8", PNG_COLOR_TYPE_RGB, 8},
        {"rgba-8", PNG_COLOR_TYPE_RGB_ALPHA, 8},
        {"rgb-8-srgb", PNG_COLOR_TYPE_RGB, 8, false, false, 0, true},
        {"rgba-8-chunks", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, false, 0, false, true},
        {"rgba-8-interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true},
        {"rgb-8-transparency", PNG_COLOR_TYPE_RGB, 8, false, true},
    };
    std::vector<std::pair<std::string, Bytes>> seeds;
    for (const PngLayout& layout : layouts) {
        seeds.push_back({std::string(layout.name) + "-16.png", WritePng(layout, 16, 16)});
        seeds.push_back({std::string(layout.name) + "-40.png", WritePng(layout, 40, 40)});
    }
    return WriteSeedFiles(argc, argv, seeds);
}
