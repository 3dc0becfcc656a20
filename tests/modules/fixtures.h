// What the modules' tests share: OS/2 images to build files of, and what the export tool makes of
// a file, which the modules must match.
#ifndef TARVELO_TESTS_MODULES_FIXTURES_H
#define TARVELO_TESTS_MODULES_FIXTURES_H

#include <cstdio>
#include <string>
#include <vector>

#include "support/read_rgba.h"
#include "support/icon_builder.h"
#include "support/run_command.h"

inline const uint16_t IC = 0x4349, CI = 0x4943, PT = 0x5450, CP = 0x5043;

// A square image of the given type, colour depth (0: monochrome), pattern and hotspot.
inline fixture::Os2Image Image(uint16_t type, uint32_t size, uint16_t colourBits, uint32_t seed, int16_t xHotspot = 0,
                               int16_t yHotspot = 0) {
    fixture::Os2Image image;
    image.type = type;
    image.cx = image.cy = size;
    image.colourBitCount = colourBits;
    image.seed = seed;
    image.xHotspot = xHotspot;
    image.yHotspot = yHotspot;
    return image;
}

// The names a shared object exports (its defined dynamic symbols), sorted, one per line.
inline std::string ExportedNames(const std::string& path) {
    int status = 0;
    const std::string names = RunCommand("nm -D --defined-only '" + path + "' | awk '{print $3}' | sort", &status);
    return status == 0 ? names : "nm failed: " + names;
}

// Image iImage of the file as the export tool's --alpha PNG shows it, 0xAARRGGBB, top row first;
// empty when the tool fails. It writes into `path`.out/.
inline std::vector<uint32_t> Exported(const std::string& path, size_t iImage, uint32_t* pcx, uint32_t* pcy) {
    const std::string out = path + ".out";
    int status = 0;
    RunCommand("'" TARVELO_EXPORT "' -q --alpha '" + path + "' '" + out + "'", &status);
    if (status != 0) return {};
    char png[16];
    std::snprintf(png, sizeof png, "/%02zu.png", iImage);
    return ReadRgba(out + png, pcx, pcy);
}

#endif
