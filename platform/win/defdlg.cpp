// The default dialog procedure and the item enumeration behind the dialog keyboard.
#include "win/defdlg.h"

#include "pmwin.h"

namespace platform::win {
namespace {

bool TabItem(const DlgItemState& item) { return item.tabStop && item.visible && item.enabled; }
bool GroupItem(const DlgItemState& item) { return item.focusable && item.visible && item.enabled; }

// The first index from `start` on, stepping by `step` and wrapping within [first, last], whose item
// satisfies `accept`; `count` indexes are looked at.
template <typename Accept>
int Walk(std::span<const DlgItemState> items, int first, int last, int start, int step, int count, Accept accept) {
    int span = last - first + 1;
    for (int k = 0; k < count; ++k) {
        int i = first + ((start - first + step * k) % span + span) % span;
        if (accept(items[i])) return i;
    }
    return -1;
}

}  // namespace

int EnumDlgItemIndex(std::span<const DlgItemState> items, int current, ULONG code) {
    int n = static_cast<int>(items.size());
    if (current < -1 || current >= n) current = -1;
    if (n == 0) return current;
    int found = -1;
    switch (code) {
        case EDI_FIRSTTABITEM: found = Walk(items, 0, n - 1, 0, 1, n, TabItem); break;
        case EDI_LASTTABITEM: found = Walk(items, 0, n - 1, n - 1, -1, n, TabItem); break;
        case EDI_NEXTTABITEM: found = Walk(items, 0, n - 1, current + 1, 1, n, TabItem); break;
        case EDI_PREVTABITEM:
            found = Walk(items, 0, n - 1, current < 0 ? n - 1 : current - 1, -1, n, TabItem);
            break;
        case EDI_FIRSTGROUPITEM:
        case EDI_LASTGROUPITEM:
        case EDI_NEXTGROUPITEM:
        case EDI_PREVGROUPITEM: {
            if (current < 0) break;
            // A group runs from an item with WS_GROUP up to the next one; the items before the first
            // WS_GROUP form a group too.
            int first = current;
            while (first > 0 && !items[first].group) --first;
            int last = current;
            while (last + 1 < n && !items[last + 1].group) ++last;
            int size = last - first + 1;
            if (code == EDI_FIRSTGROUPITEM) found = Walk(items, first, last, first, 1, size, GroupItem);
            if (code == EDI_LASTGROUPITEM) found = Walk(items, first, last, last, -1, size, GroupItem);
            if (code == EDI_NEXTGROUPITEM) found = Walk(items, first, last, current + 1, 1, size, GroupItem);
            if (code == EDI_PREVGROUPITEM) found = Walk(items, first, last, current - 1, -1, size, GroupItem);
            break;
        }
        default: break;
    }
    return found >= 0 ? found : current;
}

}  // namespace platform::win
