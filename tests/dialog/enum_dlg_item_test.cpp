// The enumeration rules behind Tab, Backtab and the arrows, over item states in z-order.
#include "win/defdlg.h"

#include <gtest/gtest.h>

#include <vector>

#include "pmwin.h"

namespace {

using platform::win::DlgItemState;
using platform::win::EnumDlgItemIndex;

// T tab stop, G group start, S static (not focusable), H hidden, D disabled; "." plain.
std::vector<DlgItemState> Items(std::initializer_list<const char*> descriptions) {
    std::vector<DlgItemState> items;
    for (const char* description : descriptions) {
        std::string s(description);
        auto has = [&s](char c) { return s.find(c) != std::string::npos; };
        // H, D and S mark exceptions and are negated, so a plain "." is visible, enabled and
        // focusable, but neither a tab stop nor the start of a group.
        items.push_back({.tabStop = has('T'),
                         .group = has('G'),
                         .visible = !has('H'),
                         .enabled = !has('D'),
                         .focusable = !has('S')});
    }
    return items;
}

// current and expected are indexes into items, with -1 for no item; the code is one of the EDI_
// values or an unknown one.
struct Case {
    const char* name;
    std::vector<DlgItemState> items;
    int current;
    ULONG code;
    int expected;
};

TEST(EnumDlgItem, TableOfCases) {
    // The Open dialog's layout: static, group box, 8 statics, combo box (G), static, list, static,
    // list, OK (TG), Cancel (T).
    const auto open = Items({"S", "SG", "S", "S", "S", "S", "S", "S", "S", "S", "G", "S", ".", "S", ".", "TG", "T"});
    // Tab from 1 passes the hidden 2, the disabled 3 and three items that are no tab stops, and
    // reaches 7. The group opened at 4 runs to the end of the list, so an arrow from 5 passes the
    // static 6 and also reaches 7.
    const auto mixed = Items({"TG", "T", "TH", "TD", "G", ".", "SD", "T"});
    // In the Open layout, items 10 to 14 form one group, of which 10, 12 and 14 can take the
    // focus: next from 14 wraps to 10, because 15 opens a new group. Items 15 and 16 are the tab
    // stops, so Tab moves between those two. When nothing qualifies or the code is unknown, the
    // current index comes back unchanged, and group codes without a current item give -1.
    const Case cases[] = {
        {"tab from OK to Cancel", open, 15, EDI_NEXTTABITEM, 16},
        {"tab wraps from Cancel to OK", open, 16, EDI_NEXTTABITEM, 15},
        {"backtab wraps from OK to Cancel", open, 15, EDI_PREVTABITEM, 16},
        {"tab from a list that is no tab stop", open, 12, EDI_NEXTTABITEM, 15},
        {"first tab item", open, -1, EDI_FIRSTTABITEM, 15},
        {"last tab item", open, 3, EDI_LASTTABITEM, 16},
        {"tab with no current item starts at the top", open, -1, EDI_NEXTTABITEM, 15},
        {"backtab with no current item starts at the bottom", open, -1, EDI_PREVTABITEM, 16},
        {"arrow right within the button group", open, 15, EDI_NEXTGROUPITEM, 16},
        {"arrow wraps within the button group", open, 16, EDI_NEXTGROUPITEM, 15},
        {"arrow left wraps backwards", open, 15, EDI_PREVGROUPITEM, 16},
        {"arrows skip statics in the list group", open, 10, EDI_NEXTGROUPITEM, 12},
        {"arrows back from the first list", open, 12, EDI_PREVGROUPITEM, 10},
        {"group ends before the next WS_GROUP", open, 14, EDI_NEXTGROUPITEM, 10},
        {"first group item", open, 14, EDI_FIRSTGROUPITEM, 10},
        {"last group item", open, 10, EDI_LASTGROUPITEM, 14},
        {"tab skips hidden and disabled tab stops", mixed, 1, EDI_NEXTTABITEM, 7},
        {"backtab skips them too", mixed, 7, EDI_PREVTABITEM, 1},
        {"group wraps past a disabled static", mixed, 5, EDI_NEXTGROUPITEM, 7},
        {"items before the first WS_GROUP form a group", Items({".", ".", "G"}), 1, EDI_NEXTGROUPITEM, 0},
        {"a lone focusable item keeps the focus", Items({"SG", "G", "SG"}), 1, EDI_NEXTGROUPITEM, 1},
        {"no qualifying item keeps the focus", Items({"S", "S"}), 0, EDI_NEXTTABITEM, 0},
        {"no items and no current item", {}, -1, EDI_NEXTTABITEM, -1},
        {"group codes need a current item", open, -1, EDI_NEXTGROUPITEM, -1},
        {"an index outside the items counts as none", open, 99, EDI_NEXTTABITEM, 15},
        {"unknown code keeps the focus", open, 15, 99, 15},
    };
    for (const Case& c : cases) EXPECT_EQ(EnumDlgItemIndex(c.items, c.current, c.code), c.expected) << c.name;
}

}  // namespace
