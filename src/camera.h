/* A free-flying first-person camera driven by yaw and pitch (degrees).
 *
 * The host owns the record and calls, in this order: init_camera; then, per
 * frame, camera_rotate (angles only) followed by update_camera_vectors,
 * camera_move and camera_zoom as input arrives, and get_camera_look_at_matrix
 * for the view matrix (row-major, as every glint matrix). The projection is the
 * host's, for instance get_perspective_matrix with the camera's fov.
 * Degenerate input (a viewing direction parallel to world_up, a zero vector)
 * gives zero vectors, never NaNs. Nothing here allocates or keeps state
 * outside the record. */
#ifndef GLINT_CAMERA_H
#define GLINT_CAMERA_H

#include "glint_api.h"

#include <stdint.h>

GLINT_BEGIN_DECLS

typedef struct t_camera {
    float position[3];           /* eye, world coordinates */
    float front[3];              /* viewing direction, unit length after update_camera_vectors */
    float up[3];                 /* the camera's own up, unit length */
    float right[3];              /* the camera's right, unit length */
    float world_up[3];           /* the world's up, from which right is derived */
    float yaw;                   /* heading, degrees: 0 looks along +x, 90 along +z (at pitch 0); not wrapped */
    float pitch;                 /* elevation, degrees, positive towards +y */
    float movement_speed_factor; /* distance per unit of camera_move's delta_time */
    float mouse_sensitivity;     /* factor on camera_rotate's offsets */
    float fov;                   /* vertical field of view, degrees; camera_zoom keeps it in [1, 45] */
} t_camera;

/* Direction codes of camera_move. */
enum {
    CAMERA_FORWARD = 0,  /* position += front * speed */
    CAMERA_BACKWARD = 1, /* position -= front * speed */
    CAMERA_LEFT = 2,     /* position -= normalise(front x up) * speed */
    CAMERA_RIGHT = 3,    /* position += normalise(front x up) * speed */
    CAMERA_UP = 4,       /* position += up * speed */
    CAMERA_DOWN = 5      /* position -= up * speed */
};

/* Copies the three vectors (cam_front as given, not normalised) and the five
 * numbers, and derives right = normalise(cam_front x world_up) and
 * up = normalise(right x cam_front). It does not call update_camera_vectors:
 * until that is called the camera looks along cam_front whatever yaw and
 * pitch say. */
GLINT_API void init_camera(t_camera *camera, const float *cam_position, const float *cam_front, const float *world_up,
                           float yaw, float pitch, float movement_speed_factor, float mouse_sensitivity, float fov);

/* Recomputes front = (cos pitch cos yaw, sin pitch, cos pitch sin yaw),
 * normalised, then right = normalise(front x world_up) and
 * up = normalise(right x front). */
GLINT_API void update_camera_vectors(t_camera *camera);

/* A view matrix from an eye position, a viewing direction of unit length
 * (not normalised here) and an up hint: with s = normalise(f x up_vector) and
 * u = normalise(s x f) the rows are (s, -s.e), (u, -u.e), (-f, f.e),
 * (0, 0, 0, 1). It moves the eye to the origin and turns s, u, f onto +x, +y,
 * -z. */
GLINT_API void get_look_at_matrix(float *lookat_matrix, const float *cam_position, const float *cam_front,
                                  const float *up_vector);

/* The same rows from the camera's stored right, up, front and position,
 * taken as they are (nothing recomputed or normalised). */
GLINT_API void get_camera_look_at_matrix(float *lookat_matrix, const t_camera *camera);

/* fov -= y when fov lies in [1, 45], then fov is clamped to [1, 45]: positive
 * y zooms in. A fov outside the range is only clamped. */
GLINT_API void camera_zoom(t_camera *camera, float y);

/* yaw += x_offset * mouse_sensitivity, pitch += y_offset * mouse_sensitivity;
 * with constrain_pitch non-zero the pitch is kept within +-89.9 degrees. The
 * vectors are left alone: call update_camera_vectors before using them. */
GLINT_API void camera_rotate(t_camera *camera, float x_offset, float y_offset, uint8_t constrain_pitch);

/* Moves position by movement_speed_factor * delta_time along the axis of the
 * direction code (CAMERA_FORWARD ... CAMERA_DOWN); any other code does
 * nothing. Left and right use normalise(front x up), so they follow the
 * camera's own up, and forward follows the full viewing direction. */
GLINT_API void camera_move(t_camera *camera, int32_t direction, float delta_time);

GLINT_END_DECLS

#endif
