// Test support: image files written by the tests themselves (PNG and JPEG
// through SDL2_image, TGA byte by byte, malformed ones included).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace glint_test {

// Pixels in memory order: red, green, blue (, alpha), rows top first.
struct Image {
    int width = 0;
    int height = 0;
    int bytes_per_pixel = 4; // 3 or 4
    std::vector<uint8_t> pixels;

    // An image whose pixel (x, y) is pixel_at(x, y): every pixel different
    // from its neighbours, so flips, shifts and channel swaps show.
    static Image pattern(int width, int height, int bytes_per_pixel);
    const uint8_t *pixel(int x, int y) const { return &pixels[size_t(y * width + x) * size_t(bytes_per_pixel)]; }
};
uint8_t pattern_channel(int x, int y, int channel);

// Writes `image` as PNG or JPEG with IMG_SavePNG / IMG_SaveJPG and returns
// `path`; fails the current test when SDL2_image cannot.
std::string save_png(const Image &image, const std::string &path);
std::string save_jpg(const Image &image, const std::string &path, int quality = 95);
// A PNG of 1 byte per pixel (an 8-bit paletted image).
std::string save_paletted_png(int width, int height, const std::string &path);

// The bytes of a TGA file: the 18-byte header with the given fields, then
// `id_length` bytes of image ID, then `payload` as it is.
struct TgaHeader {
    uint8_t id_length = 0;
    uint8_t image_type = 2;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t depth = 32;
    uint8_t descriptor = 0; // bit 5: top row first
};
std::string tga_bytes(const TgaHeader &header, const std::string &payload);
// An uncompressed TGA of `image`: rows in the image's order, bytes blue,
// green, red (, alpha), the descriptor 0 (so the file's first row, the
// image's top row, counts as the picture's bottom row).
std::string tga_bytes(const Image &image, uint8_t id_length = 0);
// An uncompressed TGA that shows `image` upright: its bottom row first with
// descriptor 0 (the format's default), or its top row first with the top-left
// origin bit set.
enum class TgaRows { kBottomFirst, kTopFirst };
std::string tga_picture(const Image &image, TgaRows order);

// The bytes of a PNG file with the given header fields and `image_data` as
// its one "IDAT" chunk (zlib_stored(...) for pixels in the clear), every
// chunk with its CRC.
struct PngHeader {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t bit_depth = 8;
    uint8_t colour_type = 6; // 2 RGB, 6 RGBA
};
std::string png_bytes(const PngHeader &header, const std::string &image_data);
// `bytes` as the start of a zlib stream of stored blocks, not ended: a
// decoder finds them and then waits for more.
std::string zlib_stored(const std::string &bytes);

// The bytes of a BMP file: a 40-byte info header of `width` x `height`
// (a negative height: rows top first) at `bits_per_pixel`, uncompressed,
// then `pixels` as they are.
std::string bmp_bytes(int32_t width, int32_t height, uint16_t bits_per_pixel, const std::string &pixels);
// The bytes of a QOI file of `width` x `height` with 4 channels: its
// header, `chunks` as they are, its end marker.
std::string qoi_bytes(uint32_t width, uint32_t height, const std::string &chunks);

// An expected message: `text` with every "{path}" replaced by `path` and
// every "{sdl}" by SDL_GetError() as it is now.
std::string expand_message(std::string text, const std::string &path);

} // namespace glint_test
