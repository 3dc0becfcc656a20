// What the dialog manager and the simple controls share: dialog codes, class registration and the
// mnemonic marker.
#ifndef TARVELO_PLATFORM_WIN_CONTROLS_H
#define TARVELO_PLATFORM_WIN_CONTROLS_H

#include <QString>

#include <string_view>

#include "os2def.h"

namespace platform::win {

// WM_QUERYDLGCODE answers: what kind of dialog item a window is.
constexpr ULONG DLGC_BUTTON = 0x0002;
constexpr ULONG DLGC_STATIC = 0x0008;
constexpr ULONG DLGC_DEFAULT = 0x0010;  // the default push button
constexpr ULONG DLGC_PUSHBUTTON = 0x0020;

// Window text with "~" before the mnemonic character, as Qt shows it ("&" before it, literal
// "&" doubled). The bytes are decoded as DisplayText decodes them.
QString MnemonicTextForQt(std::string_view bytes);

void RegisterStaticClass();
void RegisterButtonClass();

}  // namespace platform::win

#endif
