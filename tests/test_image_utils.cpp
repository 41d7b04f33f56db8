// The TGA reader and the in-place vertical flip of SDL surfaces.
#include "image_files.h"
#include "test_support.h"

#include "image_utils.h"

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>
#include <memory>

using namespace glint_test;

namespace {

// Checks an in-place vertical flip of SDL surfaces and a reader of uncompressed TGA files. For the
// flip, each row is filled with its own letter, so the order after the call can be read back as a
// short string. For the reader, files are built in memory, written to a temporary directory and
// read through a fixture that keeps the sizes the reader reports. Surfaces and pixel buffers are
// held by smart pointers that release them with SDL_FreeSurface and free.
struct SurfaceDeleter {
    void operator()(SDL_Surface *surface) const { SDL_FreeSurface(surface); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// A surface whose row r is filled with the byte 'A' + r, so row order shows.
Surface lettered_rows(int width, int height, Uint32 format)
{
    Surface surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, SDL_BITSPERPIXEL(format), format));
    EXPECT_NE(surface, nullptr) << SDL_GetError();
    // The fill covers the whole pitch, padding included: five RGB24 pixels are 15 bytes, which SDL
    // pads to 16. The flip must therefore move complete rows.
    for (int row = 0; row < height; ++row)
        memset(static_cast<char *>(surface->pixels) + row * surface->pitch, 'A' + row, size_t(surface->pitch));
    return surface;
}

// Gives one letter a row, top first, or a text naming the first row whose bytes differ, which
// matches no expected string. A surface that needs locking must be locked by the caller.
std::string row_letters(const SDL_Surface *surface)
{
    std::string letters;
    for (int row = 0; row < surface->h; ++row) {
        const char *bytes = static_cast<const char *>(surface->pixels) + row * surface->pitch;
        const char first = bytes[0];
        for (int i = 1; i < surface->pitch; ++i)
            if (bytes[i] != first)
                return "row " + std::to_string(row) + " mixed";
        letters += first;
    }
    return letters;
}

TEST(InvertSurfaceVertical, ReversesRowOrder)
{
    // Heights 0 and 1 have nothing to swap; with odd heights the middle row stays, as D does in
    // "GFEDCBA".
    const struct {
        int height;
        const char *flipped;
    } cases[] = {{0, ""}, {1, "A"}, {2, "BA"}, {3, "CBA"}, {4, "DCBA"}, {7, "GFEDCBA"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.height);
        Surface surface = lettered_rows(5, c.height, SDL_PIXELFORMAT_RGB24);
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(invert_surface_vertical(surface.get()), 1);
        EXPECT_EQ(row_letters(surface.get()), c.flipped);
    }
}

// Rows of more than 65535 bytes, and longer than any fixed scratch chunk.
TEST(InvertSurfaceVertical, HandlesRowsOfAnyLength)
{
    Surface surface = lettered_rows(17000, 3, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    // 17000 pixels of 4 bytes make 68000; a length cut to 16 bits would be 2464 and leave most of
    // each row unmoved.
    ASSERT_GT(surface->pitch, 65535);
    EXPECT_EQ(invert_surface_vertical(surface.get()), 1);
    EXPECT_EQ(row_letters(surface.get()), "CBA");
}

TEST(InvertSurfaceVertical, LocksRunLengthSurfacesAndUnlocksThemAgain)
{
    Surface surface = lettered_rows(4, 3, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(SDL_SetSurfaceRLE(surface.get(), 1), 0);
    Surface target(SDL_CreateRGBSurfaceWithFormat(0, 4, 3, 32, SDL_PIXELFORMAT_RGBA32));
    ASSERT_EQ(SDL_BlitSurface(surface.get(), nullptr, target.get(), nullptr), 0); // SDL encodes on the first blit
    // Makes sure the case is a real one: the surface now holds encoded pixels that may be touched
    // only between lock and unlock.
    ASSERT_TRUE(SDL_MUSTLOCK(surface.get()));
    EXPECT_EQ(invert_surface_vertical(surface.get()), 1);
    // The lock count is back at 0, so the flip released what it took. Reading the rows below needs
    // a lock of its own.
    EXPECT_EQ(surface->locked, 0);
    ASSERT_EQ(SDL_LockSurface(surface.get()), 0);
    EXPECT_EQ(row_letters(surface.get()), "CBA");
    SDL_UnlockSurface(surface.get());
}

TEST(InvertSurfaceVertical, RefusesNull) { EXPECT_EQ(invert_surface_vertical(nullptr), -2); }

class ReadTga : public ::testing::Test {
protected:
    TempDir dir;
    // No header can yield -1, so a value still at -1 shows that the reader did not store it.
    int32_t width = -1, height = -1, depth = -1;

    std::unique_ptr<uint8_t, decltype(&free)> read(const std::string &bytes)
    {
        // Each call overwrites the same file, and the returned buffer is released with free.
        return {read_tga(dir.write("image.tga", bytes).c_str(), &width, &height, &depth), &free};
    }
};

TEST_F(ReadTga, ReturnsThePixelBytesAfterTheImageIdInFileOrder)
{
    const std::string payload = "0123456789ab012345"; // 3 x 2 pixels of 3 bytes
    // An image ID of 9 bytes puts the pixels at offset 18 + 9 = 27; the text after the 18 pixel
    // bytes must not matter.
    auto pixels = read(tga_bytes(TgaHeader{9, 2, 3, 2, 24}, payload + "trailing bytes are not read"));
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(pixels.get()), payload.size()), payload);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    EXPECT_EQ(depth, 24);
}

TEST_F(ReadTga, KeepsAnyDepthOfWholeBytes)
{
    auto pixels = read(tga_bytes(TgaHeader{0, 2, 2, 1, 16}, "abcd"));
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(memcmp(pixels.get(), "abcd", 4), 0);
    EXPECT_EQ(depth, 16);
}

// The sizes come from the header before the rest is checked.
TEST_F(ReadTga, FillsTheSizesEvenWhenThePixelsAreRefused)
{
    // 4 x 4 pixels of 4 bytes need 64, so 63 is one short. A depth of 7 bits gives 7 / 8 = 0 whole
    // bytes a pixel.
    const struct {
        const char *name;
        TgaHeader header;
        std::string payload;
    } cases[] = {
        {"short pixel data", {0, 2, 4, 4, 32}, std::string(63, 'x')},
        {"sizes far beyond the file", {0, 2, 65535, 65535, 32}, std::string(64, 'x')},
        {"width 0", {0, 2, 0, 4, 32}, std::string(64, 'x')},
        {"height 0", {0, 2, 4, 0, 24}, std::string(64, 'x')},
        {"less than a byte per pixel", {0, 2, 4, 4, 7}, std::string(64, 'x')},
        {"image ID runs past the end", {200, 2, 1, 1, 24}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string bytes = tga_bytes(c.header, c.payload);
        // Cuts the file to the 18-byte header and 10 of the 200 ID bytes it announces.
        if (c.header.id_length)
            bytes.resize(18 + 10);
        // Without this, sizes from the previous case could pass for freshly stored ones.
        width = height = depth = -1;
        EXPECT_EQ(read(bytes), nullptr);
        EXPECT_EQ(width, c.header.width);
        EXPECT_EQ(height, c.header.height);
        EXPECT_EQ(depth, c.header.depth);
    }
}

TEST_F(ReadTga, RefusesOtherImageTypesShortHeadersAndMissingFiles)
{
    // Type 10 is run-length coded and type 1 colour-mapped; the reader takes neither, though the
    // header and pixel bytes are complete.
    EXPECT_EQ(read(tga_bytes(TgaHeader{0, 10, 1, 1, 32}, "abcd")), nullptr);
    EXPECT_EQ(read(tga_bytes(TgaHeader{0, 1, 1, 1, 32}, "abcd")), nullptr);
    EXPECT_EQ(width, -1) << "the sizes of a refused type are not stored";
    // 17 bytes, one short of a full header, with the otherwise accepted type 2.
    EXPECT_EQ(read(tga_bytes(TgaHeader{0, 2, 1, 1, 32}, "").substr(0, 17)), nullptr);
    EXPECT_EQ(read(""), nullptr);
    EXPECT_EQ(read_tga(dir.file("absent.tga").c_str(), &width, &height, &depth), nullptr);
    EXPECT_EQ(read_tga(nullptr, &width, &height, &depth), nullptr);
    EXPECT_EQ(read_tga(dir.path().c_str(), &width, &height, &depth), nullptr) << "a directory";
}

} // namespace
