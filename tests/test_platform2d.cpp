// The level file reader without OpenGL: keys, tile types and their frame
// lines, the map block read number by number, the drawn size, and files
// that would index a missing table or array.
#include "owned.h"
#include "test_support.h"

#include "platform2d.h"

#include <gtest/gtest.h>

#include <gmock/gmock.h>

#include <string>
#include <vector>

using namespace glint_test;
using testing::ElementsAreArray;

namespace {

using Platform = Owned<t_platform2d, free_platform2d>;

// The smallest level with everything needed for drawing: two 16 x 16 types side by side in the
// atlas and one row of three cells.
const char *const kMinimalLevel = "tile_types_count: 2\n"
                                  "map_size_in_tiles: 3 1\n"
                                  "TILE_NUMBER: 0\n"
                                  "frame: 0 0 16 16\n"
                                  "TILE_NUMBER: 1\n"
                                  "frame: 16 0 16 16\n"
                                  "BEGIN_MAP\n"
                                  "0 1 0\n"
                                  "END_MAP\n";

// Tile types of `size` x `size` pixels for numbers 0 to `count` - 1, the
// frame of type n at (n * size, 0).
std::string types(int count, int size = 16)
{
    std::string text = "tile_types_count: " + std::to_string(count) + "\n";
    for (int n = 0; n < count; ++n)
        text += "TILE_NUMBER: " + std::to_string(n) + "\nframe: " + std::to_string(n * size) + " 0 " +
                std::to_string(size) + " " + std::to_string(size) + "\n";
    return text;
}

// Screen bounds 0..128 over a 128 x 128 window: one pixel, one world unit.
class Platform2d : public ::testing::Test {
protected:
    void SetUp() override { set_screen(128, 128, 0, 128, 0, 128); }

    // Writes the text to a file and reads it back through the real loader. The platform keeps a
    // pointer to atlas_, so it must not outlive the fixture.
    Platform load(const std::string &text)
    {
        Platform platform(load_platform2d_from_file(dir_.write("level.txt", text).c_str(), &atlas_));
        EXPECT_TRUE(platform);
        return platform;
    }

    // Copies the cells row after row into a vector that can be compared as a whole. A platform
    // without an array gives an empty vector, whatever sizes it holds.
    static std::vector<uint32_t> tiles(const t_platform2d &platform)
    {
        if (!platform.tiles)
            return {};
        // Widening to size_t before multiplying keeps the product from wrapping at 32 bits.
        return {platform.tiles,
                platform.tiles + size_t(platform.map_size_in_tiles_width) * platform.map_size_in_tiles_height};
    }

