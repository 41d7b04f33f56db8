// Texture atlases: one image cut into a grid of equal cells.
#include "texture.h"

#include "core/gl_ready.hpp"

#include <GL/glew.h>

#include <cstdlib>

namespace {

// Fills in the cell size (0 meaning the whole image) and the whole-cell
// counts. An image without pixels has no cells to count and is refused.
bool divide_into_cells(t_texturemap *atlas, uint64_t sub_width, uint64_t sub_height)
{
    const uint64_t width = atlas->texture.original_width;
    const uint64_t height = atlas->texture.original_height;
    // Tested before the divisions below: a cell size of 0 falls back to the image's side, so a
    // side of 0 would become the divisor.
    if (width == 0 || height == 0)
        return false;
    atlas->original_sub_width = sub_width ? sub_width : width;
    atlas->original_sub_height = sub_height ? sub_height : height;
    // Integer division drops a partial cell at the edge: a width of 100 with cells of 32 gives 3
    // columns and leaves 4 pixels outside the grid. A cell wider than the image gives 0 columns
    // and still counts as success.
    atlas->cols = width / atlas->original_sub_width;
    atlas->rows = height / atlas->original_sub_height;
    return true;
}

} // namespace

// Returns a heap-allocated atlas that the caller releases with free_texturemap, or null on
// failure.
t_texturemap *load_texturemap_from_file_with_processing_image(const char *filename, uint64_t sub_width,
                                                              uint64_t sub_height, int32_t min_filter,
                                                              int32_t mag_filter, int32_t wrap_s, int32_t wrap_t,
                                                              uint8_t with_mipmap, uint8_t flip_vertical,
                                                              t_process_image_callback process_image)
{
    if (!glint::gl_ready(__func__))
        return nullptr;
    // Zeroed memory keeps the texture name at 0 until a load sets it, which free_texturemap relies
    // on after a failed load.
    auto *atlas = static_cast<t_texturemap *>(calloc(1, sizeof(t_texturemap)));
    if (!atlas)
        return nullptr;
    // The load must come first, since the grid is computed from the image size stored in the
    // texture.
    if (!load_texture_with_processing_image(&atlas->texture, filename, min_filter, mag_filter, wrap_s, wrap_t,
                                            with_mipmap, flip_vertical, process_image) ||
        !divide_into_cells(atlas, sub_width, sub_height)) {
        // Also reached when the image loaded but the grid was refused, so an existing GL texture
        // is deleted too.
        free_texturemap(atlas);
        return nullptr;
    }
    return atlas;
}

t_texturemap *load_texturemap_from_file(const char *filename, uint64_t sub_width, uint64_t sub_height,
                                        int32_t min_filter, int32_t mag_filter, int32_t wrap_s, int32_t wrap_t,
                                        uint8_t with_mipmap, uint8_t flip_vertical)
{
    if (!glint::gl_ready(__func__))
        return nullptr;
    return load_texturemap_from_file_with_processing_image(filename, sub_width, sub_height, min_filter, mag_filter,
                                                           wrap_s, wrap_t, with_mipmap, flip_vertical, nullptr);
}

void free_texturemap(t_texturemap *texturemap)
{
    if (!texturemap)
        return;
    if (texturemap->texture.texture)
        glDeleteTextures(1, &texturemap->texture.texture);
    // The texture record is a member of the atlas, so it goes with this one block.
    free(texturemap);
}
