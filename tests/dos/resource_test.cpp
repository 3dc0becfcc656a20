/*
 * Registers a dialog and a menu resource, then checks that lookups return a separate copy and the
 * right size, that a copy can be freed just once, and that unknown ids, types and module handles
 * give errors.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "bsedos.h"
#include "dos/resource_table.h"

namespace {

const unsigned char kTemplate[] = {1, 2, 3, 4, 5};
const unsigned char kMenu[] = {9, 8};
// Both entries share id 64001, so only the type tells them apart: RT_DIALOG must give 5 bytes,
// RT_MENU 2.
const platform::dos::ResourceEntry kEntries[] = {
    {RT_DIALOG, 64001, kTemplate, sizeof kTemplate},
    {RT_MENU, 64001, kMenu, sizeof kMenu},
};

TEST(DosResourceTest, HandsOutCopiesOfRegisteredResources) {
    platform::dos::RegisterResources(kEntries, 2);

    PVOID p = nullptr;
    ASSERT_EQ(DosGetResource(NULLHANDLE, RT_DIALOG, 64001, &p), NO_ERROR);
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p, static_cast<const void*>(kTemplate));
    EXPECT_EQ(std::memcmp(p, kTemplate, sizeof kTemplate), 0);
    size_t size = 0;
    EXPECT_TRUE(platform::dos::QueryResourceSize(RT_MENU, 64001, &size));
    EXPECT_EQ(size, sizeof kMenu);
    ULONG cb = 0;
    EXPECT_EQ(DosQueryResourceSize(NULLHANDLE, RT_DIALOG, 64001, &cb), NO_ERROR);
    EXPECT_EQ(cb, sizeof kTemplate);
    EXPECT_EQ(DosQueryResourceSize(NULLHANDLE, RT_DIALOG, 64002, &cb), ERROR_RESOURCE_NOT_FOUND);
    EXPECT_EQ(DosFreeResource(p), NO_ERROR);
    EXPECT_NE(DosFreeResource(p), NO_ERROR);  // already freed
    int local = 0;
    EXPECT_NE(DosFreeResource(&local), NO_ERROR);

    // p still holds the freed address; clearing it lets the later nullptr check show that no
    // failed lookup left a pointer behind.
    p = nullptr;
    EXPECT_EQ(DosGetResource(NULLHANDLE, RT_DIALOG, 64002, &p), ERROR_RESOURCE_NOT_FOUND);
    EXPECT_EQ(DosGetResource(NULLHANDLE, RT_POINTER, 64001, &p), ERROR_RESOURCE_NOT_FOUND);
    EXPECT_EQ(DosGetResource(1, RT_DIALOG, 64001, &p), ERROR_INVALID_HANDLE);
    EXPECT_EQ(p, nullptr);
    EXPECT_FALSE(platform::dos::QueryResourceSize(RT_DIALOG, 64002, &size));
}

}  // namespace
