// Colours of a presentation space: the default colour table by index, RGB mode, and the
// foreground and background attributes.
#include "gpi/gpi_internal.h"

namespace platform::gpi {
namespace {

// CLR_BACKGROUND (0) to CLR_PALEGRAY (15) of the classic 16-colour table.
constexpr uint32_t kDefaultTable[16] = {
    0xFFFFFF, 0x0000FF, 0xFF0000, 0xFF00FF, 0x00FF00, 0x00FFFF, 0xFFFF00, 0x000000,
    0x808080, 0x000080, 0x800000, 0x800080, 0x008000, 0x008080, 0x808000, 0xCCCCCC,
};

PresentationSpace* FindPS(HPS hps) { return PresentationSpaces().Find(hps); }

}  // namespace

bool IsValidColour(bool rgbMode, LONG value) {
    if (value >= CLR_FALSE && value < 0) return true;  // CLR_FALSE, CLR_TRUE, CLR_DEFAULT, CLR_WHITE, CLR_BLACK
    if (rgbMode) return value >= 0 && static_cast<uint32_t>(value) <= kRgbMask;
    return value >= CLR_BACKGROUND && value <= CLR_PALEGRAY;
}

uint32_t ResolveColour(bool rgbMode, LONG value, ColourRole role) {
    switch (value) {
        case CLR_FALSE: return 0x000000;
        case CLR_TRUE: return kRgbMask;
        case CLR_DEFAULT: return role == ColourRole::Foreground ? 0x000000 : kDefaultTable[CLR_BACKGROUND];
        case CLR_WHITE: return 0xFFFFFF;
        case CLR_BLACK: return 0x000000;
        default: break;
    }
    return rgbMode ? static_cast<uint32_t>(value) & kRgbMask : kDefaultTable[value & 15];
}

uint32_t ForegroundOf(const PresentationSpace& ps) {
    return ResolveColour(ps.rgbMode, ps.colour, ColourRole::Foreground);
}

uint32_t BackgroundOf(const PresentationSpace& ps) {
    return ResolveColour(ps.rgbMode, ps.backColour, ColourRole::Background);
}

}  // namespace platform::gpi

using namespace platform::gpi;

BOOL GpiSetColor(HPS hps, LONG lColor) {
    PresentationSpace* ps = FindPS(hps);
    if (!ps || !IsValidColour(ps->rgbMode, lColor)) return FALSE;
    ps->colour = lColor;
    return TRUE;
}

LONG GpiQueryColor(HPS hps) {
    PresentationSpace* ps = FindPS(hps);
    return ps ? ps->colour : CLR_ERROR;
}

BOOL GpiSetBackColor(HPS hps, LONG lColor) {
    PresentationSpace* ps = FindPS(hps);
    if (!ps || !IsValidColour(ps->rgbMode, lColor)) return FALSE;
    ps->backColour = lColor;
    return TRUE;
}

LONG GpiQueryBackColor(HPS hps) {
    PresentationSpace* ps = FindPS(hps);
    return ps ? ps->backColour : CLR_ERROR;
}

// Only the two modes exist: the default table (LCOLF_DEFAULT, or any format with LCOL_RESET and
// no entries) and RGB mode. Tables of one's own (LCOLF_CONSECRGB, LCOLF_INDRGB, palettes) fail.
// The current colour attributes are kept and read in the new mode.
BOOL GpiCreateLogColorTable(HPS hps, ULONG flOptions, LONG lFormat, LONG, LONG lCount, PLONG) {
    PresentationSpace* ps = FindPS(hps);
    if (!ps) return FALSE;
    if (lFormat == LCOLF_RGB) {
        ps->rgbMode = true;
        return TRUE;
    }
    if (lFormat == LCOLF_DEFAULT || ((flOptions & LCOL_RESET) && lCount == 0)) {
        ps->rgbMode = false;
        return TRUE;
    }
    return FALSE;
}
