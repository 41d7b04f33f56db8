/* The demo's 3D part: the model on its pedestal under a sky box, seen
 * through the first-person camera, the triangle under the mouse highlighted,
 * and the band of the 34 named materials. Needs the engine started. */
#ifndef GLINT_DEMO_SCENE3D_H
#define GLINT_DEMO_SCENE3D_H

#include "stats.h"
#include <glint/glint.h>

/* Loads the model, the sky box and the swatch sphere from `assets` and
 * builds the programs. Fills `info` with what the model preparation did.
 * Returns 1 on success; prints what failed. */
int scene3d_load(const char *assets, demo_model_info *info);

/* Draws the 3D view into its viewport: the sky, the model turned by
 * `model_angle` radians about the vertical axis, and the triangle that the
 * window pixel (mouse_x, mouse_y) (origin top-left, as SDL reports it) looks
 * at, which `pick` describes afterwards. */
void scene3d_draw(const t_camera *camera, float model_angle, int mouse_x, int mouse_y, demo_pick *pick,
                  demo_draws *draws);

/* The window pixel (origin top-left) at which a point on the pedestal's
 * front face appears: where the screenshot's "mouse" points. */
void scene3d_pedestal_pixel(const t_camera *camera, float model_angle, int *x, int *y);

/* Draws the 34 materials of the library's table, one lit sphere each. */
void scene3d_draw_swatches(demo_draws *draws);

/* projection x view x model for the current camera and the model turned by
 * `model_angle` (row-major), for what moves with the model. */
void scene3d_model_view_projection(const t_camera *camera, float model_angle, float *mvp);

void scene3d_free(void);

#endif
