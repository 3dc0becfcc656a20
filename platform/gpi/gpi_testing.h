// What tests may ask the raster core: how many of its objects are alive, to prove nothing leaks.
#ifndef TARVELO_PLATFORM_GPI_TESTING_H
#define TARVELO_PLATFORM_GPI_TESTING_H

#include <cstddef>

namespace platform::gpi::testing {

size_t LiveBitmaps();
size_t LivePresentationSpaces();
size_t LiveDeviceContexts();

}  // namespace platform::gpi::testing

#endif
