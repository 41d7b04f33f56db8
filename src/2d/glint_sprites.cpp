// Sprites drawn many at a time: one draw per run of sprites on one atlas.
#include "glint_sprites.h"

#include "core/gl_ready.hpp"
#include "texture/quad_batch.hpp"

#include <cstring>

namespace {

// The quad render_sprite hands over: the sprite's own coordinate functions
// fill it, as they fill the sprite's output areas.
glint::TexturedQuad sprite_quad(t_sprite2d *sprite)
{
    glint::TexturedQuad quad{};
    memcpy(quad.vertices, get_sprite_coords(sprite), sizeof sprite->gl_sprite_coords);
    memcpy(quad.tex_coords, get_sprite_texture_coords(sprite), sizeof sprite->gl_sprite_texture_coords);
    quad.tex_coords_size = sizeof sprite->gl_sprite_texture_coords;
    return quad;
}

} // namespace

void glint_render_sprites(t_sprite2d *const *sprites, size_t count)
{
    if (!glint::gl_ready(__func__) || !sprites)
        return;
    glint::QuadBatch &batch = glint::shared_quad_batch();
    batch.begin(0, 1.0f);
    for (size_t i = 0; i < count; ++i) {
        t_sprite2d *sprite = sprites[i];
        if (sprite && sprite->texturemap)
            batch.add(sprite->texturemap->texture.texture, sprite_quad(sprite));
    }
    batch.end();
}
