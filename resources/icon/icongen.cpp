// tarvelo-icongen OUTPUT: writes the program icon, an OS/2 2.x bitmap array of three colour icons.
#include <cstdio>
#include <fstream>

#include "resources/icon/bitmap_array.h"
#include "resources/icon/icon_drawing.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tarvelo-icongen OUTPUT\n");
        return 2;
    }
    struct Element {
        int size;
        uint16_t cxDisplay, cyDisplay;
    };
    // 64 and 32 pels for any display; 40 pels for a 1024 by 768 display.
    const Element elements[] = {{64, 0, 0}, {32, 0, 0}, {40, 1024, 768}};
    std::vector<icon::IconImage> images;
    for (const Element& e : elements) {
        icon::IconImage image;
        image.size = e.size;
        image.xHotspot = image.yHotspot = static_cast<int16_t>(e.size / 2);
        image.cxDisplay = e.cxDisplay;
        image.cyDisplay = e.cyDisplay;
        image.pels = icon::DrawProgramIcon(e.size);
        images.push_back(std::move(image));
    }
    std::vector<uint8_t> bytes = icon::WriteColourIconArray(images);
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s: cannot write\n", argv[1]);
        return 1;
    }
    return 0;
}
