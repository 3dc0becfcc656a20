// What tests may ask the raster core: how many of its objects are alive, to prove nothing leaks,
// how many bytes the pels of the live bitmaps take, and the general path in place of the one-pass
// composition.
#ifndef TARVELO_PLATFORM_GPI_TESTING_H
#define TARVELO_PLATFORM_GPI_TESTING_H

#include <cstddef>

namespace platform::gpi::testing {

size_t LiveBitmaps();
size_t LivePresentationSpaces();
size_t LiveDeviceContexts();
size_t LiveBitmapBytes();

// Turns GpiComposeIconImage's one pass on (the default) or off; off, it returns FALSE and its
// callers take the general fill and blits.
void EnableOnePassComposition(bool enabled);

}  // namespace platform::gpi::testing

#endif
