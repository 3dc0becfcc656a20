// Writes colour icons as an OS/2 2.x bitmap array ("BA" of "CI" elements, 4 bits per pel).
#ifndef TARVELO_RESOURCES_ICON_BITMAP_ARRAY_H
#define TARVELO_RESOURCES_ICON_BITMAP_ARRAY_H

#include <cstdint>
#include <vector>

namespace icon {

struct IconImage {
    int size = 0;  // cx = cy
    int16_t xHotspot = 0, yHotspot = 0;
    uint16_t cxDisplay = 0, cyDisplay = 0;  // 0 by 0: any display
    std::vector<uint8_t> pels;              // size × size palette indexes or kTransparent, top row first
};

// All headers first, element by element, then the pel data: each element's mask (AND half below,
// XOR half above) and colour bitmap, rows bottom-up. Colours are those of kClassicPalette.
std::vector<uint8_t> WriteColourIconArray(const std::vector<IconImage>& images);

}  // namespace icon

#endif
