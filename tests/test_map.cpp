// The named item list: order, exact first-match lookups, deletion of every
// match, release through the caller's function, refused allocations.
#include "test_support.h"

#include "map.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <string>
#include <vector>

using namespace glint_test;

namespace {

// Shared log of the pointers passed to record_release, in call order. The callback receives
// nothing but the data pointer, so it cannot reach a test's local container and the log has to be
// global. SetUp empties it, otherwise one test's releases would show up in the next.
std::vector<void *> released;
void record_release(void *data) { released.push_back(data); }

// Walks next from the given node, so a null map gives an empty vector. A node with a null name is
// reported as "(empty)", because building a std::string from a null pointer is undefined.
std::vector<std::string> names_of(const t_map *map)
{
    std::vector<std::string> names;
    for (; map; map = map->next)
        names.push_back(map->name ? map->name : "(empty)");
    return names;
}

// Only the addresses count; the ints are never read. They are static storage, which is why
// record_release logs pointers and does not free them. A list built by list_of can have at most
// eight names.
int items[8];

class Map : public ::testing::Test {
protected:
    void SetUp() override { released.clear(); }
};

// A list of the given names, item i stored under names[i].
t_map *list_of(const std::vector<std::string> &names)
{
    // The head comes into being empty and the first addition fills it, so the list has one node
    // per name and map stays its head throughout.
    t_map *map = create_map();
    for (size_t i = 0; i < names.size(); ++i)
        add_item_to_map(map, names[i].c_str(), &items[i]);
    return map;
}

TEST_F(Map, AddingKeepsOrderAndReturnsTheHoldingNode)
{
    t_map *map = create_map();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->name, nullptr);
    EXPECT_EQ(map->data, nullptr);
    char name[] = "a";
    // The first addition returns the head itself, since the empty head takes the item and no node
    // is appended. The later additions append.
    EXPECT_EQ(add_item_to_map(map, name, &items[0]), map);
    t_map *b = add_item_to_map(map, "b", &items[1]);
    t_map *c = add_item_to_map(map, "c", &items[2]);
    EXPECT_EQ(map->next, b);
    EXPECT_EQ(b->next, c);
    EXPECT_EQ(c->next, nullptr);
    EXPECT_EQ(c->data, &items[2]);
    name[0] = 'z'; // the list keeps its own copy
    EXPECT_EQ(names_of(map), (std::vector<std::string>{"a", "b", "c"}));
    free_map(map, record_release);
}

TEST_F(Map, LookupFindsTheFirstExactMatch)
{
    // Two entries named "a" show that the earlier one wins (items[0], not items[2]), and "ab"
    // rules out prefix matching.
    t_map *map = list_of({"a", "ab", "a"});
    EXPECT_EQ(get_data_from_map(map, "a"), &items[0]);
    EXPECT_EQ(get_data_from_map(map, "ab"), &items[1]);
    EXPECT_EQ(get_data_from_map(map, "A"), nullptr);
    EXPECT_EQ(get_data_from_map(map, "b"), nullptr);
    EXPECT_EQ(get_data_from_map(map, ""), nullptr);
    free_map(map, record_release);

    t_map *empty = create_map();
    EXPECT_EQ(get_data_from_map(empty, "a"), nullptr);
    free_map(empty, record_release);
    EXPECT_EQ(get_data_from_map(nullptr, "a"), nullptr);
    EXPECT_EQ(released.size(), 3u) << "the empty head holds nothing to release";
}

TEST_F(Map, DeletingRemovesEveryMatchAndMovesTheHead)
{
    t_map *map = list_of({"a", "x", "a", "b", "a"});
    // The head goes in by address because it is itself a match and must be replaced. The matches
    // sit at the start, middle and end, so one call covers each way of unlinking a node.
    delete_item_from_map(&map, "a", record_release);
    EXPECT_EQ(released, (std::vector<void *>{&items[0], &items[2], &items[4]}));
    EXPECT_EQ(names_of(map), (std::vector<std::string>{"x", "b"}));
    EXPECT_EQ(get_data_from_map(map, "b"), &items[3]);

    released.clear();
    delete_item_from_map(&map, "missing", record_release);
    delete_item_from_map(&map, "B", record_release);
    EXPECT_TRUE(released.empty());
    EXPECT_EQ(names_of(map), (std::vector<std::string>{"x", "b"}));

    delete_item_from_map(&map, "x", record_release);
    EXPECT_EQ(names_of(map), (std::vector<std::string>{"b"}));
    delete_item_from_map(&map, "b", record_release);
    // Deleting the last node leaves a null pointer, not an empty head, so this test has nothing
    // left to free.
    EXPECT_EQ(map, nullptr);
    EXPECT_EQ(released, (std::vector<void *>{&items[1], &items[3]}));

    delete_item_from_map(&map, "b", record_release);
    EXPECT_EQ(map, nullptr);
}

