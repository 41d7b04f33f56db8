/* Many sprites drawn in one call. */
#ifndef GLINT_SPRITES_H
#define GLINT_SPRITES_H

#include "glint_api.h"
#include "sprite2d.h"

#include <stddef.h>

GLINT_BEGIN_DECLS

/* Draws sprites[0] to sprites[count - 1] in that order, each as render_sprite
 * would draw it (its current frame through projection_matrix x
 * modelview_matrix, filling its gl_sprite_coords and
 * gl_sprite_texture_coords), with the same pixels and the same OpenGL state
 * left behind as calling render_sprite for each in turn. Sprites in a row
 * that share an atlas texture go out in one draw (up to 65,536 per draw);
 * render_sprite's alpha settings (no keying, alpha 1) are those of every
 * sprite, so only a change of atlas starts a new draw. Sprites wholly
 * outside the view are not sent. Null entries and sprites without an atlas
 * draw nothing; a null array draws nothing. Before OpenGL is ready it
 * prints its "OpenGL is not ready" line and draws nothing. */
GLINT_API void glint_render_sprites(t_sprite2d *const *sprites, size_t count);

GLINT_END_DECLS

#endif
