// The items of a list box or combo box: byte strings in a blocked sequence, so that inserting in
// the middle (sorted insertion of a whole directory) moves at most one block's items, not all of
// them. The blocks hold slot numbers of the strings, which stay where they were put, so that a move
// is a few bytes per item, and beside each an order key of the string's first bytes, so that most
// steps of a sorted insertion's search decide without reaching the string. No Qt here; the
// controls show the store through a model of their own.
#ifndef TARVELO_PLATFORM_WIN_ITEM_STORE_H
#define TARVELO_PLATFORM_WIN_ITEM_STORE_H

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::win {

// The order of sorted insertion, chosen for file names: ASCII letters compare without regard to
// case, every other byte by its unsigned value, a prefix before a longer string; names equal in
// that sense fall back to plain unsigned byte order, so "B" comes before "b" and the order is total.
// Negative, zero or positive as a sorts before, with or after b.
int CompareItems(std::string_view a, std::string_view b);

enum class SortOrder { Ascending, Descending };

class ItemStore {
public:
    size_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }
    // index < Size().
    const std::string& At(size_t index) const;

    // index <= Size(); the item then stands at index.
    void Insert(size_t index, std::string item);
    // Where sorted insertion puts `item`: behind the items that sort equal to it or before it. A
    // binary search, so a list that is not sorted still gives some position.
    size_t SortedPosition(std::string_view item, SortOrder order) const;
    // index < Size().
    void Erase(size_t index);
    void Clear();

private:
    struct Position {
        size_t block;
        size_t offset;
    };
    using Slot = uint32_t;
    // The first sixteen bytes of an item with ASCII letters folded, in two big-endian halves, zeros
    // behind a shorter item: where two keys differ they order their items as CompareItems does.
    // Sixteen bytes tell most file names in a directory apart.
    struct OrderKey {
        uint64_t high = 0, low = 0;
        auto operator<=>(const OrderKey&) const = default;
    };
    struct Block {
        std::vector<Slot> itemSlots;
        std::vector<OrderKey> keys;  // keys[i] belongs to itemSlots[i]
        size_t Size() const { return itemSlots.size(); }
    };

    Position Locate(size_t index) const;
    // After blocks were split, merged or removed: the starts and last keys from `block` on.
    void RenumberFrom(size_t block);
    // After an item was inserted into or erased from `block` (delta +1 or -1), which stays.
    void Resized(size_t block, std::ptrdiff_t delta);
    const std::string& Item(Slot slot) const { return slots_[slot]; }
    static OrderKey OrderKeyOf(std::string_view item);
    // CompareItems(item, the item in `slot`, whose key is `other`), from the keys where they differ;
    // `slot` is read only where they agree.
    int CompareWith(std::string_view item, OrderKey key, OrderKey other, const Slot& slot) const;

    std::vector<Block> blocks_;
    std::vector<size_t> starts_;      // index of each block's first item
    std::vector<OrderKey> lastKeys_;  // each block's last key, side by side for the search of blocks
    std::vector<std::string> slots_;
    std::vector<Slot> freeSlots_;  // slots of erased items, used again first
    size_t size_ = 0;
};

}  // namespace platform::win

#endif
