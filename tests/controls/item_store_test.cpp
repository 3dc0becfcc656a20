// The list controls' item store on its own: positions, sorted insertion against a reference that
// sorts with the same collation, and erasure across block boundaries.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "win/item_store.h"

namespace {

using platform::win::CompareItems;
using platform::win::ItemStore;
using platform::win::SortOrder;

std::vector<std::string> Contents(const ItemStore& store) {
    std::vector<std::string> out;
    for (size_t i = 0; i < store.Size(); ++i) out.push_back(store.At(i));
    return out;
}

// Half of the names begin with one of a few prefixes of about sixteen bytes that differ only in
// case or length, so that names agree in their first bytes and differ behind them.
std::string RandomName(std::mt19937& rng) {
    static constexpr std::string_view kChars("abcXYZ019._-~ \xE4\xFF\0", 17);
    static constexpr const char* kPrefixes[] = {"IconFile", "IconFile-0123456", "iconfile-0123456", "ICONFILE-012345",
                                                "IconFile-01234567"};
    std::uniform_int_distribution<size_t> length(0, 12);
    std::uniform_int_distribution<size_t> pick(0, kChars.size() - 1);
    std::string name(length(rng), ' ');
    for (char& c : name) c = kChars[pick(rng)];
    if (rng() % 2) name.insert(0, kPrefixes[rng() % std::size(kPrefixes)]);
    return name;
}

TEST(CompareItems, FileNameOrder) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"abc", "abc", 0},    {"abc", "ABD", -1},  // case does not decide before the letters differ
        {"B", "b", -1},                            // names equal but for case: bytes decide
        {"a", "B", -1},       {"Zeta", "alpha", 1},
        {"ab", "abc", -1},  // a prefix first
        {"", "a", -1},        {"..", "a", -1},
        {"a_b", "aZb", -1},  // '_' (0x5F) against 'z' (0x7A), not against 'Z' (0x5A)
        {"\xE4", "z", 1},    // bytes above 0x7F by value, no case folding
        {"\xC4", "\xE4", -1},
    };
    for (const Case& c : cases) {
        int got = CompareItems(c.a, c.b);
        EXPECT_EQ((got > 0) - (got < 0), c.expected) << c.a << " vs " << c.b;
        int back = CompareItems(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST(ItemStore, InsertAtPositions) {
    ItemStore store;
    store.Insert(0, "b");
    store.Insert(1, "d");
    store.Insert(0, "a");
    store.Insert(2, "c");
    store.Insert(store.Size(), "e");
    EXPECT_EQ(Contents(store), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    store.Erase(0);
    store.Erase(3);
    store.Erase(1);
    EXPECT_EQ(Contents(store), (std::vector<std::string>{"b", "d"}));
    store.Clear();
    EXPECT_TRUE(store.Empty());
    store.Insert(0, "again");
    EXPECT_EQ(Contents(store), (std::vector<std::string>{"again"}));
}

// Many names in random order, sorted in both directions: every returned index is where the item
// now stands, the result equals a stable sort by the collation, and equal items keep their
// insertion order.
TEST(ItemStore, SortedInsertionOfManyItems) {
    for (SortOrder order : {SortOrder::Ascending, SortOrder::Descending}) {
        std::mt19937 rng(7);
        ItemStore store;
        std::vector<std::pair<std::string, size_t>> inserted;  // item, insertion number
        std::vector<size_t> serials;                           // the reference's view of the store
        for (size_t n = 0; n < 20000; ++n) {
            std::string name = RandomName(rng);
            size_t index = store.SortedPosition(name, order);
            store.Insert(index, name);
            ASSERT_LE(index, n);
            ASSERT_EQ(store.At(index), name);
            serials.insert(serials.begin() + static_cast<std::ptrdiff_t>(index), n);
            inserted.emplace_back(std::move(name), n);
        }
        std::stable_sort(inserted.begin(), inserted.end(), [order](const auto& a, const auto& b) {
            int c = CompareItems(a.first, b.first);
            return order == SortOrder::Ascending ? c < 0 : c > 0;
        });
        ASSERT_EQ(store.Size(), inserted.size());
        for (size_t i = 0; i < inserted.size(); ++i) {
            ASSERT_EQ(store.At(i), inserted[i].first) << i;
            ASSERT_EQ(serials[i], inserted[i].second) << i;
        }
    }
}

// Random insertion and erasure at random positions against a plain vector: blocks split, merge
// and vanish without losing or reordering anything.
TEST(ItemStore, RandomEditsMatchAVector) {
    std::mt19937 rng(11);
    ItemStore store;
    std::vector<std::string> reference;
    for (int step = 0; step < 60000; ++step) {
        // Grow for a while, then shrink to empty, so that every block shape comes by.
        bool grow = step < 30000 ? rng() % 4 != 0 : rng() % 4 == 0;
        if (grow || reference.empty()) {
            size_t at = rng() % (reference.size() + 1);
            std::string item = std::to_string(step);
            store.Insert(at, item);
            reference.insert(reference.begin() + static_cast<std::ptrdiff_t>(at), item);
        } else {
            size_t at = rng() % reference.size();
            store.Erase(at);
            reference.erase(reference.begin() + static_cast<std::ptrdiff_t>(at));
        }
        ASSERT_EQ(store.Size(), reference.size());
        if (step % 997 == 0) {
            ASSERT_EQ(Contents(store), reference) << step;
        }
    }
    EXPECT_EQ(Contents(store), reference);
}

// Sorted insertion while items are erased all over the list, so that blocks lose their last items,
// merge and vanish between the searches: every position equals that of a sorted reference.
TEST(ItemStore, SortedPositionsAfterErasures) {
    std::mt19937 rng(13);
    ItemStore store;
    std::vector<std::string> reference;
    auto before = [](std::string_view a, std::string_view b) { return CompareItems(a, b) < 0; };
    for (int step = 0; step < 40000; ++step) {
        bool grow = step < 20000 ? rng() % 3 != 0 : rng() % 3 == 0;
        if (grow || reference.empty()) {
            std::string name = RandomName(rng);
            size_t index = store.SortedPosition(name, SortOrder::Ascending);
            auto expected = std::upper_bound(reference.begin(), reference.end(), name, before);
            ASSERT_EQ(index, static_cast<size_t>(expected - reference.begin())) << step;
            store.Insert(index, name);
            reference.insert(expected, std::move(name));
        } else {
            size_t at = rng() % reference.size();
            store.Erase(at);
            reference.erase(reference.begin() + static_cast<std::ptrdiff_t>(at));
        }
    }
    EXPECT_EQ(Contents(store), reference);
}

TEST(ItemStore, BytesStayAsGiven) {
    ItemStore store;
    std::string latin1 = "caf\xE9.ico";
    std::string invalidUtf8 = "\xC3\x28\xFF";
    std::string long255(255, '\xA0');
    store.Insert(store.SortedPosition(latin1, SortOrder::Ascending), latin1);
    store.Insert(store.SortedPosition(invalidUtf8, SortOrder::Ascending), invalidUtf8);
    store.Insert(store.SortedPosition(long255, SortOrder::Ascending), long255);
    EXPECT_EQ(Contents(store), (std::vector<std::string>{latin1, long255, invalidUtf8}));
}

}  // namespace
