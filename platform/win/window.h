// The window system's internal model, shared by the window manager, the frame, the dialog manager
// and the controls: window objects in the handle table, the class registry, the PM<->Qt coordinate
// flip, presentation parameters and fonts. Qt appears here only as the widget a window owns.
#ifndef TARVELO_PLATFORM_WIN_WINDOW_H
#define TARVELO_PLATFORM_WIN_WINDOW_H

#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gpi/surface.h"
#include "pmwin.h"

class QFont;
class QKeyEvent;

namespace platform::win {

struct Window;

// Makes the Qt widget of a new window of a class: a child widget of `parent` (the parent window's
// widget), or a top-level widget when `parent` is null (parent HWND_DESKTOP). Called inside
// WinCreateWindow before WM_CREATE; window.hwnd, parent, owner, id, style, text, size and
// presentation parameters are already set, pCtlData is WinCreateWindow's. The window owns the
// widget; the platform sets its geometry and visibility afterwards.
using WidgetFactory = QWidget* (*)(Window& window, QWidget* parent, PVOID pCtlData);

struct WindowClass {
    std::string key;  // ClassKey() of the name or predefined number
    PFNWP proc = nullptr;
    ULONG style = 0;  // CS_*
    ULONG cbWindowData = 0;
    // Null for the program's own classes: their windows get the platform's painting widget, whose
    // paint event sends WM_PAINT and whose input is posted as WM_BUTTON*/WM_MOUSEMOVE/WM_CHAR.
    WidgetFactory createWidget = nullptr;
};

// Per-window state of a control or frame (list box items, frame flags, ...). A control derives
// from it and keeps it in Window::control; it is destroyed with the window.
struct ControlData {
    virtual ~ControlData() = default;
    // WinEnableWindowUpdate (or WinShowWindow) turned the window's drawing back on: a control that
    // held back its widget while drawing was off brings it up to date here, once.
    virtual void DrawingResumed() {}
};

struct Window {
    HWND hwnd = NULLHANDLE;
    const WindowClass* wndClass = nullptr;  // classes live as long as the process
    PFNWP proc = nullptr;                   // current procedure (WinSubclassWindow changes it)
    HWND parent = NULLHANDLE;               // HWND_DESKTOP or HWND_OBJECT for top-level windows
    HWND owner = NULLHANDLE;
    USHORT id = 0;
    ULONG style = 0;   // WS_* in the high word, class-specific styles in the low word
    std::string text;  // bytes as the program gave them; DisplayText() decodes them for Qt

    // PM coordinates: lower-left corner relative to the parent's lower-left corner, y upwards.
    LONG x = 0;
    LONG y = 0;
    LONG cx = 0;
    LONG cy = 0;

    std::vector<HWND> children;  // z-order, topmost first
    std::vector<BYTE> windowWords;
    std::map<ULONG, std::vector<BYTE>> presParams;  // own ones only; FindPresParam inherits

    QPointer<QWidget> widget;  // null for windows without a widget (HWND_OBJECT children)
    // Top-level windows only: the window manager's decoration around the widget. The PM rectangle
    // of a frame includes it; the widget shows the inside. Until the window manager tells it, the
    // one the window is laid out for: none, or its owner's for a message box.
    QMargins decoration;
    bool comingIntoView = false;  // a top-level widget is being shown (SyncWidgetVisibility)

    gpi::Surface surface;             // backing image (cx by cy) of frames and of windows of program classes
    std::optional<RECTL> updateRect;  // invalid area, window coordinates; none when valid
    bool eraseBackground = false;     // the frame's WM_ERASEBACKGROUND is due before WM_PAINT
    bool updateEnabled = true;        // WinEnableWindowUpdate
    bool destroying = false;          // WM_DESTROY sent; the window goes away shortly

