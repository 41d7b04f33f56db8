// The growable item buffer: index sequence, doubling growth, refused growth.
#include "test_support.h"

#include "memory_utils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace glint_test;

namespace {

// Holds a reference to the record and not the block's address, because growth may move the block:
// what gets freed is the block the record has at the end of the scope. Declare it after the
// record, so that it is destroyed first.
struct FreeOnExit {
    t_mem_buffer &items;
    ~FreeOnExit() { free(items.buffer); }
};

// Starts with a null block and zero counts; only the item size is set, which the caller must do
// before the first addition.
t_mem_buffer buffer_of(uint64_t item_size)
{
    t_mem_buffer items{};
    items.item_size = item_size;
    return items;
}

TEST(MemoryBuffer, CapacityDoublesOnlyWhenAnAdditionFindsTheBlockFull)
{
    t_mem_buffer items = buffer_of(12);
    FreeOnExit release{items};
    // The first addition makes room for 2 items, and the third, fifth and ninth each find the
    // block full and double it: 2, 4, 8, 16.
    const uint64_t capacity_after[] = {2, 2, 4, 4, 8, 8, 8, 8, 16};
    for (int32_t i = 0; i < 9; ++i) {
        ASSERT_EQ(add_uninitialised_item_to_buffer(&items), i);
        EXPECT_EQ(items.items_count, uint64_t(i + 1));
        EXPECT_EQ(items.available_items_count, capacity_after[i]) << "after addition " << i;
        EXPECT_EQ(items.item_size, 12u);
        ASSERT_NE(items.buffer, nullptr);
        // The new slot is uninitialised, so the test fills it with a letter of its own. The last
        // byte of every item is checked after the final growth.
        memset(static_cast<char *>(items.buffer) + 12 * i, 'a' + i, 12);
    }
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(static_cast<char *>(items.buffer)[12 * i + 11], 'a' + i) << "item " << i << " survives growth";
}

TEST(MemoryBuffer, ItemSizeNeverSetGetsNoBlock)
{
    t_mem_buffer items = buffer_of(0);
    EXPECT_EQ(add_uninitialised_item_to_buffer(&items), -1);
    EXPECT_EQ(items.buffer, nullptr);
    EXPECT_EQ(items.items_count, 0u);
    EXPECT_EQ(items.available_items_count, 0u);
}

TEST(MemoryBuffer, SlotFreedByTheOwnerIsReusedWithoutGrowth)
{
    t_mem_buffer items = buffer_of(4);
    FreeOnExit release{items};
    for (int i = 0; i < 4; ++i)
        add_uninitialised_item_to_buffer(&items);
    // Four additions fill a capacity of 4 exactly. With one item taken off the count, index 3 is
    // free again, so the next addition must neither grow nor move the block.
    void *block = items.buffer;
    items.items_count--; // the owner's removal
    EXPECT_EQ(add_uninitialised_item_to_buffer(&items), 3);
    EXPECT_EQ(items.available_items_count, 4u);
    EXPECT_EQ(items.buffer, block);
}

// An item so large that the block cannot exist: its byte count does not fit
// in size_t, or it needs more than the whole address space.
TEST(MemoryBuffer, GrowthThatCannotBeAllocatedFailsAndLeavesTheRecordUnchanged)
{
    // The first growth asks for 2 items. Twice 2^63 is 2^64 bytes, which wraps to 0 in 64 bits, so
    // the product must be checked before it is used; twice 2^46 is 2^47 bytes, which fits the type
    // but is more than can be allocated.
    for (uint64_t item_size : {uint64_t(1) << 63, uint64_t(1) << 46}) {
        t_mem_buffer items = buffer_of(item_size);
        EXPECT_EQ(add_uninitialised_item_to_buffer(&items), -1) << item_size;
        EXPECT_EQ(items.buffer, nullptr);
        EXPECT_EQ(items.items_count, 0u);
        EXPECT_EQ(items.available_items_count, 0u);
    }
}

TEST(MemoryBuffer, AfterRefusedGrowthTheNextAdditionContinuesWithItemsIntact)
{
    if (!AddressSpaceCeiling::supported())
        GTEST_SKIP() << "the address-space limit does not work under AddressSanitizer";
    // Growing from 2 to 4 items of 64 MiB takes a block of 256 MiB, far more than the 16 MiB of
    // headroom set below.
    const uint64_t item_size = 64 << 20;
    t_mem_buffer items = buffer_of(item_size);
    FreeOnExit release{items};
    ASSERT_EQ(add_uninitialised_item_to_buffer(&items), 0);
    ASSERT_EQ(add_uninitialised_item_to_buffer(&items), 1);
    char *first = static_cast<char *>(items.buffer);
    first[0] = 'A';
    first[item_size] = 'B';
    {
        AddressSpaceCeiling ceiling(16 << 20);
        EXPECT_EQ(add_uninitialised_item_to_buffer(&items), -1);
    }
    // The old block must stay in the record when growth is refused, or its items would be lost.
    EXPECT_EQ(items.buffer, first);
    EXPECT_EQ(items.items_count, 2u);
    EXPECT_EQ(items.available_items_count, 2u);
    ASSERT_EQ(add_uninitialised_item_to_buffer(&items), 2);
    EXPECT_EQ(items.available_items_count, 4u);
    // Reads through the record again, as the successful growth may have moved the block and left
    // the earlier pointer dangling.
    EXPECT_EQ(static_cast<char *>(items.buffer)[0], 'A');
    EXPECT_EQ(static_cast<char *>(items.buffer)[item_size], 'B');
}

// The capacity is a signed 32-bit count: at 2^30 items it cannot double.
TEST(MemoryBuffer, CapacityStopsAtTwoToTheThirtyItems)
{
    t_mem_buffer items = buffer_of(1);
    // The counts are set by hand and no block exists. Doubling would give 2^31, one more than a
    // signed 32-bit integer can hold, so the addition must be refused without allocating.
    items.items_count = items.available_items_count = uint64_t(1) << 30;
    EXPECT_EQ(add_uninitialised_item_to_buffer(&items), -1);
    EXPECT_EQ(items.available_items_count, uint64_t(1) << 30);
    EXPECT_EQ(items.buffer, nullptr);
    // One free slot below the limit is enough: no growth is needed and the last index, 2^30 - 1,
    // is handed out. The null block does no harm because nothing is written to the slot.
    items.items_count--;
    EXPECT_EQ(add_uninitialised_item_to_buffer(&items), (1 << 30) - 1);
}

} // namespace
