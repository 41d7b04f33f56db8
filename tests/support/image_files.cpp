/*
 * Produces image files for tests in two ways: through SDL_image from a patterned Image, and byte
 * by byte for TGA, PNG, BMP and QOI. The byte writers take header fields and payload separately
 * and do not check one against the other, so a test can describe a file that contradicts itself.
 * They build strings with shared little-endian and big-endian helpers and leave writing to the
 * caller.
 */
#include "image_files.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace glint_test {

// The sum wraps modulo 256: (1, 2) gives 252 in channel 0 and 311 - 256 = 55 in channel 1.
// Neighbouring pixels and channels therefore differ, which exposes swapped rows, columns or
// channels.
uint8_t pattern_channel(int x, int y, int channel) { return uint8_t(x * 37 + y * 101 + channel * 59 + 13); }

Image Image::pattern(int width, int height, int bytes_per_pixel)
{
    Image image{width, height, bytes_per_pixel, {}};
    image.pixels.resize(size_t(width) * size_t(height) * size_t(bytes_per_pixel));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < bytes_per_pixel; ++c)
                image.pixels[size_t(y * width + x) * size_t(bytes_per_pixel) + size_t(c)] = pattern_channel(x, y, c);
    return image;
}

// The surface borrows the image's pixels instead of copying them, so `image` must outlive it.
// Anything other than 4 bytes per pixel is treated as RGB, and rows are tightly packed. Both
// formats name byte order in memory, independent of the host's endianness.
static SDL_Surface *surface_of(const Image &image)
{
    const Uint32 format = image.bytes_per_pixel == 4 ? SDL_PIXELFORMAT_RGBA32 : SDL_PIXELFORMAT_RGB24;
    return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t *>(image.pixels.data()), image.width, image.height,
                                              image.bytes_per_pixel * 8, image.width * image.bytes_per_pixel, format);
}

// Saves the surface with `save` and releases it.
template <typename Save> static std::string save_surface(SDL_Surface *surface, const std::string &path, Save save)
{
    // A null surface or a failed save fails the test without stopping it, and the path is returned
    // either way.
    EXPECT_NE(surface, nullptr) << SDL_GetError();
    if (surface) {
        EXPECT_EQ(save(surface, path.c_str()), 0) << SDL_GetError();
        SDL_FreeSurface(surface);
    }
    return path;
}

std::string save_png(const Image &image, const std::string &path)
{
    return save_surface(surface_of(image), path, IMG_SavePNG);
}

std::string save_jpg(const Image &image, const std::string &path, int quality)
{
    return save_surface(surface_of(image), path, [quality](SDL_Surface *surface, const char *file) {
        return IMG_SaveJPG(surface, file, quality);
    });
}

std::string save_paletted_png(int width, int height, const std::string &path)
{
    return save_surface(SDL_CreateRGBSurfaceWithFormat(0, width, height, 8, SDL_PIXELFORMAT_INDEX8), path, IMG_SavePNG);
}

static void put_u16(std::string &bytes, uint16_t value)
{
    bytes.push_back(char(value & 0xff));
    bytes.push_back(char(value >> 8));
}

// Writes the 18-byte header, then id_length filler bytes, then the payload. A reader that ignores
// the ID length would take the 'I' bytes for pixels.
std::string tga_bytes(const TgaHeader &header, const std::string &payload)
{
    std::string bytes;
    bytes.push_back(char(header.id_length));
    bytes.push_back(0); // no colour map
    bytes.push_back(char(header.image_type));
    put_u16(bytes, 0);
    put_u16(bytes, 0);
    bytes.push_back(0);
    put_u16(bytes, 0);
    put_u16(bytes, 0);
    put_u16(bytes, header.width);
    put_u16(bytes, header.height);
    bytes.push_back(char(header.depth));
    bytes.push_back(char(header.descriptor));
    bytes.append(header.id_length, 'I');
    return bytes + payload;
}

// The image's pixels as TGA bytes (blue, green, red (, alpha)), rows top
// first or bottom first.
static std::string tga_payload(const Image &image, bool bottom_row_first)
{
    std::string payload;
    for (int row = 0; row < image.height; ++row) {
        // With a height of 4 and the bottom row first, row 0 takes y = 3 and row 3 takes y = 0.
        const int y = bottom_row_first ? image.height - 1 - row : row;
        for (int x = 0; x < image.width; ++x) {
            const uint8_t *p = image.pixel(x, y);
            payload.push_back(char(p[2]));
            payload.push_back(char(p[1]));
            payload.push_back(char(p[0]));
            if (image.bytes_per_pixel == 4)
                payload.push_back(char(p[3]));
        }
    }
    return payload;
}

// Image type 2 is uncompressed true colour, and the depth comes out as 24 or 32 bits for 3 or 4
// bytes per pixel. Dimensions must fit in 16 bits.
static TgaHeader tga_header_of(const Image &image, uint8_t id_length, uint8_t descriptor)
{
    return TgaHeader{id_length, 2, uint16_t(image.width), uint16_t(image.height), uint8_t(image.bytes_per_pixel * 8),
                     descriptor};
}

