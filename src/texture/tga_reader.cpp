// The engine's reader of uncompressed true-colour TGA files and the in-place
// vertical flip of rows.
#include "image_utils.h"

#include "internal/scoped_file.hpp"
#include "texture/tga_rows.hpp"
#include "util/log.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

static_assert(sizeof(t_tga_head) == 18, "t_tga_head must match the 18 bytes on disk");

namespace {

constexpr uint8_t kUncompressedTrueColour = 2;
constexpr uint8_t kTopRowFirstBit = 0x20;

// The low byte comes first: 0x80, 0x02 gives 0x0280, or 640.
uint16_t little_endian_u16(const unsigned char *bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

// Decodes byte by byte, so the result does not depend on the host's byte order. Taking a reference
// to an array of 18 makes a buffer of another size fail to compile.
t_tga_head decode_tga_head(const unsigned char (&bytes)[18])
{
    t_tga_head head;
    head.id_length = bytes[0];
    head.color_map_type = bytes[1];
    head.image_type = bytes[2];
    head.color_map_offset = little_endian_u16(bytes + 3);
    head.color_map_length = little_endian_u16(bytes + 5);
    head.color_map_size = bytes[7];
    head.image_x_origin = little_endian_u16(bytes + 8);
    head.image_y_origin = little_endian_u16(bytes + 10);
    head.image_width = little_endian_u16(bytes + 12);
    head.image_height = little_endian_u16(bytes + 14);
    head.image_depth = bytes[16];
    head.image_descriptor = bytes[17];
    return head;
}

// Bytes left between the current position and the end of the file, or -1 when
// that cannot be told (a pipe, a position past the end).
long long bytes_left_in(FILE *file)
{
    struct stat info;
    long long position = ftello(file);
    // A seek may go past the end without an error: in a bare 18-byte file with an id_length of 10
    // the position is 28, and the subtraction would give a negative count. st_size tells the
    // content's length only for a regular file.
    if (position < 0 || fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode) || position > info.st_size)
        return -1;
    return static_cast<long long>(info.st_size) - position;
}

// Exchanges two rows of `length` bytes through a small stack buffer, so that
// rows of any length are flipped without heap memory.
void swap_rows(unsigned char *a, unsigned char *b, size_t length)
{
    unsigned char chunk[4096];
    while (length > 0) {
        // A row of 10000 bytes goes in pieces of 4096, 4096 and 1808. The two rows must not
        // overlap, as memcpy requires.
        size_t n = std::min(length, sizeof chunk);
        memcpy(chunk, a, n);
        memcpy(a, b, n);
        memcpy(b, chunk, n);
        a += n;
        b += n;
        length -= n;
    }
}

void warn_image_type(const char *filename, int image_type)
{
    const std::string reason = "image type " + std::to_string(image_type) + ", not uncompressed true colour (2)";
    glint::warn_load_failed("TGA", filename, reason.c_str());
}

} // namespace

// Only the first `length` bytes of each row move, while `pitch` is the distance between rows; with
// a `length` below `pitch` the padding stays where it is.
void glint::reverse_rows(unsigned char *pixels, size_t rows, size_t pitch, size_t length)
{
    // With 0 rows, `rows - 1` would wrap to the largest size_t and the loop would run far outside
    // the pixels.
    if (rows < 2)
        return;
    // Of 5 rows, 0 and 4 are swapped, then 1 and 3, and the middle one stays.
    for (size_t top = 0, bottom = rows - 1; top < bottom; ++top, --bottom)
        swap_rows(pixels + top * pitch, pixels + bottom * pitch, length);
}

// Returns the rows in file order, in memory the caller releases with free(), or null on failure.
// The outputs are untouched until the image type is accepted; a later failure leaves them set
// although null is returned, so only the pointer tells success.
uint8_t *glint::read_tga_rows(const char *filename, int32_t *width, int32_t *height, int32_t *depth,
                              bool *top_row_first)
{
    if (!filename)
        return nullptr;
    glint::ScopedFile file(filename, "rb");
    if (!file) {
        glint::warn_load_failed_errno("TGA", filename);
        return nullptr;
    }
    unsigned char raw[18];
    if (fread(raw, sizeof raw, 1, file.get()) != 1) {
        glint::warn_load_failed("TGA", filename, "shorter than the 18-byte header");
        return nullptr;
    }
    const t_tga_head head = decode_tga_head(raw);
    if (head.image_type != kUncompressedTrueColour) {
        warn_image_type(filename, head.image_type);
        return nullptr;
    }
    *width = head.image_width;
    *height = head.image_height;
    *depth = head.image_depth;
    *top_row_first = (head.image_descriptor & kTopRowFirstBit) != 0;
    // Skips the identification field behind the header. A seek beyond the end succeeds, and is
    // caught below by bytes_left_in.
    if (fseek(file.get(), head.id_length, SEEK_CUR) != 0) {
        glint::warn_load_failed_errno("TGA", filename);
        return nullptr;
    }

    // Whole bytes per pixel: 24 bits give 3, and anything under 8 gives 0, which the `needed` test
    // refuses.
    const size_t pixel_size = head.image_depth / 8;
    // The first factor is widened because 65535 x 65535 does not fit in an int.
    const size_t pixel_count = size_t{head.image_width} * head.image_height;
    const long long needed = static_cast<long long>(pixel_count * pixel_size);
    if (needed == 0) {
        glint::warn_load_failed("TGA", filename, "no pixels (a width or height of 0, or under 8 bits a pixel)");
        return nullptr;
    }
    // Comes before the allocation, so a tiny file declaring huge dimensions is refused without
    // taking memory for them. `needed` is at least 1 here, so the -1 for an unknown length fails
    // this test too.
    if (bytes_left_in(file.get()) < needed) {
        glint::warn_load_failed("TGA", filename, "fewer bytes than the header's pixels, or not a regular file");
        return nullptr;
    }
    auto *pixels = static_cast<uint8_t *>(calloc(pixel_count, pixel_size));
    if (!pixels) {
        glint::warn_load_failed("TGA", filename, "out of memory");
        return nullptr;
    }
    // Counted in pixels, so a last pixel read only in part also counts as a failure.
    if (fread(pixels, pixel_size, pixel_count, file.get()) != pixel_count) {
        glint::warn_load_failed_errno("TGA", filename);
        free(pixels);
        return nullptr;
    }
    return pixels;
}

// The row order flag is dropped, so callers of this function get the rows as stored without
// learning which end comes first.
uint8_t *read_tga(const char *filename, int32_t *width, int32_t *height, int32_t *depth)
{
    bool top_row_first = false;
    return glint::read_tga_rows(filename, width, height, depth, &top_row_first);
}

// Returns 1 when the surface is flipped or has nothing to flip, and -2 for a null surface or a
// failed lock.
int32_t invert_surface_vertical(SDL_Surface *surface)
{
    if (!surface)
        return -2;
    // The pixels of a surface that needs locking may be touched only between the lock and the
    // unlock.
    const bool locked = SDL_MUSTLOCK(surface);
    if (locked && SDL_LockSurface(surface) != 0)
        return -2;
    // A pitch that is not positive must not reach the conversion to size_t, where a negative one
    // would become huge. Whole pitches are swapped, so padding moves along with its row.
    if (surface->h > 1 && surface->pitch > 0) {
        const size_t pitch = static_cast<size_t>(surface->pitch);
        glint::reverse_rows(static_cast<unsigned char *>(surface->pixels), static_cast<size_t>(surface->h), pitch,
                            pitch);
    }
    if (locked)
        SDL_UnlockSurface(surface);
    return 1;
}
