/* glint_view: drawing a model seen from an orbiting eye. */
#ifndef GLINT_VIEW_MODEL_VIEW_H
#define GLINT_VIEW_MODEL_VIEW_H

#include <glint/glint.h>

#include <GL/glew.h>

typedef struct model_view {
    t_object3d *model; /* borrowed */
    GLuint program;    /* lit, per-surface Kd times the diffuse map */
    GLuint normals_vertex_array, normals_buffer;
    GLsizei normals_points;  /* two per vertex that has a normal */
    float centre[3], radius; /* bounding sphere of the model */
    float yaw, pitch;        /* degrees: where the eye sits around the centre */
    float distance;          /* from the eye to the centre, model units */
    int wireframe, show_normals;
} model_view;

/* Builds the program and the normals' line list and frames the model.
 * Returns 0 (with a message) when the program cannot be built. */
int model_view_init(model_view *view, t_object3d *model);
void model_view_free(model_view *view);

/* The whole model in view, y up, seen from the side its faces look at
 * (model_facing_direction), or from the front (+z) when they look every
 * way. */
void model_view_frame(model_view *view);
/* Turns the eye around the centre by `yaw` degrees about the vertical and
 * `pitch` degrees up; the pitch stays within 89 degrees of level. */
void model_view_turn(model_view *view, float yaw, float pitch);
/* The same by mouse pixels, 0.4 degrees each. */
void model_view_orbit(model_view *view, float dx, float dy);
/* Moves the eye closer (positive steps) or farther, as the wheel turns. */
void model_view_zoom(model_view *view, float steps);

/* Draws into the current viewport of width x height pixels. */
void model_view_draw(const model_view *view, int width, int height);

#endif
