/*
 * Checks that a handle from one table finds nothing in a table of another kind, after its removal,
 * or once its slot is reused, and that 0 to 4 and 0xFFFFFFFF are not found.
 */
#include "common/handle_table.h"

#include <gtest/gtest.h>

namespace {

using platform::HandleKind;
using platform::HandleTable;

TEST(HandleTable, StaleAndForeignHandlesFindNothing) {
    HandleTable<int, HandleKind::Bitmap> bitmaps;
    HandleTable<int, HandleKind::Window> windows;
    uint32_t first = bitmaps.Add(std::make_unique<int>(1));
    ASSERT_NE(first, 0u);
    EXPECT_EQ(*bitmaps.Find(first), 1);
    EXPECT_EQ(windows.Find(first), nullptr);  // another kind's handle

    EXPECT_NE(bitmaps.Remove(first), nullptr);
    EXPECT_EQ(bitmaps.Find(first), nullptr);
    EXPECT_EQ(bitmaps.Remove(first), nullptr);  // removed twice

    uint32_t reused = bitmaps.Add(std::make_unique<int>(2));
    EXPECT_NE(reused, first);  // same slot, new generation
    EXPECT_EQ(bitmaps.Find(first), nullptr);
    EXPECT_EQ(*bitmaps.Find(reused), 2);
    EXPECT_EQ(bitmaps.Live(), 1u);
}

TEST(HandleTable, HandlesNeverCollideWithTheSpecialWindowValues) {
    HandleTable<int, HandleKind::Anchor> anchors;
    uint32_t h = anchors.Add(std::make_unique<int>(0));
    EXPECT_GT(h, 4u);
    // The table holds one live object here, so a null result comes from the value being rejected
    // and not from the table being empty.
    for (uint32_t special : {0u, 1u, 2u, 3u, 4u, 0xFFFFFFFFu}) EXPECT_EQ(anchors.Find(special), nullptr);
}

}  // namespace
