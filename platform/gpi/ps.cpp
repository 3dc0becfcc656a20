// Device contexts and presentation spaces: memory DCs, their association with a PS, the bitmap
// selected into it, the desktop's PS and the canvas each kind of PS draws on.
#include <algorithm>
#include <new>

#include "gpi/desktop.h"
#include "gpi/gpi_internal.h"

namespace platform::gpi {

HandleTable<Bitmap, HandleKind::Bitmap>& Bitmaps() {
    static HandleTable<Bitmap, HandleKind::Bitmap> table;
    return table;
}

HandleTable<PresentationSpace, HandleKind::PresentationSpace>& PresentationSpaces() {
    static HandleTable<PresentationSpace, HandleKind::PresentationSpace> table;
    return table;
}

HandleTable<DeviceContext, HandleKind::DeviceContext>& DeviceContexts() {
    static HandleTable<DeviceContext, HandleKind::DeviceContext> table;
    return table;
}

namespace {

void Deselect(PresentationSpace& ps) {
    if (Bitmap* bitmap = Bitmaps().Find(ps.bitmap)) bitmap->selectedIn = NULLHANDLE;
    ps.bitmap = NULLHANDLE;
}

// The bitmap belongs to the memory DC, so it goes when the DC does.
void Disassociate(PresentationSpace& ps) {
    Deselect(ps);
    if (DeviceContext* dc = DeviceContexts().Find(ps.dc)) dc->associated = NULLHANDLE;
    ps.dc = NULLHANDLE;
}

RECTL Intersect(const RECTL& a, LONG cx, LONG cy) {
    return RECTL{std::max<LONG>(a.xLeft, 0), std::max<LONG>(a.yBottom, 0), std::min(a.xRight, cx),
                 std::min(a.yTop, cy)};
}

}  // namespace

Canvas CanvasOf(const PresentationSpace& ps) {
    Canvas canvas;
    canvas.background = BackgroundOf(ps);
    if (ps.kind == PsKind::Surface && ps.surface) {
        canvas.pels = ps.surface->pels.data();
        canvas.cx = ps.surface->cx;
        canvas.clip = Intersect(ps.clip, ps.surface->cx, ps.surface->cy);
    } else if (Bitmap* bitmap = Bitmaps().Find(ps.bitmap)) {
        canvas.cx = bitmap->cx;
        canvas.clip = RECTL{0, 0, bitmap->cx, bitmap->cy};
        if (bitmap->mono)
            canvas.mono = bitmap;
        else
            canvas.pels = bitmap->pels.data();
    }
    return canvas;
}

HPS CreateDesktopPS() {
    auto ps = std::make_unique<PresentationSpace>();
    ps->kind = PsKind::Desktop;
    return PresentationSpaces().Add(std::move(ps));
}

bool IsDesktopPS(HPS hps) {
    const PresentationSpace* ps = PresentationSpaces().Find(hps);
    return ps && ps->kind == PsKind::Desktop;
}

namespace {

LONG& DisplayResolution() {
    static LONG lPelsPerInch = 96;
    return lPelsPerInch;
}

}  // namespace

void SetDisplayResolution(LONG lPelsPerInch) { DisplayResolution() = lPelsPerInch > 0 ? lPelsPerInch : 96; }

}  // namespace platform::gpi

using namespace platform::gpi;

BOOL DevQueryCaps(HDC hdc, LONG lStart, LONG lCount, PLONG alArray) {
    if (!DeviceContexts().Find(hdc) || lStart < 0 || lCount < 0 || (lCount > 0 && !alArray)) return FALSE;
    for (LONG i = 0; i < lCount; i++) {
        int64_t item = int64_t{lStart} + i;
        bool fontRes = item == CAPS_HORIZONTAL_FONT_RES || item == CAPS_VERTICAL_FONT_RES;
        alArray[i] = fontRes ? DisplayResolution() : 0;
    }
    return TRUE;
}

// Only memory DCs exist; each is compatible with the display (hdcComp NULLHANDLE or another DC).
HDC DevOpenDC(HAB, LONG lType, PCSZ, LONG, PDEVOPENDATA, HDC hdcComp) try {
    if (lType != OD_MEMORY) return DEV_ERROR;
    if (hdcComp != NULLHANDLE && !DeviceContexts().Find(hdcComp)) return DEV_ERROR;
    return DeviceContexts().Add(std::make_unique<DeviceContext>());
} catch (const std::bad_alloc&) {
    return DEV_ERROR;
}

// A DC still associated with a PS stays open: disassociate it first.
HMF DevCloseDC(HDC hdc) {
    DeviceContext* dc = DeviceContexts().Find(hdc);
    if (!dc || dc->associated != NULLHANDLE) return DEV_ERROR;
    DeviceContexts().Remove(hdc);
    return DEV_OK;
}

// Pel units only; the page size is not used, since one unit is one pel.
HPS GpiCreatePS(HAB, HDC hdc, PSIZEL, ULONG flOptions) try {
    constexpr ULONG kUnitMask = 0x001C;
    if ((flOptions & kUnitMask) != PU_PELS) return NULLHANDLE;
    DeviceContext* dc = nullptr;
    if (flOptions & GPIA_ASSOC) {
        dc = DeviceContexts().Find(hdc);
        if (!dc || dc->associated != NULLHANDLE) return NULLHANDLE;
    }
    HPS hps = PresentationSpaces().Add(std::make_unique<PresentationSpace>());
    if (hps != NULLHANDLE && dc) {
        dc->associated = hps;
        PresentationSpaces().Find(hps)->dc = hdc;
    }
    return hps;
} catch (const std::bad_alloc&) {
    return NULLHANDLE;
}

BOOL GpiAssociate(HPS hps, HDC hdc) {
    PresentationSpace* ps = PresentationSpaces().Find(hps);
    if (!ps || ps->kind != PsKind::Memory) return FALSE;
    if (hdc == NULLHANDLE) {
        Disassociate(*ps);
        return TRUE;
    }
    DeviceContext* dc = DeviceContexts().Find(hdc);
    if (!dc || dc->associated != NULLHANDLE || ps->dc != NULLHANDLE) return FALSE;
    dc->associated = hps;
    ps->dc = hdc;
    return TRUE;
}

// Deselects the PS's bitmap and frees its DC, which stay alive.
BOOL GpiDestroyPS(HPS hps) {
    PresentationSpace* ps = PresentationSpaces().Find(hps);
    if (!ps) return FALSE;
    Disassociate(*ps);
    PresentationSpaces().Remove(hps);
    return TRUE;
}

// Needs a PS associated with a memory DC. A bitmap is selected in one PS at a time.
HBITMAP GpiSetBitmap(HPS hps, HBITMAP hbm) {
    PresentationSpace* ps = PresentationSpaces().Find(hps);
    if (!ps || ps->kind != PsKind::Memory || ps->dc == NULLHANDLE) return HBM_ERROR;
    HBITMAP previous = ps->bitmap;
    if (hbm == previous) return previous;
    Bitmap* bitmap = nullptr;
    if (hbm != NULLHANDLE) {
        bitmap = Bitmaps().Find(hbm);
        if (!bitmap || bitmap->selectedIn != NULLHANDLE) return HBM_ERROR;
    }
    Deselect(*ps);
    if (bitmap) {
        bitmap->selectedIn = hps;
        ps->bitmap = hbm;
    }
    return previous;
}
