// The raster core's counts for tests, read from its handle tables.
#include "gpi/gpi_internal.h"
#include "gpi/gpi_testing.h"

namespace platform::gpi::testing {

size_t LiveBitmaps() { return Bitmaps().Live(); }
size_t LivePresentationSpaces() { return PresentationSpaces().Live(); }
size_t LiveDeviceContexts() { return DeviceContexts().Live(); }
size_t LiveBitmapBytes() {
    size_t cb = 0;
    Bitmaps().ForEach(
        [&](uint32_t, const Bitmap* bitmap) { cb += bitmap->pels.size() * sizeof(uint32_t) + bitmap->bits.size(); });
    return cb;
}

}  // namespace platform::gpi::testing
