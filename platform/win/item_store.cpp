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
    return Item(blocks_[at.block][at.offset]);
}

ItemStore::Position ItemStore::Locate(size_t index) const {
    if (index == size_) {
        if (blocks_.empty()) return {0, 0};
        return {blocks_.size() - 1, blocks_.back().size()};
    }
    size_t block = static_cast<size_t>(std::upper_bound(starts_.begin(), starts_.end(), index) - starts_.begin()) - 1;
    return {block, index - starts_[block]};
}

void ItemStore::RenumberFrom(size_t block) {
    starts_.resize(blocks_.size());
    size_t start = block == 0 ? 0 : starts_[block - 1] + blocks_[block - 1].size();
    for (size_t b = block; b < blocks_.size(); ++b) {
        starts_[b] = start;
        start += blocks_[b].size();
    }
}

void ItemStore::Insert(size_t index, std::string item) {
    assert(index <= size_);
    Position at = Locate(index);
    Slot slot;
    if (freeSlots_.empty()) {
        slot = static_cast<Slot>(slots_.size());
        slots_.push_back(std::move(item));
    } else {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
        slots_[slot] = std::move(item);
    }
    if (blocks_.empty()) blocks_.emplace_back();
    auto& block = blocks_[at.block];
    block.insert(block.begin() + static_cast<std::ptrdiff_t>(at.offset), slot);
    ++size_;
    if (block.size() >= kSplitSize) {
        auto half = block.begin() + static_cast<std::ptrdiff_t>(block.size() / 2);
        std::vector<Slot> upper(half, block.end());
        block.erase(half, block.end());
        blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(at.block) + 1, std::move(upper));
    }
    RenumberFrom(at.block);
}

size_t ItemStore::SortedPosition(std::string_view item, SortOrder order) const {
    auto before = [order](std::string_view a, std::string_view b) {
        int c = CompareItems(a, b);
        return order == SortOrder::Ascending ? c < 0 : c > 0;
    };
    // The first block whose last item sorts after the new one holds its place; past all of them
    // it goes at the end.
    auto block = std::partition_point(blocks_.begin(), blocks_.end(),
                                      [&](const std::vector<Slot>& b) { return !before(item, Item(b.back())); });
    if (block == blocks_.end()) return size_;
    auto within = std::upper_bound(block->begin(), block->end(), item,
                                   [&](std::string_view a, Slot b) { return before(a, Item(b)); });
    return starts_[static_cast<size_t>(block - blocks_.begin())] + static_cast<size_t>(within - block->begin());
}

void ItemStore::Erase(size_t index) {
    assert(index < size_);
    Position at = Locate(index);
    auto& block = blocks_[at.block];
    const auto erased = block.begin() + static_cast<std::ptrdiff_t>(at.offset);
    slots_[*erased] = std::string();  // gives its memory back
    freeSlots_.push_back(*erased);
    block.erase(erased);
    --size_;
    auto next = blocks_.begin() + static_cast<std::ptrdiff_t>(at.block) + 1;
    if (block.empty()) {
        blocks_.erase(next - 1);
    } else if (block.size() < kMergeSize && next != blocks_.end() && block.size() + next->size() < kSplitSize) {
        block.insert(block.end(), next->begin(), next->end());
        blocks_.erase(next);
    }
    RenumberFrom(std::min(at.block, blocks_.size()));
}

void ItemStore::Clear() {
    blocks_.clear();
    starts_.clear();
    slots_.clear();
    freeSlots_.clear();
    size_ = 0;
}

}  // namespace platform::win
