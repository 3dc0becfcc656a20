// Menus: the RT_MENU template read from bytes, and the menu bar a frame shows for it.
#ifndef TARVELO_PLATFORM_WIN_MENU_H
#define TARVELO_PLATFORM_WIN_MENU_H

#include <cstddef>
#include <string>
#include <vector>

#include "os2def.h"

namespace platform::win {

struct MenuItem {
    USHORT style = 0;      // MIS_*
    USHORT attribute = 0;  // MIA_*
    USHORT id = 0;
    std::string text;               // MIS_TEXT items only
    std::vector<MenuItem> submenu;  // MIS_SUBMENU items only
};

// Reads a menu template: ULONG cb, USHORT code page, USHORT reserved, USHORT item count, then the
// items, each USHORT style, attribute and id, the zero-terminated text when the style has
// MIS_TEXT and a nested template when it has MIS_SUBMENU. Everything must lie inside both the
// template's own cb and `size`; false for anything that does not.
bool ParseMenuTemplate(const BYTE* data, size_t size, std::vector<MenuItem>* items);

// Creates the FID_MENU window of `hwndFrame` showing `items` as its menu bar: choosing an item
// posts WM_COMMAND (CMDSRC_MENU) to the frame, opening a submenu sends WM_INITMENU. Each submenu
// gets a menu window of its own (MM_QUERYITEM names it), destroyed with the menu bar. Menu windows
// answer MM_SETITEMATTR and MM_QUERYITEMATTR for MIA_CHECKED and MIA_DISABLED, MM_QUERYITEM,
// MM_QUERYITEMTEXT, MM_QUERYITEMCOUNT and MM_ITEMPOSITIONFROMID, and take items with
// MM_INSERTITEM and MM_DELETEITEM (submenus excepted).
HWND CreateMenuBar(HWND hwndFrame, const std::vector<MenuItem>& items);

void RegisterMenuClass();

}  // namespace platform::win

#endif
