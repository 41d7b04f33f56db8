// Tile platforms: the level file reader, the drawn size, and drawing.
#include "platform2d.h"

#include "2d/pixel_sizes.hpp"
#include "core/gl_ready.hpp"
#include "engine.h"
#include "internal/scoped_file.hpp"
#include "mathext.h"
#include "matrix_stack.h"
#include "texture/quad_batch.hpp"
#include "util/log.hpp"
#include "util/text_lines.hpp"

#include <cinttypes>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

constexpr uint32_t kMaxTileTypes = 255;
// Far beyond any hand-made level (4096 x 4096 tiles), and small enough that
// the array (64 MiB) and the passes over it stay reasonable.
constexpr uint64_t kMaxMapCells = uint64_t(1) << 24;

// The text after the line's first ':' (empty when it has none).
const char *value_after_colon(const char *line)
{
    const char *colon = strchr(line, ':');
    return colon ? colon + 1 : "";
}

void drop_type_table(t_platform2d &platform)
{
    free(platform.tile_types_properties);
    platform.tile_types_properties = nullptr;
    platform.tile_types_count = 0;
}

void drop_map(t_platform2d &platform)
{
    free(platform.tiles);
    platform.tiles = nullptr;
    platform.map_size_in_tiles_width = platform.map_size_in_tiles_height = 0;
}

// The type of tile number `tile`, or null when the number names no type.
const t_tile_types_properties *type_of(const t_platform2d &platform, platform2d_tile_type tile)
{
    return tile < platform.tile_types_count ? &platform.tile_types_properties[tile] : nullptr;
}

// Column 0's number at the line's start, every further one after the next
// space; cells past the line's last space are 0.
void read_map_row(const char *line, platform2d_tile_type *row, uint32_t width)
{
    const char *at = line;
    for (uint32_t column = 0; column < width; ++column) {
        if (!at) {
            row[column] = 0;
            continue;
        }
        char *end = nullptr;
        const unsigned long number = strtoul(at, &end, 10);
        row[column] = end == at ? 0 : static_cast<platform2d_tile_type>(number);
        at = *at ? strchr(at + 1, ' ') : nullptr;
    }
}

class LevelReader {
public:
    LevelReader(t_platform2d &platform, FILE *file) : platform_(platform), file_(file) {}

    void read()
    {
        while (const char *line = lines_.next_non_empty(file_))
            if (!read_line(line))
                return;
    }

private:
    // False when reading ends here.
    bool read_line(const char *line)
    {
        std::string_view key = glint::first_word(line);
        const char *value = value_after_colon(line);
        if (key == "tile_types_count:" && !read_type_count(value))
            return false;
        if (key == "level_size_in_reals:")
            sscanf(value, "%f %f", &platform_.level_size_in_reals_width, &platform_.level_size_in_reals_height);
        if (key == "map_size_in_tiles:" && !read_map_size(value))
            return false;
        if (key == "TILE_NUMBER:") {
            // The line after it is consumed here; only the map keys still see it.
            const char *next = read_tile_type(value);
            if (!next)
                return false;
            key = glint::first_word(next);
        }
        // The map rows overwrite the line that `key` points into.
        if (key == "BEGIN_MAP") {
            read_map();
            return true;
        }
        return key != "END_MAP";
    }

    bool read_type_count(const char *value)
    {
        unsigned count;
        if (sscanf(value, "%u", &count) != 1)
            return true;
        drop_type_table(platform_);
        if (count < 1 || count > kMaxTileTypes)
            return true;
        platform_.tile_types_properties =
            static_cast<t_tile_types_properties *>(calloc(count, sizeof(t_tile_types_properties)));
        if (!platform_.tile_types_properties)
            return false;
        platform_.tile_types_count = count;
        return true;
    }

    bool read_map_size(const char *value)
    {
        // Read as "%u %u" into the sizes: a lone width keeps the height.
        unsigned width = platform_.map_size_in_tiles_width, height = platform_.map_size_in_tiles_height;
        if (sscanf(value, "%u %u", &width, &height) < 1)
            return true;
        drop_map(platform_);
        const uint64_t cells = uint64_t(width) * height;
        if (cells > kMaxMapCells)
            return false;
        if (cells) {
            platform_.tiles = static_cast<platform2d_tile_type *>(calloc(cells, sizeof(platform2d_tile_type)));
            if (!platform_.tiles)
                return false;
        }
        platform_.map_size_in_tiles_width = width;
        platform_.map_size_in_tiles_height = height;
        return true;
    }

    // For a tile number that names a type, takes the next non-empty line and
    // reads it as the type's frame line when it is one. Returns the line
    // that the following tests see: that one, or the "TILE_NUMBER:" line
    // itself; null at the end of the file.
    const char *read_tile_type(const char *value)
    {
        unsigned tile;
        if (sscanf(value, "%u", &tile) != 1 || tile >= platform_.tile_types_count)
            return "TILE_NUMBER:";
        const char *line = lines_.next_non_empty(file_);
        if (line && glint::first_word(line) == "frame:")
            read_type_frame(platform_.tile_types_properties[tile], value_after_colon(line));
        return line;
    }

