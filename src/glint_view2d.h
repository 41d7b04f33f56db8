/* The 2D view in one call. */
#ifndef GLINT_VIEW2D_H
#define GLINT_VIEW2D_H

#include "glint_api.h"

GLINT_BEGIN_DECLS

/* Makes the textured-shape, sprite and level drawers show the world units of
 * the screen bounds given at start-up: projection_matrix becomes the
 * orthographic projection of screen_left to screen_right, screen_bottom to
 * screen_top and screen_near to screen_far, and modelview_matrix the
 * identity. Call it after start-up and again after drawing with other
 * matrices (a 3D scene); it needs no OpenGL and changes no OpenGL state.
 * With equal bounds on an axis (a host that gave none) the projection is
 * not finite: give the bounds first. */
GLINT_API void glint_set_2d_view(void);

GLINT_END_DECLS

#endif
