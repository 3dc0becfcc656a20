// Internals of the window manager that controls and dialogs do not need: the painting bridge,
// backing images, the queue's idle steps and focus tracking.
#ifndef TARVELO_PLATFORM_WIN_SYSTEM_H
#define TARVELO_PLATFORM_WIN_SYSTEM_H

#include <QImage>

#include <functional>

#include "win/window.h"

namespace platform::win {

// Painting (paint.cpp).
// Sizes the backing image to the window, keeping the pels that still fit (anchored at the
// lower-left corner, as PM keeps a window's contents) and filling the rest white.
void ResizeBackingImage(Window& window);
// Qt's paint event of a window of a program class or a frame: WM_ERASEBACKGROUND (frame clients)
// and WM_PAINT when the window has an update area, then the backing image onto the widget.
void PaintWindow(HWND hwnd, QWidget* widget, const QRect& exposed);
// The frame will erase its client before the client's next WM_PAINT (frame shown or sized).
void MarkEraseBackground(Window& window);
// Releases the presentation spaces still open on a window that is going away.
void ForgetWindowPaint(Window& window);
// The window host's WinGetPS/WinReleasePS for windows: a PS on the whole backing image; its
// release shows what was drawn.
HPS GetWindowPS(HWND hwnd);
BOOL ReleaseWindowPS(HPS hps);
// The backing image's pels under `exposed` (widget coordinates) as an image in device pixels,
// and its top-left corner in device pixels from the widget's; a null image when nothing of the
// backing image lies there.
QImage ImageFromSurface(const Window& window, const QRect& exposed, QPoint* at);

// The window tree (window.cpp): puts `child` behind `hwndInsertBehind` among its siblings
// (HWND_TOP, HWND_BOTTOM or a sibling) and restacks its widget to match.
void PlaceInZOrder(Window& parent, Window& child, HWND hwndInsertBehind);

// Geometry (position.cpp): what follows a size change, whoever made it. Re-places the children's
// widgets (their Qt position depends on the parent's height), refreshes the backing image and the
// update area, and sends WM_SIZE.
void AfterSizeChange(Window& window, SIZEL oldSize);

// Queue (queue.cpp).
// Runs Qt's pending events once without blocking; true when Qt had anything to do.
bool ProcessPendingQtEvents();
// Steps that WinGetMsg runs, one at a time, when neither Qt nor the queue has anything to do.
void QueueIdleStep(std::function<void()> step);
size_t PendingIdleSteps();
// Takes the next queued message other than WM_QUIT without waiting; false when there is none.
bool TakeDispatchableMessage(QMSG* qmsg);
bool IsQuitQueued();
// True inside a window procedure that WinDispatchMsg called for a posted message, false inside
// one that WinSendMsg called.
bool InPostedMessage();

// Frames (frame.cpp).
void RegisterFrameClass();
// Shows a top-level window's text as its title. A frame with a title bar too narrow for the title
// grows to show it whole, as far as the work area allows; a title that not even a frame as wide as
// the work area can show loses its middle.
void ShowFrameTitle(Window& window);

// Message boxes (msgbox.cpp): how many times WinAlarm has sounded.
size_t& AlarmCount();

// Focus (focus.cpp).
void InstallFocusTracking();

// Screen readers (accessible.cpp): the roles and names of the window system's widgets, and the
// reader told of a window's new text.
void InstallAccessibility();
void AccessibleNameChanged(const Window& window);

}  // namespace platform::win

#endif
