// The reset colour that GpiErase fills with: white (the colour of CLR_BACKGROUND) unless a tool
// such as the export command asks for another backdrop for the whole process.
#ifndef TARVELO_PLATFORM_GPI_RESET_COLOUR_H
#define TARVELO_PLATFORM_GPI_RESET_COLOUR_H

#include <cstdint>

namespace platform::gpi {

// 0x00RRGGBB; higher bits are ignored.
void SetResetColour(uint32_t rgb);
uint32_t ResetColour();

}  // namespace platform::gpi

#endif
