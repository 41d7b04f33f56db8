// Internal: image headers read for the image size, from a file or from memory; PNG and JPEG here.
#include "texture/image_header.hpp"

#include "internal/scoped_file.hpp"
#include "texture/image_header_bytes.hpp"

#include <sys/stat.h>

#include <strings.h>

#include <cstring>

namespace glint {
namespace {

using namespace image_header;

// ---- PNG ----

constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr uint32_t kLargestChunk = 0x7fffffffu; // a chunk length is 31 bits
// Deflate's best case: a 258-byte match in two bits, so a byte of zlib
// data inflates to at most 1032 bytes.
constexpr uint64_t kLargestInflation = 1032;

// Bits per pixel of a PNG colour type at `bit_depth`; an unknown type counts
// one channel (the decoder refuses it before it allocates anything).
uint64_t png_bits_per_pixel(unsigned colour_type, unsigned bit_depth)
{
    constexpr unsigned kChannels[7] = {1, 1, 3, 1, 2, 1, 4};
    return uint64_t(colour_type < 7 ? kChannels[colour_type] : 1) * bit_depth;
}

// The chunks up to "IEND" must lie within the file: the decoder keeps
// reading past the end of a file cut short and, on a damaged ancillary chunk,
// never returns. The image data ("IDAT" chunks) must be able to inflate to
// the pixels the header declares, interlaced or not: the decoder allocates
// the whole image before it finds the data missing.
ImageHeader read_png(Bytes &bytes)
{
    unsigned char chunk[8];
    unsigned char ihdr[13];
    bool has_ihdr = false;
    uint64_t image_data = 0;
    for (uint64_t position = sizeof kPngSignature; bytes.read(position, chunk, sizeof chunk);) {
        const uint32_t length = big_endian_32(chunk);
        const uint64_t end = position + 12 + length;
        if (length > kLargestChunk || end > bytes.size())
            break;
        if (position == sizeof kPngSignature && length == sizeof ihdr && memcmp(chunk + 4, "IHDR", 4) == 0)
            has_ihdr = bytes.read(position + 8, ihdr, sizeof ihdr);
        if (memcmp(chunk + 4, "IDAT", 4) == 0)
            image_data += length;
        if (memcmp(chunk + 4, "IEND", 4) == 0) {
            if (!has_ihdr)
                return {};
            const uint32_t width = big_endian_32(ihdr), height = big_endian_32(ihdr + 4);
            const uint64_t bits_per_pixel = png_bits_per_pixel(ihdr[9], ihdr[8]);
            if (bits_per_pixel && uint64_t(width) * height / 8 > (image_data + 1) * kLargestInflation / bits_per_pixel)
                return sized(width, height, "PNG image data is too short for the image size");
            return sized(width, height);
        }
        position = end;
    }
    return damaged("PNG file is truncated or damaged");
}

// ---- JPEG ----

constexpr unsigned char kJpegStart[2] = {0xff, 0xd8};

bool is_frame_header(unsigned char marker)
{
    // SOF0 to SOF15 but DHT (c4), JPG (c8) and DAC (cc).
    return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

bool stands_alone(unsigned char marker) { return marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7); }

// The code of the next marker at or after `position`, skipping what the
// decoder skips (stray bytes, fill bytes 0xff); `position` ends after it.
bool next_marker(Bytes &bytes, uint64_t &position, unsigned char &marker)
{
    unsigned char byte = 0;
    for (;;) {
        while (bytes.read(position, &byte, 1) && byte != 0xff)
            ++position;
        while (bytes.read(position, &byte, 1) && byte == 0xff)
            ++position;
        if (!bytes.read(position++, &byte, 1))
            return false;
        if (byte != 0) { // 0xff 0x00 is a stuffed byte, not a marker
            marker = byte;
            return true;
        }
    }
}

// What a frame header declares: the size, and the 8 x 8 blocks of its
// largest component, every one of which a scan codes.
struct JpegFrame {
    uint32_t width = 0;
    uint32_t height = 0;
    uint64_t largest_component_blocks = 0; // 0 when the sampling factors are not usable
    bool huffman_coded = false;
};

uint64_t blocks_across(uint32_t pixels, unsigned sampling, unsigned largest_sampling)
{
    const uint64_t component_pixels = (uint64_t(pixels) * sampling + largest_sampling - 1) / largest_sampling;
    return (component_pixels + 7) / 8;
}

// The frame header whose segment (its length first) starts at `position`.
bool read_frame(Bytes &bytes, uint64_t position, uint32_t length, unsigned char marker, JpegFrame &frame)
{
    unsigned char head[8]; // length, precision, height, width, component count
    if (length < sizeof head || !bytes.read(position, head, sizeof head))
        return false;
    frame.height = big_endian_16(head + 3);
    frame.width = big_endian_16(head + 5);
    frame.huffman_coded = marker <= 0xc3; // SOF0 to SOF3; the others code arithmetically or by differences
    const unsigned components = head[7];
    if (length < sizeof head + 3 * components)
        return true;
    // Each component: an identifier, the horizontal and vertical sampling
    // factors in one byte, a table number.
    const auto sampling = [&](unsigned component, unsigned &horizontal, unsigned &vertical) {
        unsigned char factors = 0;
        const bool read = bytes.read(position + sizeof head + 3 * component + 1, &factors, 1);
        horizontal = factors >> 4;
        vertical = factors & 15u;
        return read && horizontal && vertical;
    };
    unsigned largest_horizontal = 0, largest_vertical = 0, horizontal = 0, vertical = 0;
    for (unsigned c = 0; c < components; ++c) {
        if (!sampling(c, horizontal, vertical))
            return true;
        largest_horizontal = horizontal > largest_horizontal ? horizontal : largest_horizontal;
        largest_vertical = vertical > largest_vertical ? vertical : largest_vertical;
    }
    for (unsigned c = 0; c < components; ++c) {
        sampling(c, horizontal, vertical);
        const uint64_t blocks = blocks_across(frame.width, horizontal, largest_horizontal) *
                                blocks_across(frame.height, vertical, largest_vertical);
        frame.largest_component_blocks =
            blocks > frame.largest_component_blocks ? blocks : frame.largest_component_blocks;
    }
    return true;
}

// Huffman coding gives every block's DC coefficient a code of 1 bit at
// least, sequential or progressive: the bytes from the first scan on must
// hold a bit for each block of the largest component. The decoder would
// otherwise allocate the whole image and fill what is missing with grey.
ImageHeader jpeg_header(const JpegFrame &frame, uint64_t bytes_from_first_scan)
{
    if (frame.huffman_coded && (frame.largest_component_blocks + 7) / 8 > bytes_from_first_scan)
        return sized(frame.width, frame.height, "JPEG image data is too short for the image size");
    return sized(frame.width, frame.height);
}

// The size from the frame header, walking the marker segments up to the
// first scan. A scan before any frame header, or a second frame header,
// leaves the file to the decoder.
ImageHeader read_jpeg(Bytes &bytes)
{
    uint64_t position = sizeof kJpegStart;
    unsigned char marker = 0;
    unsigned char length_bytes[2];
    JpegFrame frame;
    bool has_frame = false;
    while (next_marker(bytes, position, marker)) {
        if (stands_alone(marker))
            continue;
        if (marker == 0xda && has_frame)
            return jpeg_header(frame, bytes.size() - position);
        if (marker == 0xd8 || marker == 0xd9 || marker == 0xda || !bytes.read(position, length_bytes, 2))
            break;
        const uint32_t length = big_endian_16(length_bytes);
        if (length < 2 ||
            (is_frame_header(marker) && (has_frame || !read_frame(bytes, position, length, marker, frame))))
            return {};
        has_frame = has_frame || is_frame_header(marker);
        position += length;
    }
    return has_frame ? jpeg_header(frame, 0) : ImageHeader{};
}

ImageHeader read_header(Bytes &bytes)
{
    unsigned char start[sizeof kPngSignature];
    if (bytes.read(0, start, sizeof kPngSignature) && memcmp(start, kPngSignature, sizeof kPngSignature) == 0)
        return read_png(bytes);
    if (bytes.read(0, start, sizeof kJpegStart) && memcmp(start, kJpegStart, sizeof kJpegStart) == 0)
        return read_jpeg(bytes);
    return read_other_header(bytes);
}

// SDL2_image takes the name's extension for the format before any content.
bool named_tga(const char *filename)
{
    const char *dot = strrchr(filename, '.');
    return dot && strcasecmp(dot + 1, "tga") == 0;
}

} // namespace

ImageHeader read_image_header(const char *filename)
{
    // Only a regular file is read: a pipe would lose what the reading took.
    struct stat status;
    if (!filename || stat(filename, &status) != 0 || !S_ISREG(status.st_mode))
        return {};
    ScopedFile file(filename, "rb");
    if (!file)
        return {};
    FileBytes bytes(file.get(), uint64_t(status.st_size));
    return named_tga(filename) ? read_tga_header(bytes) : read_header(bytes);
}

ImageHeader read_image_header(const void *data, size_t size)
{
    MemoryBytes bytes(data, size);
    return read_header(bytes);
}

ImageHeader read_tga_image_header(const void *data, size_t size)
{
    MemoryBytes bytes(data, size);
    return has_tga_fields(bytes) ? read_tga_header(bytes) : ImageHeader{};
}

} // namespace glint
