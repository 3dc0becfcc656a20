// What tests may ask the raster core: how many of its objects are alive, to prove nothing leaks,
// and how many bytes the pels of the live bitmaps take. In tarvelo_gpi_testing, which no product
// links.
#ifndef TARVELO_PLATFORM_GPI_TESTING_H
#define TARVELO_PLATFORM_GPI_TESTING_H

#include <cstddef>

namespace platform::gpi::testing {

size_t LiveBitmaps();
size_t LivePresentationSpaces();
size_t LiveDeviceContexts();
size_t LiveBitmapBytes();

}  // namespace platform::gpi::testing

#endif
