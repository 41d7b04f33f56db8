/* Drawing a loaded model without a shader program of the host's. */
#ifndef GLINT_MODEL_H
#define GLINT_MODEL_H

#include "glint_api.h"
#include "object3d.h"

#include <stdint.h>

GLINT_BEGIN_DECLS

/* Draws `object` with the library's built-in lit program: per surface its
 * material's diffuse colour (Kd, alpha included) times its diffuse map where
 * the material has one (white where it has none), lit by one directional
 * light; the ambient share is 0.25, so a face turned straight to the light
 * shows exactly its colour and one turned away a quarter of it. Where a
 * vertex has no normal (a zero one: a model without "vn" lines or smoothing
 * groups, normals not computed), each triangle it belongs to is lit by the
 * triangle's own normal, which follows its winding (counter-clockwise seen
 * from the front, under OpenGL's default front face): such a model is drawn
 * faceted, never unlit.
 *
 * `model_view` and `projection` are row-major 4x4 matrices as everywhere in
 * the library; normals go through the normal matrix of `model_view`.
 * `light_dir` is the direction from the surfaces towards the light in eye
 * space (where `model_view` leads), any length; null means from the viewer,
 * (0, 0, 1).
 *
 * The program is built on the first call and released by cleanup_engine. The
 * call stores the program's locations in the object (vertex locations:
 * position 0, normal 1, texture coordinates 2, no tangent; the diffuse
 * property's colour, map and map matrix; -1 for the other properties), so
 * drawing the same object alternately with a program of the host's makes
 * each switch of vertex locations upload the object again. It draws through
 * object3d_render_surface like object3d_render; blending and depth testing
 * are the host's. Leaves program 0 current and vertex array 0 bound.
 *
 * Returns 1 when drawn; 0 for a null object or matrix (with a line on
 * standard error), when OpenGL is not ready, or when the program did not
 * build (the shader functions' messages; it is not tried again). */
GLINT_API uint8_t glint_model_draw(t_object3d *object, const float *model_view, const float *projection,
                                   const float *light_dir);

GLINT_END_DECLS

#endif
