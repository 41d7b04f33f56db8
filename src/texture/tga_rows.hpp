// Internal: the TGA reader with the image's row order, and the in-place row
// reversal that the TGA path and the surface flip share.
#pragma once

#include <cstddef>
#include <cstdint>

namespace glint {

// read_tga, also telling whether the file stores its top row first (bit 5 of
// the image descriptor; the format's default is the bottom row first).
uint8_t *read_tga_rows(const char *filename, int32_t *width, int32_t *height, int32_t *depth, bool *top_row_first);

// Reverses the order of `rows` rows of `length` bytes that lie `pitch` bytes
// apart, in place, without heap memory.
void reverse_rows(unsigned char *pixels, size_t rows, size_t pitch, size_t length);

} // namespace glint
