// What the dialog manager and the controls share: dialog codes, class registration, the mnemonic
// marker and the focus frame.
#ifndef TARVELO_PLATFORM_WIN_CONTROLS_H
#define TARVELO_PLATFORM_WIN_CONTROLS_H

#include <QColor>
#include <QRect>
#include <QString>

#include <string_view>

#include "os2def.h"

class QWidget;

namespace platform::win {

// WM_QUERYDLGCODE answers: what kind of dialog item a window is.
constexpr ULONG DLGC_BUTTON = 0x0002;
constexpr ULONG DLGC_STATIC = 0x0008;
constexpr ULONG DLGC_DEFAULT = 0x0010;  // the default push button
constexpr ULONG DLGC_PUSHBUTTON = 0x0020;

// Window text with "~" before the mnemonic character, as Qt shows it ("&" before it, literal
// "&" doubled). The bytes are decoded as DisplayText decodes them.
QString MnemonicTextForQt(std::string_view bytes);

// A dotted frame just inside `rect` of `widget` (or of the viewport it paints on), drawn from
// the widget's paint event over what it painted, to show that it has the focus.
void DrawFocusFrame(QWidget* widget, const QRect& rect, const QColor& colour);

// The SS_* kind of a static's style.
constexpr ULONG kStaticKindMask = 0x000F;

void RegisterStaticClass();
void RegisterButtonClass();
void RegisterEntryFieldClass();
void RegisterScrollBarClass();

}  // namespace platform::win

#endif
