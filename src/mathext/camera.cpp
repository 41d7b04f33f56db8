// The yaw and pitch camera: its vectors, look-at matrices, zoom, turning and moving.
#include "camera.h"

#include "mathext.h"

#include <cmath>
#include <numbers>

namespace {

// Keeps a camera's front, right and up vectors in step with its yaw and pitch, and turns them into
// row-major view matrices. Turning changes only the two angles; update_camera_vectors must run
// afterwards before moves or get_camera_look_at_matrix see the new direction. Moving changes only
// the position, along the stored vectors. get_look_at_matrix needs no camera record and derives
// its own side and up vectors.
constexpr float kPitchLimit = 89.9f;
constexpr float kMinFov = 1.0f;
constexpr float kMaxFov = 45.0f;

float radians(float degrees) { return static_cast<float>(degrees * std::numbers::pi / 180.0); }

// out = normalise(a x b)
void normalised_cross(const float *a, const float *b, float *out)
{
    // `out` must be neither `a` nor `b`, since the product writes it while still reading them.
    // Parallel inputs give (0, 0, 0).
    vector3_vector_product_fv(a, b, out);
    vector3_normalize_fv(out);
}

// The view matrix whose rows are (s, -s.e), (u, -u.e), (-f, f.e), (0, 0, 0, 1).
void fill_view_matrix(float *m, const float *s, const float *u, const float *f, const float *e)
{
    // All 16 values are computed before `m` is written. The last column takes the eye to the
    // origin: with e = (0, 0, 3) and f = (0, 0, -1), f.e = -3 lands at index 11.
    const float rows[16] = {
        s[0],  s[1],  s[2],  -vector3_scalar_product_fv(s, e), u[0], u[1], u[2], -vector3_scalar_product_fv(u, e),
        -f[0], -f[1], -f[2], vector3_scalar_product_fv(f, e),  0,    0,    0,    1,
    };
    for (int i = 0; i < 16; ++i)
        m[i] = rows[i];
}

// right = normalise(front x world_up), up = normalise(right x front)
void derive_right_and_up(t_camera *camera, const float *front)
{
    // Right must come first, because up is built from it.
    normalised_cross(front, camera->world_up, camera->right);
    normalised_cross(camera->right, front, camera->up);
}

} // namespace

void init_camera(t_camera *camera, const float *cam_position, const float *cam_front, const float *world_up, float yaw,
                 float pitch, float movement_speed_factor, float mouse_sensitivity, float fov)
{
    vector3_set_fv(camera->position, cam_position);
    vector3_set_fv(camera->front, cam_front);
    vector3_set_fv(camera->world_up, world_up);
    camera->yaw = yaw;
    camera->pitch = pitch;
    camera->movement_speed_factor = movement_speed_factor;
    camera->mouse_sensitivity = mouse_sensitivity;
    camera->fov = fov;
    // The front is kept as passed, neither normalised nor checked against yaw and pitch; the first
    // update_camera_vectors replaces it.
    derive_right_and_up(camera, camera->front);
}

void update_camera_vectors(t_camera *camera)
{
    const double pitch = radians(camera->pitch);
    const double yaw = radians(camera->yaw);
    // Yaw -90 with pitch 0 gives (0, 0, -1); with world_up (0, 1, 0), right is then (1, 0, 0).
    vector3_set_f(camera->front, static_cast<float>(cos(pitch) * cos(yaw)), static_cast<float>(sin(pitch)),
                  static_cast<float>(cos(pitch) * sin(yaw)));
    vector3_normalize_fv(camera->front);
    derive_right_and_up(camera, camera->front);
}

void get_look_at_matrix(float *lookat_matrix, const float *cam_position, const float *cam_front, const float *up_vector)
{
    float s[3], u[3];
    normalised_cross(cam_front, up_vector, s);
    normalised_cross(s, cam_front, u);
    // `cam_front` goes in unnormalised, so its length scales the third row; pass a unit vector.
    fill_view_matrix(lookat_matrix, s, u, cam_front, cam_position);
}

void get_camera_look_at_matrix(float *lookat_matrix, const t_camera *camera)
{
    fill_view_matrix(lookat_matrix, camera->right, camera->up, camera->front, camera->position);
}

void camera_zoom(t_camera *camera, float y)
{
    // A fov already out of range ignores `y` and is only clamped: 60 becomes 45. From 30, a `y` of
    // 40 gives -10, then 1.
    if (camera->fov >= kMinFov && camera->fov <= kMaxFov)
        camera->fov -= y;
    if (camera->fov <= kMinFov)
        camera->fov = kMinFov;
    if (camera->fov >= kMaxFov)
        camera->fov = kMaxFov;
}

void camera_rotate(t_camera *camera, float x_offset, float y_offset, uint8_t constrain_pitch)
{
    camera->yaw += x_offset * camera->mouse_sensitivity;
    camera->pitch += y_offset * camera->mouse_sensitivity;
    if (!constrain_pitch)
        return;
    // With a y-axis world_up, a pitch of 90 would make front parallel to it and right zero.
    if (camera->pitch > kPitchLimit)
        camera->pitch = kPitchLimit;
    if (camera->pitch < -kPitchLimit)
        camera->pitch = -kPitchLimit;
}

void camera_move(t_camera *camera, int32_t direction, float delta_time)
{
    const float speed = camera->movement_speed_factor * delta_time;
    float axis[3];
    switch (direction) {
    case CAMERA_FORWARD:
    case CAMERA_BACKWARD:
        vector3_set_fv(axis, camera->front);
        break;
    case CAMERA_LEFT:
    case CAMERA_RIGHT:
        // Points right, so CAMERA_LEFT subtracts it below.
        normalised_cross(camera->front, camera->up, axis);
        break;
    case CAMERA_UP:
    case CAMERA_DOWN:
        vector3_set_fv(axis, camera->up);
        break;
    default:
        return;
    }
    vector3_mul_fv(axis, speed);
    const bool backwards = direction == CAMERA_BACKWARD || direction == CAMERA_LEFT || direction == CAMERA_DOWN;
    if (backwards)
        vector3_sub_fv(camera->position, axis, camera->position);
    else
        vector3_add_fv(camera->position, axis, camera->position);
}
