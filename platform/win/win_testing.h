// What tests may do with the window system: real input through Qt's event path at points given in
// PM coordinates, running the loop until idle, steps run from inside a modal loop, and pels.
#ifndef TARVELO_PLATFORM_WIN_TESTING_H
#define TARVELO_PLATFORM_WIN_TESTING_H

#include <Qt>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "os2def.h"

namespace platform::win::testing {

// Mouse input at `point` of `hwnd` (its own PM coordinates), delivered to the top-level Qt window
// so that Qt picks the widget under the point, as for a person's click. Button 1 is the left
// button, 2 the right one.
void Click(HWND hwnd, POINTL point, int button = 1, Qt::KeyboardModifiers modifiers = {});
void DoubleClick(HWND hwnd, POINTL point, int button = 1);
// The mouse moved to `point`; a drag with button 1 from `from` to `to` in `steps` moves; a turn of
// the wheel at `point` by `notches` (positive: away from the user).
void MoveMouse(HWND hwnd, POINTL point);
void Drag(HWND hwnd, POINTL from, POINTL to, int steps = 4);
void TurnWheel(HWND hwnd, POINTL point, int notches, Qt::KeyboardModifiers modifiers = {});

// Keys to the window that has the focus (WinQueryFocus), through the active Qt window.
void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = {});
void TypeText(std::string_view text);

// Processes Qt events and dispatches queued messages until neither has anything left. WM_QUIT
// stays queued (see IsQuitQueued), so a following WinGetMsg still ends on it.
void RunUntilIdle();
bool IsQuitQueued();

// Inside a window procedure: true when the message it handles was posted (and dispatched from a
// loop), false when it was sent.
bool InPostedMessage();

// Steps that WinGetMsg runs one by one whenever the program's loop (or a modal dialog's) is idle:
// the way to drive a modal dialog from inside its own loop.
void RunWhenIdle(std::vector<std::function<void()>> steps);
size_t PendingSteps();

// Pels as 0x00RRGGBB, bottom row first: pels[y * cx + x] is the pel at PM (x, y).
struct Pels {
    LONG cx = 0;
    LONG cy = 0;
    std::vector<uint32_t> pels;
    uint32_t At(LONG x, LONG y) const { return pels[static_cast<size_t>(y) * cx + x]; }
};
// The window's backing image (what WM_PAINT and WinGetPS drew).
Pels GrabBackingImage(HWND hwnd);
// What Qt shows for the window's widget, children included (controls paint themselves).
Pels GrabWidget(HWND hwnd);

size_t LiveWindows();

// Files dropped on `hwnd` at `point` as a file manager drops them: a text/uri-list of `uris`
// through Qt's drag-enter and drop events. True when the window took the drop.
bool DropUris(HWND hwnd, POINTL point, const std::vector<std::string>& uris);

// The image on the clipboard, 0xAARRGGBB, bottom row first (cx and cy 0 when it holds none).
struct Picture {
    LONG cx = 0;
    LONG cy = 0;
    std::vector<uint32_t> argb;
    uint32_t At(LONG x, LONG y) const { return argb[static_cast<size_t>(y) * cx + x]; }
};
Picture ClipboardPicture();

// How many times WinAlarm has sounded since the process started.
size_t Alarms();

}  // namespace platform::win::testing

#endif