std::string tga_bytes(const Image &image, uint8_t id_length)
{
    return tga_bytes(tga_header_of(image, id_length, 0), tga_payload(image, false));
}

// Descriptor bit 0x20 says that the top row comes first. It changes together with the payload's
// row order, so both variants describe the same upright picture.
std::string tga_picture(const Image &image, TgaRows order)
{
    const bool top_first = order == TgaRows::kTopFirst;
    return tga_bytes(tga_header_of(image, 0, top_first ? 0x20 : 0), tga_payload(image, !top_first));
}

static void put_u32_big_endian(std::string &bytes, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(char(value >> shift & 0xff));
}

// The bitwise form of the CRC that PNG uses. 0u - (crc & 1u) is all ones when the low bit is set
// and zero otherwise, so the polynomial is applied only in the first case, without a branch.
static uint32_t crc32_of(const std::string &bytes)
{
    uint32_t crc = 0xffffffffu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc >> 1 ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The length counts the data alone, while the CRC covers type and data. An empty chunk such as
// IEND therefore takes 12 bytes: length, type and CRC.
static void put_png_chunk(std::string &bytes, const char *type, const std::string &data)
{
    put_u32_big_endian(bytes, uint32_t(data.size()));
    const std::string typed = type + data;
    bytes += typed;
    put_u32_big_endian(bytes, crc32_of(typed));
}

std::string png_bytes(const PngHeader &header, const std::string &image_data)
{
    std::string ihdr;
    put_u32_big_endian(ihdr, header.width);
    put_u32_big_endian(ihdr, header.height);
    // The three zeros are the compression, filter and interlace methods, which completes the 13
    // bytes of IHDR.
    ihdr += {char(header.bit_depth), char(header.colour_type), 0, 0, 0};
    std::string bytes("\x89PNG\r\n\x1a\n");
    put_png_chunk(bytes, "IHDR", ihdr);
    put_png_chunk(bytes, "IDAT", image_data);
    put_png_chunk(bytes, "IEND", "");
    return bytes;
}

// Wraps the bytes without compressing them. A stored block holds at most 65535 bytes, so 70000
// bytes become blocks of 65535 and 4465, each preceded by its length and that length's complement.
// No block is marked final and no checksum follows; empty input gives just the two header bytes.
std::string zlib_stored(const std::string &bytes)
{
    std::string stream("\x78\x01");
    for (size_t at = 0; at < bytes.size(); at += 0xffff) {
        const auto length = uint16_t(std::min<size_t>(bytes.size() - at, 0xffff));
        stream.push_back(0); // a stored block, not the last
        put_u16(stream, length);
        put_u16(stream, uint16_t(~length));
        stream += bytes.substr(at, length);
    }
    return stream;
}

static void put_u32(std::string &bytes, uint32_t value)
{
    put_u16(bytes, uint16_t(value & 0xffff));
    put_u16(bytes, uint16_t(value >> 16));
}

// `pixels` is appended as given, so the caller supplies the row padding to 4 bytes that BMP
// expects. A negative height keeps its two's complement bits through the cast, which BMP reads as
// rows stored top first.
std::string bmp_bytes(int32_t width, int32_t height, uint16_t bits_per_pixel, const std::string &pixels)
{
    // 14 bytes of file header and 40 of info header, so pixel data starts at offset 54.
    constexpr uint32_t kHeaders = 14 + 40;
    std::string bytes("BM");
    put_u32(bytes, uint32_t(kHeaders + pixels.size()));
    put_u32(bytes, 0);
    put_u32(bytes, kHeaders);
    put_u32(bytes, 40);
    put_u32(bytes, uint32_t(width));
    put_u32(bytes, uint32_t(height));
    put_u16(bytes, 1); // planes
    put_u16(bytes, bits_per_pixel);
    for (int field = 0; field < 6; ++field) // compression 0 (none), sizes and colours unset
        put_u32(bytes, 0);
    return bytes + pixels;
}

// `chunks` must already be encoded QOI data. The stream closes with seven zero bytes and a 1, the
// end marker of the format.
std::string qoi_bytes(uint32_t width, uint32_t height, const std::string &chunks)
{
    std::string bytes("qoif");
    put_u32_big_endian(bytes, width);
    put_u32_big_endian(bytes, height);
    bytes += {4, 0}; // RGBA, sRGB
    return bytes + chunks + std::string(7, '\0') + '\x01';
}

// The search resumes behind the inserted value, so a value that contains its own key cannot loop
// forever. SDL_GetError is read during the call, so it has to come before other SDL calls that
// could replace the message.
std::string expand_message(std::string text, const std::string &path)
{
    const std::pair<std::string, std::string> replacements[] = {{"{path}", path}, {"{sdl}", SDL_GetError()}};
    for (const auto &[key, value] : replacements)
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
            text.replace(at, key.size(), value);
    return text;
}

} // namespace glint_test
