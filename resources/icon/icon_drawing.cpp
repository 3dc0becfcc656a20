// The picture is described in unit coordinates (0..1, y downwards) and sampled at each pel's
// centre, so every size is drawn from the same geometry; outlines stay one pel wide.
#include "resources/icon/icon_drawing.h"

#include <cmath>

namespace icon {

// Four colours a row.
// clang-format off
const std::array<Colour, 16> kClassicPalette = {{
    {0x00, 0x00, 0x00}, {0x80, 0x00, 0x00}, {0x00, 0x80, 0x00}, {0x80, 0x80, 0x00},
    {0x00, 0x00, 0x80}, {0x80, 0x00, 0x80}, {0x00, 0x80, 0x80}, {0xC0, 0xC0, 0xC0},
    {0x80, 0x80, 0x80}, {0xFF, 0x00, 0x00}, {0x00, 0xFF, 0x00}, {0xFF, 0xFF, 0x00},
    {0x00, 0x00, 0xFF}, {0xFF, 0x00, 0xFF}, {0x00, 0xFF, 0xFF}, {0xFF, 0xFF, 0xFF},
}};
// clang-format on

namespace {

constexpr uint8_t kBlack = 0;
constexpr uint8_t kDarkBlue = 4;
constexpr uint8_t kTeal = 6;
constexpr uint8_t kLightGrey = 7;
constexpr uint8_t kDarkGrey = 8;
constexpr uint8_t kCyan = 14;
constexpr uint8_t kWhite = 15;

struct Box {
    double left, top, right, bottom;

    // Inside the box shrunk by inset on every side.
    bool Contains(double x, double y, double inset = 0) const {
        return x >= left + inset && x <= right - inset && y >= top + inset && y <= bottom - inset;
    }
};

// The diskette: a square whose upper right corner is cut off.
constexpr Box kDisk{0.05, 0.05, 0.86, 0.86};
constexpr double kCorner = 0.10;
constexpr double kShadow = 0.07;
constexpr Box kShutter{0.38, 0.05, 0.76, 0.36};
constexpr Box kShutterSlot{0.60, 0.10, 0.69, 0.29};
constexpr Box kLabel{0.18, 0.50, 0.76, 0.86};
constexpr double kLabelLines[] = {0.61, 0.70, 0.79};

// The magnifying glass: ring, lens and a short handle towards the lower right.
constexpr double kRingX = 0.34, kRingY = 0.34;
constexpr double kRingOuter = 0.27, kRingInner = 0.185;
constexpr double kHandleLength = 0.17, kHandleHalfWidth = 0.055;

bool InDisk(double x, double y, double inset) {
    if (!kDisk.Contains(x, y, inset)) return false;
    // Beyond the corner's diagonal, moved inwards by the inset measured across it.
    return (x - kDisk.right) + (kDisk.top - y) <= -kCorner - inset * std::sqrt(2.0);
}

// The diskette as it lies under the glass, with its one-pel black outlines.
uint8_t DiskColour(double x, double y, double pel) {
    if (!InDisk(x, y, pel)) return kBlack;
    if (kShutter.Contains(x, y)) {
        if (!kShutter.Contains(x, y, pel)) return kBlack;
        return kShutterSlot.Contains(x, y) ? kDarkGrey : kLightGrey;
    }
    if (kLabel.Contains(x, y)) {
        if (!kLabel.Contains(x, y, pel)) return kBlack;
        for (double line : kLabelLines) {
            if (std::fabs(y - line) < pel / 2 && x > kLabel.left + 0.06 && x < kLabel.right - 0.06) return kLightGrey;
        }
        return kWhite;
    }
    return kTeal;
}

// Seen through the lens the diskette's teal shines up as cyan.
uint8_t Lighter(uint8_t colour) { return colour == kTeal ? kCyan : colour; }

uint8_t Sample(double x, double y, double pel) {
    double dx = x - kRingX, dy = y - kRingY;
    double r = std::hypot(dx, dy);

    // Handle: along the diagonal from the ring's outer edge.
    double along = (dx + dy) / std::sqrt(2.0), across = (dx - dy) / std::sqrt(2.0);
    bool inHandle =
        along > kRingOuter - pel && along < kRingOuter + kHandleLength && std::fabs(across) < kHandleHalfWidth;

    // Small sizes leave the glass without black edges: at two or three pels across, its dark blue
    // would otherwise vanish between them.
    const double edge = pel > 1.0 / 48 ? 0 : pel;
    if (r <= kRingOuter) {
        if (r > kRingInner) return r > kRingOuter - edge ? kBlack : kDarkBlue;
        // A glint in the upper left of the lens.
        double angle = std::atan2(dy, dx);
        if (r > kRingInner * 0.5 && r < kRingInner * 0.5 + 1.5 * pel && angle < -1.75 && angle > -2.95) return kWhite;
        return InDisk(x, y, 0) ? Lighter(DiskColour(x, y, pel)) : kCyan;
    }
    if (inHandle) {
        bool core = along < kRingOuter + kHandleLength - edge && std::fabs(across) < kHandleHalfWidth - edge;
        return core ? kDarkBlue : kBlack;
    }
    if (InDisk(x, y, 0)) return DiskColour(x, y, pel);
    if (InDisk(x - kShadow, y - kShadow, 0)) return kDarkGrey;
    return kTransparent;
}

}  // namespace

std::vector<uint8_t> DrawProgramIcon(int size) {
    std::vector<uint8_t> pels(static_cast<size_t>(size) * size);
    const double pel = 1.0 / size;
    for (int row = 0; row < size; ++row) {
        for (int column = 0; column < size; ++column) {
            pels[static_cast<size_t>(row) * size + column] = Sample((column + 0.5) * pel, (row + 0.5) * pel, pel);
        }
    }
    return pels;
}

}  // namespace icon
