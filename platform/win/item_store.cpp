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

int CompareBytes(std::string_view a, std::string_view b, bool foldCase) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[i]);
        if (foldCase) {
            ca = FoldCase(ca);
            cb = FoldCase(cb);
        }
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

}  // namespace

int CompareItems(std::string_view a, std::string_view b) {
    int folded = CompareBytes(a, b, true);
    return folded != 0 ? folded : CompareBytes(a, b, false);
}

const std::string& ItemStore::At(size_t index) const {
    assert(index < size_);
    Position at = Locate(index);
    return blocks_[at.block][at.offset];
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
    if (blocks_.empty()) blocks_.emplace_back();
    auto& block = blocks_[at.block];
    block.insert(block.begin() + static_cast<std::ptrdiff_t>(at.offset), std::move(item));
    ++size_;
    if (block.size() >= kSplitSize) {
        auto half = block.begin() + static_cast<std::ptrdiff_t>(block.size() / 2);
        std::vector<std::string> upper(std::make_move_iterator(half), std::make_move_iterator(block.end()));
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
                                      [&](const std::vector<std::string>& b) { return !before(item, b.back()); });
    if (block == blocks_.end()) return size_;
    auto within = std::upper_bound(block->begin(), block->end(), item,
                                   [&](std::string_view a, const std::string& b) { return before(a, b); });
    return starts_[static_cast<size_t>(block - blocks_.begin())] + static_cast<size_t>(within - block->begin());
}

void ItemStore::Erase(size_t index) {
    assert(index < size_);
    Position at = Locate(index);
    auto& block = blocks_[at.block];
    block.erase(block.begin() + static_cast<std::ptrdiff_t>(at.offset));
    --size_;
    auto next = blocks_.begin() + static_cast<std::ptrdiff_t>(at.block) + 1;
    if (block.empty()) {
        blocks_.erase(next - 1);
    } else if (block.size() < kMergeSize && next != blocks_.end() && block.size() + next->size() < kSplitSize) {
        block.insert(block.end(), std::make_move_iterator(next->begin()), std::make_move_iterator(next->end()));
        blocks_.erase(next);
    }
    RenumberFrom(std::min(at.block, blocks_.size()));
}

void ItemStore::Clear() {
    blocks_.clear();
    starts_.clear();
    size_ = 0;
}

}  // namespace platform::win