    std::unique_ptr<ControlData> control;
};

// ---- Lookup -----------------------------------------------------------------------------------

// The live window of a handle, or nullptr (stale, foreign, NULLHANDLE). With allowDesktop,
// HWND_DESKTOP and HWND_OBJECT give their pseudo windows (no procedure, no widget; the desktop's
// size is the screen's), so that parent and z-order code needs no special cases.
Window* FindWindow(HWND hwnd, bool allowDesktop = false);
// The window whose widget is `widget` or contains it (controls' inner widgets), or NULLHANDLE.
HWND WindowFromWidget(const QWidget* widget);
size_t LiveWindowCount();
bool IsTopLevel(const Window& window);  // parent is HWND_DESKTOP
// The procedure of the window's class, for procedures that subclass (the dialog frame).
PFNWP ClassProc(const Window& window);

// ---- Classes ------------------------------------------------------------------------------------

// Registry key of a class argument: "#n" for predefined numbers (WC_* = 0xFFFF0000 + n), the name
// otherwise. Class arguments that are neither a valid pointer nor a number must not be passed.
std::string ClassKey(PCSZ pszClass);
bool IsPredefinedClass(PCSZ pszClass);
// Registers (or replaces) a class of the platform, predefined ones included. WinRegisterClass is
// this with a null factory. A control implementation registers its WC_* class from its
// Register*Class function, which RegisterPredefinedClasses (predefined_classes.cpp) calls.
bool RegisterWindowClass(PCSZ pszClass, PFNWP proc, ULONG classStyle, ULONG cbWindowData, WidgetFactory createWidget);
const WindowClass* FindWindowClass(PCSZ pszClass);
// Called once when the window system starts: every predefined class registers itself here.
void RegisterPredefinedClasses();

// ---- Owners and notifications -----------------------------------------------------------------

// Sends WM_CONTROL (mp1 = MPFROM2SHORT(id, code), mp2) from a control to its owner; returns the
// owner's result, or 0 when the control or its owner is gone.
MRESULT NotifyOwner(HWND hwndControl, USHORT code, MPARAM mp2);
// Posts WM_COMMAND (mp1 = id, mp2 = MPFROM2SHORT(source, fPointer)) to `hwndTarget`.
BOOL PostCommand(HWND hwndTarget, USHORT id, USHORT source, BOOL fPointer);

// ---- Coordinates: the only place where PM's bottom-up y meets Qt's top-down y ------------------

// A pel of the window system is a device pixel: at a fractional screen scale (a 150 % desktop,
// QT_SCALE_FACTOR=1.5) each of Qt's logical pixels is DeviceScale() pels, so that what a program
// draws pel by pel reaches the screen unscaled. Lengths and positions both ways, rounded.
double DeviceScale();
LONG PelsFromQt(qreal logical);
int QtFromPels(LONG pels);
// The first whole device pixel at or after a position in device pixels: where a widget that
// starts there shows its first pel.
double WholeDevicePixel(double position);

// Geometry of the window's widget as Qt wants it: in the parent widget's coordinates for a child,
// on the screen for a top-level window (the decoration taken off).
QRect QtGeometryOf(const Window& window);
// Pel positions inside a window: PM window coordinates <-> the window's widget coordinates (the
// Qt pixel that holds the pel's middle).
POINTL PointFromQt(const Window& window, QPointF point);
QPoint PointToQt(const Window& window, POINTL point);
// A PM rectangle (inclusive left/bottom, exclusive right/top) as the Qt widget rectangle that
// covers it.
QRect RectToQt(const Window& window, const RECTL& rect);
// The screen as the desktop window sees it; (0,0) is its lower-left corner.
LONG ScreenWidth();
LONG ScreenHeight();
// The desktop's work area (the screen less the panels), in desktop coordinates.
RECTL WorkArea();
// Where a top-level frame of that size may stand so that it lies wholly inside the work area,
// decoration and title bar included: the size cut to the work area's, the position moved back
// from any edge it reaches past.
void FitIntoWorkArea(POINTL* position, SIZEL* size);
// Takes what Qt did to a top-level widget (the user or the window manager moved or sized it) into
// the window's PM rectangle. A decoration known as the window comes into view is inside the
// rectangle the program asked for, and the widget must shrink into it: DecorationInside. One the
// window manager makes known later, once the program has laid out the inside (on X11 the frame
// extents come after the map, asynchronously), goes around the inside, which keeps its size: the
// PM rectangle grows by it, DecorationAround.
enum class QtGeometryChange { None, Moved, Sized, DecorationInside, DecorationAround };
// `frame` and `inner` are the widget's frameGeometry() and geometry().
QtGeometryChange TakeGeometryFromQt(Window& window, QRect frame, QRect inner, SIZEL* oldSize);
// The decoration in pels from Qt's margins between `frame` and `inner`, so that it does not change
// with the position.
QMargins DecorationFromQt(QRect frame, QRect inner);

// ---- Geometry changes (used by WinSetWindowPos and by the frame's layout) ----------------------

// Moves and/or sizes a window in PM terms: updates the model, sends WM_SIZE (mp1 old, mp2 new
// size) when the size changed, invalidates per CS_SIZEREDRAW, and applies the geometry to Qt.
void MoveAndSize(Window& window, std::optional<POINTL> position, std::optional<SIZEL> size);
// Shows or hides the widget according to WS_VISIBLE (a top-level window of size 0 stays hidden).
void SyncWidgetVisibility(Window& window);
// What Qt did to a top-level window's geometry (TakeGeometryFromQt), and the layout that follows:
// from the widget, or from a frame and inner rectangle as the window manager reports them.
void TakeGeometryAndLayOut(Window& window);
void TakeGeometryAndLayOut(Window& window, QRect frame, QRect inner);

// ---- Text, presentation parameters and fonts ---------------------------------------------------

// Window text bytes for display: UTF-8 when they are valid UTF-8, else Latin-1.
QString DisplayText(std::string_view bytes);
// The value of a presentation parameter, from the window or, with inherit, the nearest ancestor
// that has it; nullptr when none has it.
const std::vector<BYTE>* FindPresParam(const Window& window, ULONG id, bool inherit = true);
// The window's font from PP_FONTNAMESIZE ("8.Helv": 8 points of Helvetica, resolved through
// fontconfig), inherited; the application's system font when no window up the tree has one.
QFont FontOf(const Window& window);
// The foreground colour from PP_FOREGROUNDCOLORINDEX or PP_FOREGROUNDCOLOR (inherited) as
// 0x00RRGGBB, or nullopt when no window up the tree sets one.
std::optional<uint32_t> ForegroundColorOf(const Window& window);
// Applies font and colour presentation parameters to the window's widget and its children's;
// called after WinSetPresParam and at creation. Controls that paint themselves read FontOf.
void ApplyPresParamsToWidgets(Window& window);

// ---- Input from Qt ------------------------------------------------------------------------------

// Turns a Qt key event into WM_CHAR parameters: mp1 = KC_* flags (low word), repeat count (byte
// 2), scan code (byte 3); mp2 = character (low word), VK_* (high word). KC_KEYUP for releases,
// KC_VIRTUALKEY with VK_TAB/VK_BACKTAB/VK_NEWLINE/VK_ENTER (keypad)/VK_ESC/arrows/F-keys...,
// KC_CHAR with the character for printable keys. Controls that pass keys on to their owner use it.
void CharParamsFromKeyEvent(const QKeyEvent& event, MPARAM* mp1, MPARAM* mp2);
// Keyboard state flags for mouse messages (high word of mp2): KC_SHIFT, KC_CTRL, KC_ALT.
USHORT KeyboardFlagsFromQt(Qt::KeyboardModifiers modifiers);
// The PM focus follows Qt's focus widget; a destroyed window drops it.
void ForgetFocus(HWND hwnd);

// ---- Painting -----------------------------------------------------------------------------------

// Adds a rectangle (window coordinates; null = the whole window) to the update area and asks Qt
// to repaint. Respects WinEnableWindowUpdate.
void Invalidate(Window& window, const RECTL* rect);
// The backing image has new pels (WinEndPaint, WinReleasePS): show them.
void ScheduleCopyToScreen(Window& window);

}  // namespace platform::win

#endif
