// The program icon, drawn at any size into a grid of indexes of the classic 16-colour palette.
#ifndef TARVELO_RESOURCES_ICON_ICON_DRAWING_H
#define TARVELO_RESOURCES_ICON_ICON_DRAWING_H

#include <array>
#include <cstdint>
#include <vector>

namespace icon {

struct Colour {
    uint8_t red, green, blue;
};

// Black, dark red, dark green, olive, dark blue, purple, teal, light grey, dark grey, red, green,
// yellow, blue, magenta, cyan, white.
extern const std::array<Colour, 16> kClassicPalette;

// A grid pel that shows whatever lies behind the icon.
constexpr uint8_t kTransparent = 0xFF;

// A teal diskette with a dark-blue magnifying glass over its upper left part and a dark grey
// shadow along its lower right edge. size × size pels, top row first; corners transparent.
std::vector<uint8_t> DrawProgramIcon(int size);

}  // namespace icon

#endif
