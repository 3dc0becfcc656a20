#include "win/item_store.h"

#include <algorithm>
#include <cassert>

namespace platform::win {
namespace {

// A block that reaches kSplitSize items is cut in two halves; a block that falls below
// kMergeSize takes in its successor when both fit in one. Blocks are never empty.
constexpr size_t kSplitSize = 512;
constexpr size_t kMergeSize = kSplitSize / 4;

unsigned char FoldCase(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 0x20) : c; }

int Sign(bool less) { return less ? -1 : 1; }

// Eight bytes of the item from `first` on, folded, big-endian, zeros past its end.
uint64_t FoldedWord(std::string_view item, size_t first) {
    uint64_t word = 0;
    for (size_t i = first; i < first + 8; ++i)
        word = (word << 8) | (i < item.size() ? FoldCase(static_cast<unsigned char>(item[i])) : 0);
    return word;
}

}  // namespace

// One pass: up to the first byte that differs the strings agree in both senses. Where that byte
// differs only in case, it decides the tie of the plain byte order, and the folded comparison goes
// on behind it.
int CompareItems(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    const auto* pa = reinterpret_cast<const unsigned char*>(a.data());
    const auto* pb = reinterpret_cast<const unsigned char*>(b.data());
    size_t i = 0;
    while (i < n && pa[i] == pb[i]) ++i;
    if (i == n) return a.size() == b.size() ? 0 : Sign(a.size() < b.size());
    const int tie = Sign(pa[i] < pb[i]);
    for (; i < n; ++i) {
        unsigned char ca = FoldCase(pa[i]), cb = FoldCase(pb[i]);
        if (ca != cb) return Sign(ca < cb);
    }
    return a.size() == b.size() ? tie : Sign(a.size() < b.size());
}

const std::string& ItemStore::At(size_t index) const {
    assert(index < size_);
    Position at = Locate(index);
    return Item(blocks_[at.block].itemSlots[at.offset]);
}

ItemStore::Position ItemStore::Locate(size_t index) const {
    if (index == size_) {
        if (blocks_.empty()) return {0, 0};
        return {blocks_.size() - 1, blocks_.back().Size()};
    }
    size_t block = static_cast<size_t>(std::upper_bound(starts_.begin(), starts_.end(), index) - starts_.begin()) - 1;
    return {block, index - starts_[block]};
}

void ItemStore::RenumberFrom(size_t block) {
    starts_.resize(blocks_.size());
    lastKeys_.resize(blocks_.size());
    size_t start = block == 0 ? 0 : starts_[block - 1] + blocks_[block - 1].Size();
    for (size_t b = block; b < blocks_.size(); ++b) {
        starts_[b] = start;
        start += blocks_[b].Size();
        lastKeys_[b] = blocks_[b].keys.back();
    }
}

void ItemStore::Resized(size_t block, std::ptrdiff_t delta) {
    for (size_t b = block + 1; b < starts_.size(); ++b) starts_[b] += static_cast<size_t>(delta);
    lastKeys_[block] = blocks_[block].keys.back();
}

ItemStore::OrderKey ItemStore::OrderKeyOf(std::string_view item) { return {FoldedWord(item, 0), FoldedWord(item, 8)}; }

int ItemStore::CompareWith(std::string_view item, OrderKey key, OrderKey other, const Slot& slot) const {
    if (key != other) return Sign(key < other);
    return CompareItems(item, Item(slot));
}

void ItemStore::Insert(size_t index, std::string item) {
    assert(index <= size_);
    Position at = Locate(index);
    const OrderKey key = OrderKeyOf(item);
    Slot slot;
    if (freeSlots_.empty()) {
        slot = static_cast<Slot>(slots_.size());
        slots_.push_back(std::move(item));
    } else {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
        slots_[slot] = std::move(item);
    }
    const bool firstBlock = blocks_.empty();
    if (firstBlock) blocks_.emplace_back();
    Block& block = blocks_[at.block];
    const auto offset = static_cast<std::ptrdiff_t>(at.offset);
    block.itemSlots.insert(block.itemSlots.begin() + offset, slot);
    block.keys.insert(block.keys.begin() + offset, key);
    ++size_;
    if (block.Size() < kSplitSize) {
        if (firstBlock)
            RenumberFrom(0);
        else
            Resized(at.block, +1);
        return;
    }
    const auto half = static_cast<std::ptrdiff_t>(block.Size() / 2);
    Block upper{.itemSlots = std::vector<Slot>(block.itemSlots.begin() + half, block.itemSlots.end()),
                .keys = std::vector<OrderKey>(block.keys.begin() + half, block.keys.end())};
    block.itemSlots.resize(static_cast<size_t>(half));
    block.keys.resize(static_cast<size_t>(half));
    blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(at.block) + 1, std::move(upper));
    RenumberFrom(at.block);
}

size_t ItemStore::SortedPosition(std::string_view item, SortOrder order) const {
    const OrderKey key = OrderKeyOf(item);
    auto before = [&](OrderKey other, const Slot& slot) {
        int c = CompareWith(item, key, other, slot);
        return order == SortOrder::Ascending ? c < 0 : c > 0;
    };
    // The first block whose last item sorts after the new one holds its place; past all of them
    // it goes at the end.
    size_t low = 0, high = blocks_.size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (before(lastKeys_[middle], blocks_[middle].itemSlots.back()))
            high = middle;
        else
            low = middle + 1;
    }
    if (low == blocks_.size()) return size_;
    const Block& block = blocks_[low];
    const size_t start = starts_[low];
    low = 0;  // from here on the first offset in block whose item sorts after the new one
    high = block.Size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (before(block.keys[middle], block.itemSlots[middle]))
            high = middle;
        else
            low = middle + 1;
    }
    return start + low;
}

void ItemStore::Erase(size_t index) {
    assert(index < size_);
    Position at = Locate(index);
    Block& block = blocks_[at.block];
    const auto offset = static_cast<std::ptrdiff_t>(at.offset);
    const Slot erased = block.itemSlots[at.offset];
    slots_[erased] = std::string();  // gives its memory back
    freeSlots_.push_back(erased);
    block.itemSlots.erase(block.itemSlots.begin() + offset);
    block.keys.erase(block.keys.begin() + offset);
    --size_;
    auto next = blocks_.begin() + static_cast<std::ptrdiff_t>(at.block) + 1;
    if (block.itemSlots.empty()) {
        blocks_.erase(next - 1);
    } else if (block.Size() < kMergeSize && next != blocks_.end() && block.Size() + next->Size() < kSplitSize) {
        block.itemSlots.insert(block.itemSlots.end(), next->itemSlots.begin(), next->itemSlots.end());
        block.keys.insert(block.keys.end(), next->keys.begin(), next->keys.end());
        blocks_.erase(next);
    } else {
        Resized(at.block, -1);
        return;
    }
    RenumberFrom(std::min(at.block, blocks_.size()));
}

void ItemStore::Clear() {
    blocks_.clear();
    starts_.clear();
    lastKeys_.clear();
    slots_.clear();
    freeSlots_.clear();
    size_ = 0;
}

}  // namespace platform::win