TEST_F(Map, NullItemsAreNeverHandedToTheReleaseFunction)
{
    t_map *map = create_map();
    add_item_to_map(map, "a", nullptr);
    add_item_to_map(map, "b", &items[1]);
    add_item_to_map(map, "a", nullptr);
    delete_item_from_map(&map, "a", record_release);
    EXPECT_TRUE(released.empty());
    // The list is now "b", "c", and only "b" holds a non-null item, hence the single logged
    // release.
    add_item_to_map(map, "c", nullptr);
    free_map(map, record_release);
    EXPECT_EQ(released, (std::vector<void *>{&items[1]}));
}

TEST_F(Map, FreeReleasesEveryItemInListOrder)
{
    // The names are out of alphabetical order, which tells insertion order apart from a sorted
    // one.
    free_map(list_of({"c", "a", "b"}), record_release);
    EXPECT_EQ(released, (std::vector<void *>{&items[0], &items[1], &items[2]}));
    free_map(nullptr, record_release);
    EXPECT_EQ(released.size(), 3u);
}

// Out of memory for real: a name too long for the address space left, and a
// heap with no room for even one node.
TEST_F(Map, AdditionThatCannotBeAllocatedReturnsNullAndChangesNothing)
{
    if (!AddressSpaceCeiling::supported())
        GTEST_SKIP() << "the address-space limit does not work under AddressSanitizer";
    // 8 << 20 is 8,388,608 characters, four times the 2 << 20 given to the ceiling. The string and
    // both lists are built first, while memory can still be had.
    const std::string long_name(8 << 20, 'n');
    t_map *empty = create_map();
    t_map *map = list_of({"a"});
    {
        AddressSpaceCeiling ceiling(2 << 20);
        EXPECT_EQ(add_item_to_map(empty, long_name.c_str(), &items[1]), nullptr) << "name copy into the head";
        EXPECT_EQ(add_item_to_map(map, long_name.c_str(), &items[1]), nullptr) << "name copy into a new node";
        // The node made before the name copy failed is released again: a
        // hundred failures leave the heap as it was, give or take a chunk.
        const long long heap_in_use = mallinfo2().uordblks;
        for (int i = 0; i < 100; ++i)
            add_item_to_map(map, long_name.c_str(), &items[1]);
        // The slack is 20 * 32 = 640 bytes. A node holds at least three pointers, so on 64-bit
        // glibc a hundred leaked nodes would take 3,200 bytes or more. The signed cast lets a
        // shrinking heap give a negative difference instead of wrapping around.
        EXPECT_LT(static_cast<long long>(mallinfo2().uordblks) - heap_in_use, 20 * 32) << "failed additions leak";
        ceiling.exhaust();
        // The result is only stored here and checked after release(), because a failing assertion
        // needs heap memory to build its message.
        t_map *added = add_item_to_map(map, "b", &items[1]);
        ceiling.release();
        EXPECT_EQ(added, nullptr) << "node";
    }
    EXPECT_EQ(empty->name, nullptr);
    EXPECT_EQ(empty->data, nullptr);
    EXPECT_EQ(names_of(map), (std::vector<std::string>{"a"}));
    EXPECT_EQ(map->data, &items[0]);
    EXPECT_NE(add_item_to_map(map, "b", &items[1]), nullptr) << "the list still works";
    EXPECT_EQ(names_of(map), (std::vector<std::string>{"a", "b"}));
    free_map(empty, record_release);
    free_map(map, record_release);
}

} // namespace