    // The 64 x 32 size is the divisor for texture coordinates: a 16-pixel frame is 16 / 64 = 0.25
    // wide and 16 / 32 = 0.5 high.
    t_texturemap atlas_{{0, 64, 32}, 64, 32, 1, 1};
    TempDir dir_;
};

TEST_F(Platform2d, MinimalLevelHasTwoTypesAndOneRowOfThree)
{
    Platform level = load(kMinimalLevel);
    EXPECT_EQ(level->texturemap, &atlas_);
    EXPECT_EQ(level->tile_types_count, 2u);
    EXPECT_EQ(level->map_size_in_tiles_width, 3u);
    EXPECT_EQ(level->map_size_in_tiles_height, 1u);
    EXPECT_THAT(tiles(*level), ElementsAreArray({0u, 1u, 0u}));
    // Three cells of 16 units each; the single row gives the height of 16.
    EXPECT_EQ(level->map_width, 48);
    EXPECT_EQ(level->map_height, 16);
    EXPECT_EQ(level->translate_x, 0);
    EXPECT_EQ(level->translate_y, 0);
    const t_tile_types_properties &one = level->tile_types_properties[1];
    EXPECT_EQ(one.pos_x, 16u);
    EXPECT_EQ(one.pos_y, 0u);
    EXPECT_EQ(one.size_w, 16u);
    EXPECT_EQ(one.size_h, 16u);
    EXPECT_EQ(one.x, 16.5f / 64); // half a pixel inward on x only
    EXPECT_EQ(one.y, 0);
    EXPECT_EQ(one.w, 0.25f);
    EXPECT_EQ(one.h, 0.5f);
    EXPECT_EQ(one.tile_w, 16);
    EXPECT_EQ(one.tile_h, 16);
}

TEST_F(Platform2d, LevelSizeAndAbsoluteBoundsOfTheWorld)
{
    // The world spans 128 units across and 64 up over a 128 x 128 window, so a pixel is 1 unit
    // wide but 0.5 high. The 32-pixel tile therefore measures 32 x 16.
    set_screen(128, 128, -64, 64, -32, 32);
    Platform level = load("level_size_in_reals: 12.5 7.25\n" + types(1, 32) + "map_size_in_tiles: 1 1\n");
    EXPECT_EQ(level->level_size_in_reals_width, 12.5f);
    EXPECT_EQ(level->level_size_in_reals_height, 7.25f);
    EXPECT_EQ(level->tile_types_properties[0].tile_w, 32);
    EXPECT_EQ(level->tile_types_properties[0].tile_h, 16);
}

// One level text and what the reader should keep of it. An empty tiles list means no cell array,
// and type1_pos_x is 0 when no frame was stored for type 1, since a new table starts cleared.
struct KeyCase {
    const char *name;
    std::string text;
    uint32_t types;
    std::vector<uint32_t> tiles;
    uint64_t type1_pos_x;
};

TEST_F(Platform2d, KeysNeedWhiteSpaceAndTileNumbersConsumeTheNextLine)
{
    const std::string map = "map_size_in_tiles: 2 1\n";
    // The line after a tile number is taken as its frame line, whatever it holds. A second
    // TILE_NUMBER there is used up, so the frame that follows belongs to no type and position 9 is
    // not stored. BEGIN_MAP and END_MAP still act in that place, and blank lines are passed over.
    const KeyCase cases[] = {
        {"no white space after the key", "tile_types_count:5\n", 0, {}, 0},
        {"tile number before the count: it and its frame line ignored",
         "TILE_NUMBER: 1\nframe: 9 0 1 1\ntile_types_count: 2\n",
         2,
         {},
         0},
        {"tile number without a frame line still starts the map",
         "tile_types_count: 2\n" + map + "TILE_NUMBER: 1\nBEGIN_MAP\n1 1\nEND_MAP\n",
         2,
         {1, 1},
         0},
        {"a second tile number right after the first is lost",
         "tile_types_count: 2\nTILE_NUMBER: 0\nTILE_NUMBER: 1\nframe: 9 0 1 1\n",
         2,
         {},
         0},
        {"the frame line may follow empty lines",
         "tile_types_count: 2\nTILE_NUMBER: 1\n\n   \nframe: 9 0 1 1\n",
         2,
         {},
         9},
        {"a tile number at or above the count is ignored",
         "tile_types_count: 2\nTILE_NUMBER: 2\nframe: 9 0 1 1\n",
         2,
         {},
         0},
        {"nothing after END_MAP is read", "tile_types_count: 2\nEND_MAP\nTILE_NUMBER: 1\nframe: 9 0 1 1\n", 2, {}, 0},
        {"END_MAP right after a tile number ends reading",
         "tile_types_count: 2\nTILE_NUMBER: 0\nEND_MAP\nTILE_NUMBER: 1\nframe: 9 0 1 1\n",
         2,
         {},
         0},
        {"unknown keys and trimmed lines",
         "  tile_types_count: 2  \r\nlevel: 3\nTILE_NUMBER: 1\n\tframe: 9 0 1 1\n",
         2,
         {},
         9},
        {"a value that does not parse leaves the count",
         "tile_types_count: 2\ntile_types_count: many\nTILE_NUMBER: 1\nframe: 9 0 1 1\n",
         2,
         {},
         9},
    };
    for (const KeyCase &c : cases) {
        Platform level = load(c.text);
        EXPECT_EQ(level->tile_types_count, c.types) << c.name;
        EXPECT_EQ(tiles(*level), c.tiles) << c.name;
        // With fewer than two types there is no entry 1 to read; the first case has no table at
        // all.
        if (level->tile_types_count > 1) {
            EXPECT_EQ(level->tile_types_properties[1].pos_x, c.type1_pos_x) << c.name;
        }
    }
}

// A map row and the four cells it should fill. The tests below compare the whole row, so cells
// without a number must be 0.
struct RowCase {
    const char *name;
    std::string row;
    std::vector<uint32_t> tiles;
};

TEST_F(Platform2d, MapRowsAreReadNumberByNumberAfterEachSpace)
{
    // A space, not a number, moves the reader to the next cell, and the number parser skips white
    // space by itself. In "1  2 3" both spaces lead to the 2, giving 1, 2, 2, 3. After a tab no
    // new cell begins, so the 2 in the second cell's place is passed over. Rows with a NUL byte
    // need an explicit length, because a string built from the bare literal would stop at that
    // byte.
    const RowCase cases[] = {
        {"single spaces", "1 2 3 4\n", {1, 2, 3, 4}},
        {"two spaces read a number twice", "1  2 3\n", {1, 2, 2, 3}},
        {"a tab separates nothing", "1\t2 3 4\n", {1, 3, 4, 0}},
        {"leading spaces are kept: each one is a separator", "  5 6 7 8\n", {5, 5, 6, 7}},
        {"fewer numbers: the rest of the row is 0", "7 8\n", {7, 8, 0, 0}},
        {"a trailing space reads nothing more", "7 8 \n", {7, 8, 0, 0}},
        {"no line end at the end of the file", "9 8 7", {9, 8, 7, 0}},
        {"something else than a number is 0", "1 x 3 4\n", {1, 0, 3, 4}},
        {"numbers as \"%u\" reads them", "4294967295 -1 4294967296 +6\n", {4294967295u, 4294967295u, 0, 6}},
        {"a NUL byte ends the line", std::string("1 2\0 3 4\n", 9), {1, 2, 0, 0}},
        {"a NUL byte at the start", std::string("\0 3 4\n", 6), {0, 0, 0, 0}},
    };
    for (const RowCase &c : cases) {
        // No tile types are declared, so this also shows that cell numbers are stored without
        // being checked against a type table.
        Platform level = load("map_size_in_tiles: 4 1\nBEGIN_MAP\n" + c.row);
        EXPECT_EQ(tiles(*level), c.tiles) << c.name;
    }
}

TEST_F(Platform2d, MapBlockTakesItsRowsAsTheyStand)
{
    // An empty line is a row, a row that looks like a key is a row, and the
    // rows the file lacks stay 0.
    Platform level = load("map_size_in_tiles: 2 4\nBEGIN_MAP\n1 2\n\nEND_MAP\n");
    // The row "END_MAP" holds no numbers and so becomes two zeros, just like the empty row before
    // it and the absent fourth row.
    EXPECT_THAT(tiles(*level), ElementsAreArray({1u, 2u, 0u, 0u, 0u, 0u, 0u, 0u}));
    // A map block before the size reads no rows; the next line is a key again.
    Platform early = load("BEGIN_MAP\nmap_size_in_tiles: 2 1\nBEGIN_MAP\n3 4\n");
    EXPECT_THAT(tiles(*early), ElementsAreArray({3u, 4u}));
}

TEST_F(Platform2d, CellsWithoutTypeTakeNoSpaceAndTheWidestRowCounts)
{
    // Type 0 is 16 x 16, type 1 is 32 x 32; number 7 names no type.
    Platform level = load("tile_types_count: 2\nTILE_NUMBER: 0\nframe: 0 0 16 16\nTILE_NUMBER: 1\n"
                          "frame: 16 0 32 32\nmap_size_in_tiles: 3 3\nBEGIN_MAP\n7 7 7\n0 7 0\n1 0 7\n");
    // The rows measure 0, 16 and 48 units across; the map takes the largest and does not add them
    // up.
    EXPECT_EQ(level->map_width, 48);  // row 2: 32 + 16
    EXPECT_EQ(level->map_height, 48); // rows of 0, 16 and 32
}

TEST_F(Platform2d, CountsOutsideOneTo255GiveNoTableAndNothingMeasured)
{
    // The type table is refused but reading goes on: the map still gets its two cells, which have
    // no type and hence no size.
    for (const char *count : {"0", "256", "-1"}) {
        Platform level = load(std::string("tile_types_count: ") + count +
                              "\nTILE_NUMBER: 0\nframe: 1 2 3 4\nmap_size_in_tiles: 2 1\nBEGIN_MAP\n0 0\n");
        EXPECT_EQ(level->tile_types_count, 0u) << count;
        EXPECT_EQ(level->tile_types_properties, nullptr) << count;
        EXPECT_THAT(tiles(*level), ElementsAreArray({0u, 0u})) << count;
        EXPECT_EQ(level->map_width, 0) << count;
        EXPECT_EQ(level->map_height, 0) << count;
    }
    // A later count replaces the table: cleared, of the new size.
    Platform replaced = load(types(3) + "tile_types_count: 255\n");
    // 255 is the largest count accepted. Type 1 stood at x = 16 in the old table, so the 0 below
    // shows that nothing was carried over.
    EXPECT_EQ(replaced->tile_types_count, 255u);
    EXPECT_EQ(replaced->tile_types_properties[1].pos_x, 0u);
    EXPECT_EQ(replaced->tile_types_properties[254].tile_w, 0);
    Platform dropped = load(types(3) + "tile_types_count: 0\n");
    EXPECT_EQ(dropped->tile_types_count, 0u);
    EXPECT_EQ(dropped->tile_types_properties, nullptr);
}

TEST_F(Platform2d, MapSizesThatOverflowOrAreAbsurdAreRefused)
{
    // 65536 x 65536 is 0 in 32 bits; 4097 x 4096 is just over 2^24 cells.
    for (const char *size : {"65536 65536", "4294967295 4294967295", "4097 4096"}) {
        Platform level = load(types(1) + "map_size_in_tiles: " + size + "\nlevel_size_in_reals: 1 1\nBEGIN_MAP\n0\n");
        EXPECT_EQ(level->tiles, nullptr) << size;
        EXPECT_EQ(level->map_size_in_tiles_width, 0u) << size;
        EXPECT_EQ(level->map_size_in_tiles_height, 0u) << size;
        // The level size comes after the refused map size in the file, so it keeps its 0, while
        // the type table read earlier survives.
        EXPECT_EQ(level->level_size_in_reals_width, 0) << size << ": reading stopped";
        EXPECT_EQ(level->tile_types_count, 1u) << size;
    }
    // Exactly 2^24 cells, the largest map accepted. The last cell is checked because one row was
    // given and everything beyond it must be 0.
    Platform largest = load("map_size_in_tiles: 4096 4096\nBEGIN_MAP\n3 4\n");
    // Fatal on failure, since the next lines read through the pointer.
    ASSERT_NE(largest->tiles, nullptr);
    EXPECT_EQ(largest->tiles[1], 4u);
    EXPECT_EQ(largest->tiles[4096u * 4096u - 1], 0u);
    // One side 0: no cells, no array, sizes kept; the rows are still read.
    Platform empty = load("map_size_in_tiles: 0 2\nBEGIN_MAP\nlevel_size_in_reals: 5 5\n\nlevel_size_in_reals: 1 1\n");
    EXPECT_EQ(empty->tiles, nullptr);
    EXPECT_EQ(empty->map_size_in_tiles_height, 2u);
    EXPECT_EQ(empty->level_size_in_reals_width, 1);
}

TEST_F(Platform2d, LoneMapWidthIsReadAndKeepsTheHeight)
{
    // The second size line has only a width: 3 becomes 2 and the height stays 2. The cells must
    // then be laid out for 2 x 2, or the 3 and 4 would land in the wrong places.
    Platform level = load("map_size_in_tiles: 3 2\nmap_size_in_tiles: 2\nBEGIN_MAP\n1 2\n3 4\n");
    EXPECT_EQ(level->map_size_in_tiles_width, 2u);
    EXPECT_EQ(level->map_size_in_tiles_height, 2u);
    EXPECT_THAT(tiles(*level), ElementsAreArray({1u, 2u, 3u, 4u}));
    // Without an earlier height the map is 5 x 0, which has no cells and so no array.
    Platform alone = load("map_size_in_tiles: 5\n");
    EXPECT_EQ(alone->map_size_in_tiles_width, 5u);
    EXPECT_EQ(alone->tiles, nullptr);
}

TEST_F(Platform2d, MissingFileGivesAnEmptyPlatform)
{
    // The cast gives both list entries the type const char *, without which the loop's list type
    // could not be deduced. A null path is expected to behave like a file that does not exist.
    for (const char *name : {"absent.txt", static_cast<const char *>(nullptr)}) {
        Platform level(load_platform2d_from_file(name ? dir_.file(name).c_str() : nullptr, &atlas_));
        ASSERT_TRUE(level);
        EXPECT_EQ(level->tile_types_count, 0u);
        EXPECT_EQ(level->tiles, nullptr);
        EXPECT_EQ(level->map_width, 0);
        EXPECT_EQ(level->texturemap, &atlas_);
    }
    // Freeing a null platform must do nothing.
    free_platform2d(nullptr);
}

TEST_F(Platform2d, FailedAllocationReturnsWhatWasReadWithoutTheMissingArray)
{
    // The test depends on an allocation really failing, so it is skipped where the limit cannot be
    // imposed.
    if (!AddressSpaceCeiling::supported())
        GTEST_SKIP() << "the address-space limit does not work under AddressSanitizer";
    // The map size is the largest one accepted, so the reader gets as far as allocating. At four
    // bytes a cell the array needs 64 MiB, far above the 16 MiB ceiling, while the small type
    // table still fits.
    const std::string path = dir_.write("level.txt", types(2) + "map_size_in_tiles: 4096 4096\nBEGIN_MAP\n1 1\n");
    // Declared outside the block so that the ceiling is gone before the checks run, as they may
    // allocate memory themselves.
    t_platform2d *level = nullptr;
    {
        AddressSpaceCeiling ceiling(16 << 20);
        level = load_platform2d_from_file(path.c_str(), &atlas_);
    }
    // Ownership is taken before the fatal check, so the platform is released even when a check
    // ends the test early.
    Platform owned(level);
    ASSERT_TRUE(level);
    EXPECT_EQ(level->tile_types_count, 2u);
    EXPECT_EQ(level->tile_types_properties[1].pos_x, 16u);
    EXPECT_EQ(level->tiles, nullptr);
    // The sizes go back to 0 along with the missing array, so no one can use them to index cells
    // that do not exist.
    EXPECT_EQ(level->map_size_in_tiles_width, 0u);
    EXPECT_EQ(level->map_width, 0);
}

} // namespace
