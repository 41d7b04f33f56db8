/* Image helpers behind the texture loaders: the engine's own reader for
 * uncompressed true-colour TGA files and an in-place vertical flip of an SDL
 * surface. */
#ifndef GLINT_IMAGE_UTILS_H
#define GLINT_IMAGE_UTILS_H

#include "glint_api.h"

#include <stdint.h>

GLINT_BEGIN_DECLS

struct SDL_Surface;

/* The 18-byte header at the start of every TGA file, laid out as on disk
 * (no padding; the 16-bit fields are little-endian in the file). */
typedef struct
#if defined(__GNUC__) || defined(__clang__)
    __attribute__((packed))
#endif
    t_tga_head {
    uint8_t id_length;         /* bytes of image ID between header and pixels */
    uint8_t color_map_type;    /* not used */
    uint8_t image_type;        /* 2: uncompressed true colour, the only one read */
    uint16_t color_map_offset; /* not used */
    uint16_t color_map_length; /* not used */
    uint8_t color_map_size;    /* not used */
    uint16_t image_x_origin;   /* not used */
    uint16_t image_y_origin;   /* not used */
    uint16_t image_width;      /* pixels */
    uint16_t image_height;     /* pixels */
    uint8_t image_depth;       /* bits per pixel */
    uint8_t image_descriptor;  /* bit 5: top row first (the texture loader reads it) */
} t_tga_head;

/* Reads the pixels of the uncompressed true-colour TGA file `filename`.
 *
 * Returns a new malloc'ed buffer of width x height pixels of depth / 8 bytes
 * each (integer division), rows in file order, bytes as in the file (blue,
 * green, red, then alpha for 32 bits); the caller releases it with free().
 * The pixels are taken to start right after the image ID (a colour map is not
 * skipped).
 *
 * `width`, `height` and `depth` receive the header's values as soon as the
 * header has been read, so they may be filled although the result is null.
 *
 * Null when: the name is null or the file cannot be opened; the header is
 * short; the image type is not 2 (run-length-encoded files included); the
 * image has no pixel bytes (width or height 0, or depth below 8); or the file
 * holds fewer bytes than the header's sizes need. The size test comes before
 * any allocation, so a lying header never makes the reader allocate; it needs
 * a file whose size can be told, so pipes and FIFOs are refused as well. */
GLINT_API uint8_t *read_tga(const char *filename, int32_t *width, int32_t *height, int32_t *depth);

/* Reverses the order of the pixel rows of `surface` in place (row i and row
 * height - 1 - i change places), locking the surface first when SDL requires
 * it. Rows of any length are handled; no heap memory is used.
 *
 * Returns 1 on success (a surface of one row or none is left as it is), -2
 * when the surface is null or cannot be locked. */
GLINT_API int32_t invert_surface_vertical(struct SDL_Surface *surface);

GLINT_END_DECLS

#endif
