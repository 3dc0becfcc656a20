// Window backing images and the presentation spaces that draw into them.
#include <algorithm>

#include "gpi/gpi_internal.h"

namespace platform::gpi {
namespace {

// No window is larger; the bound keeps a bogus size from allocating gigabytes.
constexpr LONG kMaxSurfaceSide = 16384;

}  // namespace

// Every pel of the new image is `fill`: windows repaint after a size change.
void Surface::Resize(LONG newCx, LONG newCy, uint32_t fill) {
    cx = std::clamp<LONG>(newCx, 0, kMaxSurfaceSide);
    cy = std::clamp<LONG>(newCy, 0, kMaxSurfaceSide);
    pels.assign(static_cast<size_t>(cx) * static_cast<size_t>(cy), fill & kRgbMask);
}

HPS CreateSurfacePS(Surface* surface, const RECTL& clip) {
    if (!surface) return NULLHANDLE;
    auto ps = std::make_unique<PresentationSpace>();
    ps->kind = PsKind::Surface;
    ps->surface = surface;
    ps->clip = clip;
    return PresentationSpaces().Add(std::move(ps));
}

bool IsSurfacePS(HPS hps, const Surface* surface) {
    const PresentationSpace* ps = PresentationSpaces().Find(hps);
    return ps && ps->kind == PsKind::Surface && ps->surface == surface;
}

}  // namespace platform::gpi
