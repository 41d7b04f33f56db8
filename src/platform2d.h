/* Tile platforms: a 2D level of rows of tiles cut from one texture atlas,
 * read from a level file and drawn from the top-left corner of the screen
 * bounds, shifted by the platform's translation.
 *
 * Coordinates are world units, those of the engine's screen bounds (y grows
 * upward). Loading needs no OpenGL; drawing needs the engine's context
 * (before OpenGL is ready render_platform prints its "OpenGL is not ready"
 * line, see engine.h, and draws nothing). */
#ifndef GLINT_PLATFORM2D_H
#define GLINT_PLATFORM2D_H

#include "glint_api.h"
#include "texture.h"

#include <stdint.h>

GLINT_BEGIN_DECLS

/* A tile number: an index into the type table; 0 is the empty tile, which
 * takes its type's space but is never drawn. */
typedef uint32_t platform2d_tile_type;

/* One tile type. */
typedef struct t_tile_types_properties {
    float x, y, w, h;                      /* rectangle in texture coordinates (fractions of the atlas image) */
    uint64_t pos_x, pos_y, size_w, size_h; /* the same rectangle in atlas pixels, as in the level file */
    float tile_w, tile_h;                  /* drawn size of a tile of this type, world units */
} t_tile_types_properties;

/* A level, allocated by load_platform2d_from_file and released with
 * free_platform2d. The host sets translate_x and translate_y to scroll. */
typedef struct t_platform2d {
    uint32_t tile_types_count;                                   /* entries of the type table; 0 when there is none */
    t_tile_types_properties *tile_types_properties;              /* the type table, or null */
    t_texturemap *texturemap;                                    /* the atlas, borrowed from the caller */
    float level_size_in_reals_width, level_size_in_reals_height; /* as in the file, for the host */
    uint32_t map_size_in_tiles_width, map_size_in_tiles_height;  /* columns and rows */
    platform2d_tile_type *tiles;                                 /* width x height numbers, row 0 at the top, or null */
    float map_width, map_height;                                 /* drawn size of the map, world units */
    float translate_x, translate_y;                              /* offset of the whole map when drawn */
} t_platform2d;

/* Reads a level file into a new platform drawn from `texturemap` (which must
 * not be null when the file has frame lines). Returns null only when the
 * record cannot be allocated; a file that cannot be opened gives an empty
 * platform. Nothing is printed.
 *
 * Lines of up to 2047 characters (longer ones come in pieces, each taken as
 * a line). Outside the map block each line is trimmed and skipped if empty;
 * its first word is its key, so a key must be followed by white space, and
 * the value is read after the line's first ':'. Keys:
 *   "tile_types_count:" %u  a count of 1 to 255 makes a new cleared type
 *                           table of that many entries; any other count
 *                           leaves no table (tile_types_count 0), so frame
 *                           lines are ignored and no tile is drawn or
 *                           measured.
 *   "level_size_in_reals:" %f %f  level_size_in_reals_width and _height.
 *   "map_size_in_tiles:" %u %u  map columns and rows (a lone number sets
 *                           the columns and keeps the rows); both non-zero
 *                           make a new cleared tile array. A map of more than
 *                           2^24 cells is refused: reading stops there and
 *                           the platform has no map.
 *   "TILE_NUMBER:" %u       for a number below tile_types_count, the next
 *                           non-empty line is taken: when its key is
 *                           "frame:", its four numbers (%lu, after its
 *                           first ':') are the type's pos_x pos_y size_w
 *                           size_h in atlas pixels; any other line is
 *                           consumed, and only "BEGIN_MAP" and "END_MAP"
 *                           still act on it.
 *   "BEGIN_MAP"             the next map_size_in_tiles_height lines, read
 *                           as they stand (an empty one is a row too), are
 *                           the rows: column 0's number is read at the
 *                           line's start (leading white space skipped) and
 *                           each further column's after the next space
 *                           character, so two spaces read one number twice
 *                           and a tab separates nothing. A cell without a
 *                           number there, and every cell after the line's
 *                           last space, is 0.
 *   "END_MAP"               ends reading.
 * Other keys are ignored, and a repeated "tile_types_count:" or
 * "map_size_in_tiles:" replaces the table or array made before.
 *
 * A type's floats: x = (pos_x + 0.5) / W (half a pixel inward), y = pos_y /
 * H, w = size_w / W, h = size_h / H, with W x H the atlas image (pixels
 * counted from its top-left corner: load the atlas with `flip_vertical` 0,
 * which puts its top row at y = 0 in every image format); tile_w =
 * (|screen_right| + |screen_left|) x (size_w / screen_width), tile_h likewise
 * with top, bottom and screen_height.
 *
 * The drawn size: a row is as wide as the sum and as tall as the largest of
 * the sizes of its tiles' types, counting every cell whose number is below
 * tile_types_count (number 0 included); map_width is the widest row and
 * map_height the sum of the rows' heights. translate_x and translate_y
 * start at 0. When a table or array cannot be allocated, reading stops at
 * that line and the platform read so far is returned (without the missing
 * part: no table, or no map with both map sizes 0). */
GLINT_API t_platform2d *load_platform2d_from_file(const char *filename, t_texturemap *texturemap);

/* Frees the type table, the tile array and the record; the atlas is not
 * freed. Null is ignored. */
GLINT_API void free_platform2d(t_platform2d *platform);

/* Draws every non-empty tile with the textured-shape program: the pixels of
 * one render_texture_on_shape call per tile (a 4-vertex strip, 12 floats of
 * texture coordinates of which 8 are used), in one upload and one draw for
 * the whole map; tiles wholly outside the view are not sent. The OpenGL
 * state left behind is that of the per-tile calls: the last tile in the
 * shared buffers, the atlas bound with the current wrap modes, mvp_matrix
 * formed. modelview_matrix is pushed on the matrix stack, multiplied by the
 * translation (translate_x, translate_y, 0) (aux_matrix1 and aux_matrix2 are
 * scratch), and popped again afterwards. Rows start at screen_left, the top
 * row at screen_top; a tile is drawn at the pen with its type's size, its
 * top edge on the row's top, and moves the pen right by its width; a row
 * moves the pen down by its height. A cell whose number is not below
 * tile_types_count takes no space. */
GLINT_API void render_platform(t_platform2d *platform);

GLINT_END_DECLS

#endif
