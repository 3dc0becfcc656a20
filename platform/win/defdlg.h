// The dialog manager's keyboard rules, apart from any window: which sibling WinEnumDlgItem picks.
#ifndef TARVELO_PLATFORM_WIN_DEFDLG_H
#define TARVELO_PLATFORM_WIN_DEFDLG_H

#include <span>

#include "os2def.h"

namespace platform::win {

// What the enumeration needs to know of one item of a dialog, in z-order from the top.
struct DlgItemState {
    bool tabStop = false;  // WS_TABSTOP
    bool group = false;    // WS_GROUP: the item starts a group
    bool visible = false;
    bool enabled = false;
    bool focusable = false;  // not a static control
};

// The index that WinEnumDlgItem answers with for `code` (EDI_*), starting from the item at
// `current`, or -1 when `current` is not an item. Tab codes take visible, enabled tab stops over
// the whole dialog, group codes visible, enabled, focusable items of the current item's group;
// NEXT and PREV wrap. When no item qualifies the answer is `current`, so the focus stays.
// Without a current item, NEXTTAB starts at the first item and PREVTAB at the last, and the
// group codes have no group to look in.
int EnumDlgItemIndex(std::span<const DlgItemState> items, int current, ULONG code);

}  // namespace platform::win

#endif
