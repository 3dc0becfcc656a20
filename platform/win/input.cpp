// Qt's keyboard and mouse state in PM's terms: WM_CHAR parameters and KC_* flags.
#include <QKeyEvent>

#include "win/window.h"

namespace platform::win {
namespace {

// One row of the table that VirtualKeyOf searches from the top, so the first row with a given
// qtKey wins.
struct KeyMapping {
    int qtKey;
    USHORT vk;
};

// A table laid out by hand.
// clang-format off
constexpr KeyMapping kVirtualKeys[] = {
    {Qt::Key_Backspace, VK_BACKSPACE}, {Qt::Key_Tab, VK_TAB},         {Qt::Key_Backtab, VK_BACKTAB},
    {Qt::Key_Return, VK_NEWLINE},      {Qt::Key_Enter, VK_ENTER},     {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CTRL},        {Qt::Key_Alt, VK_ALT},         {Qt::Key_AltGr, VK_ALTGRAF},
    {Qt::Key_Pause, VK_PAUSE},         {Qt::Key_CapsLock, VK_CAPSLOCK}, {Qt::Key_Escape, VK_ESC},
    {Qt::Key_Space, VK_SPACE},         {Qt::Key_PageUp, VK_PAGEUP},   {Qt::Key_PageDown, VK_PAGEDOWN},
    {Qt::Key_End, VK_END},             {Qt::Key_Home, VK_HOME},       {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},               {Qt::Key_Right, VK_RIGHT},     {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Print, VK_PRINTSCRN},     {Qt::Key_Insert, VK_INSERT},   {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_ScrollLock, VK_SCRLLOCK}, {Qt::Key_NumLock, VK_NUMLOCK}, {Qt::Key_SysReq, VK_SYSRQ},
};
// clang-format on

USHORT VirtualKeyOf(int qtKey) {
    // Counts on both key ranges being consecutive: Key_F3 is Key_F1 + 2 and gives VK_F1 + 2.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return static_cast<USHORT>(VK_F1 + (qtKey - Qt::Key_F1));
    for (const KeyMapping& m : kVirtualKeys)
        if (m.qtKey == qtKey) return m.vk;
    // Letters, digits and F13 upwards end here; 0 makes CharParamsFromKeyEvent leave out
    // KC_VIRTUALKEY.
    return 0;
}

}  // namespace

namespace {

// The modifier keys as the last input event had them: the state WinGetKeyState reports, so that a
// message handled just after its input (a wheel notch) sees the keys that were held with it.
Qt::KeyboardModifiers& LastInputModifiers() {
    static Qt::KeyboardModifiers modifiers;
    return modifiers;
}

}  // namespace

USHORT KeyboardFlagsFromQt(Qt::KeyboardModifiers modifiers) {
    USHORT flags = 0;
    LastInputModifiers() = modifiers;
    if (modifiers & Qt::ShiftModifier) flags |= KC_SHIFT;
    if (modifiers & Qt::ControlModifier) flags |= KC_CTRL;
    if (modifiers & Qt::AltModifier) flags |= KC_ALT;
    return flags;
}

// Collects the flags step by step and packs them last, with a repeat count of 1. Both pointers are
// written unconditionally, so neither may be null.
void CharParamsFromKeyEvent(const QKeyEvent& event, MPARAM* mp1, MPARAM* mp2) {
    USHORT flags = KeyboardFlagsFromQt(event.modifiers());
    if (event.type() == QEvent::KeyRelease) flags |= KC_KEYUP;
    if (event.isAutoRepeat()) flags |= KC_PREVDOWN;
    // Only the low eight bits are kept: 0x124 becomes 0x24.
    UCHAR scan = static_cast<UCHAR>(event.nativeScanCode());
    if (scan) flags |= KC_SCANCODE;
    USHORT vk = VirtualKeyOf(event.key());
    if (vk) flags |= KC_VIRTUALKEY;
    USHORT ch = 0;
    QString text = event.text();
    // Control characters don't count as text: Ctrl+A arrives as 0x01, so KC_CHAR stays off and ch
    // stays 0. Space, 0x20, passes and carries both a character and VK_SPACE. Only the first
    // UTF-16 unit is used.
    if (!text.isEmpty() && text.at(0).unicode() >= 0x20 && text.at(0).unicode() != 0x7F) {
        ch = text.at(0).unicode();
        flags |= KC_CHAR;
    }
    *mp1 = MPFROMSH2CH(flags, 1, scan);
    *mp2 = MPFROM2SHORT(ch, vk);
}

}  // namespace platform::win

LONG WinGetKeyState(HWND, LONG vkey) {
    Qt::KeyboardModifiers modifiers = platform::win::LastInputModifiers();
    Qt::KeyboardModifier modifier;
    switch (vkey) {
        case VK_SHIFT: modifier = Qt::ShiftModifier; break;
        case VK_CTRL: modifier = Qt::ControlModifier; break;
        case VK_ALT: modifier = Qt::AltModifier; break;
        default: return 0;
    }
    return (modifiers & modifier) ? 0x8000 : 0;
}
