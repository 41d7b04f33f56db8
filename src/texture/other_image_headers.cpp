// Internal: the image headers other than PNG and JPEG whose size is the decoded surface's: BMP, GIF, QOI, WebP, PNM,
// TGA.
#include "texture/image_header_bytes.hpp"

#include <cctype>

namespace glint::image_header {
namespace {

constexpr const char *kTooShort = "Image data is too short for the image size";
constexpr const char *kTruncatedBmp = "BMP header is truncated";

// Whether `bytes` from `offset` on can hold `rows` rows of `row_bytes`
// (sizes from a header, whose product may not fit in 64 bits).
bool holds(const Bytes &bytes, uint64_t offset, uint64_t row_bytes, uint64_t rows = 1)
{
    if (offset > bytes.size())
        return false;
    const uint64_t available = bytes.size() - offset;
    return rows == 0 || row_bytes <= available / rows;
}

// ---- BMP: the size from the info header; rows stored plainly (no run-length
// coding) must all be in the file, as the decoder fails on a short row only
// after allocating the whole image. Run-length coded rows may rightly end
// the image after a few bytes, so they have no such bound.
ImageHeader read_bmp(Bytes &bytes)
{
    // A file too short for the fields read here is no image; the decoder
    // would take what it misses for zeros and may allocate for the rest.
    unsigned char head[34];
    if (!bytes.read(0, head, 18))
        return damaged(kTruncatedBmp);
    const uint32_t data_offset = little_endian_32(head + 10), info_size = little_endian_32(head + 14);
    const bool core_header = info_size == 12; // OS/2's: 16-bit sizes
    if (!bytes.read(0, head, core_header ? 26 : info_size >= 20 ? 34 : 30))
        return damaged(kTruncatedBmp);
    int64_t width = 0, height = 0;
    uint32_t bits_per_pixel = 0, compression = 0;
    if (core_header) {
        width = little_endian_16(head + 18);
        height = little_endian_16(head + 20);
        bits_per_pixel = little_endian_16(head + 24);
    } else {
        width = int32_t(little_endian_32(head + 18));
        height = int32_t(little_endian_32(head + 22)); // negative: rows top first
        bits_per_pixel = little_endian_16(head + 28);
        compression = info_size >= 20 ? little_endian_32(head + 30) : 0;
    }
    height = height < 0 ? -height : height;
    if (width < 0 || height > UINT32_MAX)
        return {};
    // Rows not run-length coded (RLE8, RLE4) are read as they lie, whatever
    // the compression field says.
    const bool plain_rows = compression != 1 && compression != 2;
    const uint64_t row_bytes = (uint64_t(width) * bits_per_pixel + 7) / 8;
    if (plain_rows && !holds(bytes, data_offset, row_bytes, uint64_t(height)))
        return sized(uint32_t(width), uint32_t(height), kTooShort);
    return sized(uint32_t(width), uint32_t(height));
}

// ---- GIF: the size of the first frame (its image descriptor, after the
// extension blocks before it), which is what the decoder makes a surface
// of, whatever the logical screen says. Its data has no bound: a short frame
// is filled.
ImageHeader read_gif(Bytes &bytes)
{
    unsigned char screen[7];
    if (!bytes.read(6, screen, sizeof screen))
        return {};
    const bool global_colours = screen[4] & 0x80;
    uint64_t position = 13 + (global_colours ? 3u << ((screen[4] & 7) + 1) : 0);
    unsigned char block = 0;
    while (bytes.read(position, &block, 1)) {
        unsigned char frame[8]; // left, top, width, height
        if (block == 0x2c)
            return bytes.read(position + 1, frame, sizeof frame)
                       ? sized(little_endian_16(frame + 4), little_endian_16(frame + 6))
                       : ImageHeader{};
        if (block != 0x21)
            return {};
        position += 2; // the introducer and the extension's label, then its sub-blocks up to an empty one
        for (unsigned char length = 1; length != 0; position += length)
            if (!bytes.read(position++, &length, 1))
                return {};
    }
    return {};
}

// ---- QOI: the size in the header; a byte of data gives 62 pixels at most
// (a run), and the decoder repeats the last pixel where data is missing.
ImageHeader read_qoi(Bytes &bytes)
{
    constexpr uint64_t kHeader = 14, kEnd = 8, kLongestRun = 62;
    unsigned char head[kHeader];
    if (!bytes.read(0, head, sizeof head))
        return {};
    const uint32_t width = big_endian_32(head + 4), height = big_endian_32(head + 8);
    const uint64_t data = bytes.size() > kHeader + kEnd ? bytes.size() - kHeader - kEnd : 0;
    if (uint64_t(width) * height > data * kLongestRun)
        return sized(width, height, kTooShort);
    return sized(width, height);
}

// ---- WebP: the canvas of an extended file, else the size of the one
// lossy or lossless frame.
ImageHeader read_webp(Bytes &bytes)
{
    unsigned char chunk[30];
    if (!bytes.read(0, chunk, sizeof chunk))
        return {};
    const unsigned char *data = chunk + 20;
    const auto little_endian_24 = [](const unsigned char *b) { return little_endian_16(b) | uint32_t(b[2]) << 16; };
    if (memcmp(chunk + 12, "VP8X", 4) == 0) // 24-bit sizes less one
        return sized(little_endian_24(data + 4) + 1, little_endian_24(data + 7) + 1);
    if (memcmp(chunk + 12, "VP8L", 4) == 0 && data[0] == 0x2f) { // 14-bit sizes less one
        const uint32_t bits = little_endian_32(data + 1);
        return sized((bits & 0x3fff) + 1, (bits >> 14 & 0x3fff) + 1);
    }
    if (memcmp(chunk + 12, "VP8 ", 4) == 0 && memcmp(data + 3, "\x9d\x01\x2a", 3) == 0) // 14-bit sizes
        return sized(little_endian_16(data + 6) & 0x3fff, little_endian_16(data + 8) & 0x3fff);
    return {};
}

// ---- PNM: "P1" to "P6", then the width and the height as decimal numbers
// among blanks and comments, each ended by any byte. The raster must be in the file whole, at a byte
// a sample at least (a bitmap's binary raster: a bit a pixel): the decoder
// finds a short one only after allocating the whole image.

// The decoder's blanks: ASCII's, whatever the host's locale calls blank.
bool is_blank(unsigned char byte) { return byte == ' ' || (byte >= '\t' && byte <= '\r'); }

// The decimal number at `position` after blanks and "#" comments, or false.
// As the decoder reads it, the one byte after its digits, whatever it is,
// ends it and is taken with it: "8x4" are two numbers.
bool read_pnm_number(Bytes &bytes, uint64_t &position, uint64_t &number)
{
    unsigned char byte = 0;
    for (bool comment = false; bytes.read(position, &byte, 1) && (comment || is_blank(byte) || byte == '#'); ++position)
        comment = byte == '#' || (comment && byte != '\n' && byte != '\r');
    number = 0;
    const uint64_t start = position;
    for (; bytes.read(position, &byte, 1) && isdigit(byte) && number <= UINT32_MAX; ++position)
        number = number * 10 + uint64_t(byte - '0');
    return position > start && number <= UINT32_MAX && bytes.read(position++, &byte, 1);
}

ImageHeader read_pnm(Bytes &bytes)
{
    unsigned char kind = 0;
    uint64_t position = 2, width = 0, height = 0, largest_sample = 1;
    if (!bytes.read(1, &kind, 1) || !read_pnm_number(bytes, position, width) ||
        !read_pnm_number(bytes, position, height))
        return {};
    const bool bitmap = kind == '1' || kind == '4';
    if (!bitmap && !read_pnm_number(bytes, position, largest_sample))
        return sized(uint32_t(width), uint32_t(height), kTooShort); // no raster after a size without its maximum
    const uint64_t samples_per_pixel = kind == '3' || kind == '6' ? 3 : 1;
    const uint64_t row_bytes = kind == '4' ? (width + 7) / 8 : width * samples_per_pixel;
    if (!holds(bytes, position, row_bytes, height))
        return sized(uint32_t(width), uint32_t(height), kTooShort);
    return sized(uint32_t(width), uint32_t(height));
}

} // namespace

ImageHeader read_other_header(Bytes &bytes)
{
    unsigned char start[12];
    const auto starts_with = [&](const char *text, size_t length, size_t at = 0) {
        return bytes.read(at, start, length) && memcmp(start, text, length) == 0;
    };
    if (starts_with("BM", 2))
        return read_bmp(bytes);
    if (starts_with("qoif", 4))
        return read_qoi(bytes);
    if (starts_with("GIF87a", 6) || starts_with("GIF89a", 6))
        return read_gif(bytes);
    if (starts_with("RIFF", 4) && starts_with("WEBP", 4, 8))
        return read_webp(bytes);
    // "P1" to "P6" is all the decoder asks of a PNM file: "P4091701;9999"
    // is 91701 x 9999 pixels to it.
    if (starts_with("P", 1) && bytes.read(1, start, 1) && start[0] >= '1' && start[0] <= '6')
        return read_pnm(bytes);
    return {};
}

bool has_tga_fields(Bytes &bytes)
{
    unsigned char head[18];
    if (!bytes.read(0, head, sizeof head))
        return false;
    const uint8_t colour_map_type = head[1], type = head[2], depth = head[16];
    const bool known_type = type == 1 || type == 2 || type == 3 || type == 9 || type == 10 || type == 11;
    const bool known_depth = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
    return colour_map_type <= 1 && known_type && known_depth;
}

// TGA: the size in the header. Pixels stored plainly (types 1 to 3) must
// all be in the file; a run-length packet of at least 2 bytes gives 128
// pixels at most. The decoder fails on missing pixels only after allocating
// the whole image.
ImageHeader read_tga_header(Bytes &bytes)
{
    unsigned char head[18];
    if (!bytes.read(0, head, sizeof head))
        return {};
    const uint32_t width = little_endian_16(head + 12), height = little_endian_16(head + 14);
    const uint64_t colour_map = uint64_t(little_endian_16(head + 5)) * ((head[7] + 7u) / 8);
    const uint64_t data_offset = sizeof head + head[0] + (head[1] ? colour_map : 0);
    const uint64_t pixels = uint64_t(width) * height;
    const uint8_t type = head[2];
    const bool enough = type >= 9 ? holds(bytes, data_offset, (pixels + 127) / 128 * 2)
                                  : holds(bytes, data_offset, (head[16] + 7u) / 8, pixels);
    return enough ? sized(width, height) : sized(width, height, kTooShort);
}

} // namespace glint::image_header