    void read_type_frame(t_tile_types_properties &type, const char *value)
    {
        sscanf(value, "%" SCNu64 " %" SCNu64 " %" SCNu64 " %" SCNu64, &type.pos_x, &type.pos_y, &type.size_w,
               &type.size_h);
        const t_texture &image = platform_.texturemap->texture;
        // Half a texel inward on x: a magnified tile's left edge then samples
        // the centre of its first column, so linear filtering does not blend
        // in the atlas column to its left. Only x moves (w stays), so the
        // right edge samples half a texel past the rectangle: atlases leave a
        // spare column there or the wrap mode clamps. Levels have always been
        // read this way and their pictures depend on it.
        type.x = (static_cast<float>(type.pos_x) + 0.5f) / static_cast<float>(image.original_width);
        type.y = glint::texture_fraction(type.pos_y, image.original_height);
        type.w = glint::texture_fraction(type.size_w, image.original_width);
        type.h = glint::texture_fraction(type.size_h, image.original_height);
        type.tile_w = glint::world_width_of_pixels(type.size_w);
        type.tile_h = glint::world_height_of_pixels(type.size_h);
    }

    void read_map()
    {
        const uint32_t width = platform_.map_size_in_tiles_width;
        for (uint32_t row = 0; row < platform_.map_size_in_tiles_height; ++row) {
            const char *line = lines_.next_raw(file_);
            if (!line)
                return;
            if (platform_.tiles)
                read_map_row(line, platform_.tiles + size_t(row) * width, width);
        }
    }

    t_platform2d &platform_;
    FILE *file_;
    glint::LineBuffer<2048> lines_;
};

struct MapExtent {
    float width = 0;  // the widest row
    float height = 0; // the rows' heights, summed from the top
};

// Calls `tile(type, number, left, top)` for every cell that names a type,
// row by row from the top-left corner (left, top), with the pen where the
// cell goes, and returns the map's extent.
template <typename Tile> MapExtent walk_tiles(const t_platform2d &platform, float left, float top, Tile tile)
{
    MapExtent extent;
    float pen_y = top;
    const uint32_t width = platform.map_size_in_tiles_width;
    for (uint32_t row = 0; platform.tiles && row < platform.map_size_in_tiles_height; ++row) {
        const platform2d_tile_type *cells = platform.tiles + size_t(row) * width;
        float pen_x = left, row_width = 0, row_height = 0;
        for (uint32_t column = 0; column < width; ++column) {
            const t_tile_types_properties *type = type_of(platform, cells[column]);
            if (!type)
                continue;
            if (type->tile_h > row_height)
                row_height = type->tile_h;
            tile(*type, cells[column], pen_x, pen_y);
            pen_x += type->tile_w;
            row_width += type->tile_w;
        }
        if (row_width > extent.width)
            extent.width = row_width;
        extent.height += row_height;
        pen_y -= row_height;
    }
    return extent;
}

// The quad of a tile whose top-left corner is (left, top), with the type's
// rectangle of the atlas: its top edge takes texture y = the type's y, its
// bottom edge y + h. 12 floats of texture coordinates go up (8 used), as
// they always have.
glint::TexturedQuad tile_quad(const t_tile_types_properties &type, float left, float top)
{
    const float right = left + type.tile_w, bottom = top - type.tile_h;
    const float s0 = type.x, s1 = type.x + type.w, t0 = type.y, t1 = type.y + type.h;
    return {{left, bottom, 0, right, bottom, 0, left, top, 0, right, top, 0},
            {s0, t1, s1, t1, s0, t0, s1, t0},
            12 * sizeof(float)};
}

} // namespace

t_platform2d *load_platform2d_from_file(const char *filename, t_texturemap *texturemap)
{
    auto *platform = static_cast<t_platform2d *>(calloc(1, sizeof(t_platform2d)));
    if (!platform)
        return nullptr;
    platform->texturemap = texturemap;
    bool opened = false;
    if (filename) {
        glint::ScopedFile file(filename, "r");
        if (file)
            LevelReader(*platform, file.get()).read();
        else
            glint::warn_load_failed_errno("level", filename);
        opened = bool(file);
    }
    const MapExtent extent =
        walk_tiles(*platform, 0, 0, [](const t_tile_types_properties &, platform2d_tile_type, float, float) {});
    if (opened && extent.width == 0 && extent.height == 0)
        glint::warn_load_failed("level", filename, "no tile to draw (tile types, a map size and map rows)");
    platform->map_width = extent.width;
    platform->map_height = extent.height;
    platform->translate_x = platform->translate_y = 0;
    return platform;
}

void free_platform2d(t_platform2d *platform)
{
    if (!platform)
        return;
    drop_type_table(*platform);
    drop_map(*platform);
    platform->texturemap = nullptr;
    free(platform);
}

void render_platform(t_platform2d *platform)
{
    if (!glint::gl_ready(__func__))
        return;
    push_matrix(modelview_matrix);
    get_translation_matrix4x4(aux_matrix1, platform->translate_x, platform->translate_y, 0);
    mult_matrices(aux_matrix2, modelview_matrix, aux_matrix1, 4);
    memcpy(modelview_matrix, aux_matrix2, sizeof modelview_matrix);
    glint::QuadBatch &batch = glint::shared_quad_batch();
    batch.begin(0, 1.0f);
    walk_tiles(*platform, screen_left, screen_top,
               [&](const t_tile_types_properties &type, platform2d_tile_type number, float left, float top) {
                   if (number != 0)
                       batch.add(platform->texturemap->texture.texture, tile_quad(type, left, top));
               });
    batch.end();
    pop_matrix(modelview_matrix);
}
