// The yaw/pitch camera: derived vectors, view matrices, rotation limits,
// zoom clamping and movement along its own axes.

#include "camera.h"
#include "mathext.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace {

using Vec = std::array<float, 3>;
using Matrix = std::array<float, 16>;

// Copies three floats out of a raw array, so that one EXPECT_EQ compares and prints a whole
// vector. The pointer must lead to at least three floats.
Vec vec(const float *v) { return {v[0], v[1], v[2]}; }

// Only initialises: front is (0, 0, -1) whatever the angles, so a test that depends on yaw or
// pitch must call update_camera_vectors first. Later expected values rely on the speed 2.5,
// sensitivity 0.5 and field of view 45 set here.
t_camera camera_at(Vec position, float yaw, float pitch)
{
    const float front[3] = {0, 0, -1}, world_up[3] = {0, 1, 0};
    t_camera camera;
    init_camera(&camera, position.data(), front, world_up, yaw, pitch, 2.5f, 0.5f, 45);
    return camera;
}

TEST(Camera, InitStoresEverythingAndDerivesRightAndUpFromTheFrontGiven)
{
    // The front has length 2 to tell a plain copy from a normalised one, and it disagrees with yaw
    // 30 and pitch -10 to show that init does not compute it from the angles.
    const float position[3] = {1, 2, 3}, front[3] = {0, 0, -2}, world_up[3] = {0, 1, 0};
    t_camera camera;
    init_camera(&camera, position, front, world_up, 30, -10, 2.5f, 0.1f, 40);
    EXPECT_EQ(vec(camera.position), (Vec{1, 2, 3}));
    EXPECT_EQ(vec(camera.front), (Vec{0, 0, -2})) << "not normalised";
    EXPECT_EQ(vec(camera.world_up), (Vec{0, 1, 0}));
    // front x world_up is (2, 0, 0), which normalises to (1, 0, 0). Then right x front is (0, 2,
    // 0), giving the up vector below.
    EXPECT_EQ(vec(camera.right), (Vec{1, 0, 0}));
    EXPECT_EQ(vec(camera.up), (Vec{0, 1, 0}));
    EXPECT_EQ(camera.yaw, 30);
    EXPECT_EQ(camera.pitch, -10);
    EXPECT_EQ(camera.movement_speed_factor, 2.5f);
    EXPECT_EQ(camera.mouse_sensitivity, 0.1f);
    EXPECT_EQ(camera.fov, 40);
}

TEST(Camera, VectorsFollowYawAndPitch)
{
    struct Case {
        float yaw, pitch;
        Vec front, right, up;
    };
    // Compared exactly, so tiny cosine remainders at 90 degrees must be flushed to 0. The sign of
    // a zero does not matter, but a NaN equals nothing and would fail.
    const Case cases[] = {
        {0, 0, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {-90, 0, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}}, // x of the front flushed to 0
        {90, 0, {0, 0, 1}, {-1, 0, 0}, {0, 1, 0}},
        {0, 90, {0, 1, 0}, {0, 0, 0}, {0, 0, 0}}, // parallel to world_up: zero vectors, no NaN
    };
    for (const Case &c : cases) {
        t_camera camera = camera_at({0, 0, 0}, c.yaw, c.pitch);
        update_camera_vectors(&camera);
        EXPECT_EQ(vec(camera.front), c.front) << "yaw " << c.yaw << " pitch " << c.pitch;
        EXPECT_EQ(vec(camera.right), c.right) << "yaw " << c.yaw << " pitch " << c.pitch;
        EXPECT_EQ(vec(camera.up), c.up) << "yaw " << c.yaw << " pitch " << c.pitch;
    }
}

TEST(Camera, PitchRaisesTheFrontTowardsPlusY)
{
    // At yaw 0 and pitch 30 the front is (cos 30, sin 30, 0), about (0.866, 0.5, 0). Right is (0,
    // 0, 1), so right x front tilts up back to (-0.5, 0.866, 0).
    t_camera camera = camera_at({0, 0, 0}, 0, 30);
    update_camera_vectors(&camera);
    EXPECT_NEAR(camera.front[0], std::sqrt(3.0f) / 2, 1e-6);
    EXPECT_NEAR(camera.front[1], 0.5f, 1e-6);
    EXPECT_EQ(camera.front[2], 0);
    EXPECT_NEAR(camera.up[0], -0.5f, 1e-6);
    EXPECT_NEAR(camera.up[1], std::sqrt(3.0f) / 2, 1e-6);
}

TEST(Camera, ViewMatrixOfTheCameraMovesTheEyeToTheOrigin)
{
    t_camera camera = camera_at({0, 0, 3}, -90, 0);
    update_camera_vectors(&camera);
    Matrix view;
    get_camera_look_at_matrix(view.data(), &camera);
    // Looking along -z needs no rotation, leaving only the translation. The -3 at index 11 shows
    // that the matrix is stored row by row with the translation in the last column.
    EXPECT_EQ(view, (Matrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -3, 0, 0, 0, 1}));
}

TEST(Camera, CameraViewMatrixUsesTheStoredVectorsAsTheyAre)
{
    t_camera camera = camera_at({1, 2, 3}, 0, 0);
    // Lengths 2, 3 and 4 mark which vector fills which row and would vanish if the function
    // normalised them. The last column is minus the row's dot product with the position: -2 * 1,
    // -3 * 2, and for the negated front 4 * 3 = 12.
    const float right[3] = {2, 0, 0}, up[3] = {0, 3, 0}, front[3] = {0, 0, 4};
    vector3_set_fv(camera.right, right);
    vector3_set_fv(camera.up, up);
    vector3_set_fv(camera.front, front);
    Matrix view;
    get_camera_look_at_matrix(view.data(), &camera);
    EXPECT_EQ(view, (Matrix{2, 0, 0, -2, 0, 3, 0, -6, 0, 0, -4, 12, 0, 0, 0, 1}));
}

// Points in front of, to the right of and above the eye land on -z, +x, +y.
TEST(Camera, LookAtMatrixTurnsTheViewOntoTheAxes)
{
    // The front already has length 1, while the hint has length 2 and must not scale the result.
    // front x up gives the right vector (0.8, 0, 0.6) used below.
    const float eye[3] = {1, 2, 3}, front[3] = {0.6f, 0, -0.8f}, hint[3] = {0, 2, 0};
    Matrix view;
    get_look_at_matrix(view.data(), eye, front, hint);
    const Vec right = {0.8f, 0, 0.6f}, up = {0, 1, 0};
    struct Case {
        Vec offset, expected;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{front[0], front[1], front[2]}, {0, 0, -1}},
        {right, {1, 0, 0}},
        {up, {0, 1, 0}},
    };
    for (const Case &c : cases) {
        // The fourth coordinate 1 makes the translation apply, so offset 0, the eye itself, lands
        // on the origin.
        const float point[4] = {eye[0] + c.offset[0], eye[1] + c.offset[1], eye[2] + c.offset[2], 1};
        float viewed[4];
        transform_vector(viewed, view.data(), point, 4);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(viewed[i], c.expected[i], 1e-6)
                << "offset " << c.offset[0] << ", " << c.offset[1] << ", " << c.offset[2] << " coordinate " << i;
        EXPECT_EQ(viewed[3], 1);
    }
}

TEST(Camera, LookAtAlongTheUpHintGivesZeroRowsNotNaN)
{
    const float eye[3] = {1, 2, 3}, front[3] = {0, 1, 0}, hint[3] = {0, 1, 0};
    Matrix view;
    get_look_at_matrix(view.data(), eye, front, hint);
    // front x hint is zero, and normalising it must give zero instead of dividing by zero, which
    // empties the first two rows. The third still holds the negated front, with front dot eye = 2
    // at its end.
    EXPECT_EQ(view, (Matrix{0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0, 2, 0, 0, 0, 1}));
}

TEST(Camera, RotateScalesOffsetsAndOptionallyLimitsThePitch)
{
    struct Case {
        float pitch, y_offset;
        uint8_t constrain;
        float expected_pitch;
    };
    // Offsets are multiplied by the sensitivity 0.5: 80 + 30 * 0.5 = 95, cut to 89.9 only when
    // constrain is 1. The last case reaches 20, inside the limit, and stays as it is.
    const Case cases[] = {
        {80, 30, 1, 89.9f}, {80, 30, 0, 95}, {-80, -30, 1, -89.9f}, {-80, -30, 0, -95}, {10, 20, 1, 20},
    };
    for (const Case &c : cases) {
        t_camera camera = camera_at({0, 0, 0}, 350, c.pitch);
        const Vec front_before = vec(camera.front);
        // The yaw becomes 350 + 40 * 0.5 = 370.
        camera_rotate(&camera, 40, c.y_offset, c.constrain);
        EXPECT_EQ(camera.pitch, c.expected_pitch) << "pitch " << c.pitch << " + " << c.y_offset << " * 0.5";
        EXPECT_EQ(camera.yaw, 370) << "yaw is not wrapped";
        EXPECT_EQ(vec(camera.front), front_before) << "vectors wait for update_camera_vectors";
    }
}

TEST(Camera, ZoomNarrowsTheFieldOfViewWithinOneToFortyFive)
{
    struct Case {
        float fov, y, expected;
    };
    // A field of view within 1 to 45 has y subtracted and is then clamped: 45 + 5 = 50 gives 45,
    // and 2 - 3 = -1 gives 1. The case 0.5 with y -10 expects 1, not 10.5: a value that starts out
    // of range is only brought back to the limit.
    const Case cases[] = {
        {45, -5, 45}, {2, 3, 1}, {60, 1, 45}, {0.5f, -10, 1}, {20, 5, 15}, {1, -2, 3}, {45, 5, 40},
    };
    for (const Case &c : cases) {
        t_camera camera = camera_at({0, 0, 0}, 0, 0);
        camera.fov = c.fov;
        camera_zoom(&camera, c.y);
        EXPECT_EQ(camera.fov, c.expected) << "fov " << c.fov << ", y " << c.y;
    }
}

// At yaw 0 the camera looks along +x with up +y, so front x up is +z.
TEST(Camera, MoveFollowsTheCameraAxesScaledBySpeedAndTime)
{
    struct Case {
        int32_t direction;
        Vec position;
    };
    // Each step is 2.5 * 0.5 = 1.25 long, so forward takes x from 1 to 2.25 and left takes z from
    // 3 to 1.75. The last three values are no known direction and must leave the position alone.
    const Case cases[] = {
        {CAMERA_FORWARD, {2.25f, 2, 3}},
        {CAMERA_BACKWARD, {-0.25f, 2, 3}},
        {CAMERA_LEFT, {1, 2, 1.75f}},
        {CAMERA_RIGHT, {1, 2, 4.25f}},
        {CAMERA_UP, {1, 3.25f, 3}},
        {CAMERA_DOWN, {1, 0.75f, 3}},
        {6, {1, 2, 3}},
        {7, {1, 2, 3}},
        {-1, {1, 2, 3}},
    };
    for (const Case &c : cases) {
        t_camera camera = camera_at({1, 2, 3}, 0, 0);
        // Needed because camera_at leaves the front at (0, 0, -1), while the expected positions
        // assume +x.
        update_camera_vectors(&camera);
        vector3_set_f(camera.right, 9, 9, 9); // left and right derive their axis from front and up
        camera_move(&camera, c.direction, 0.5f);
        EXPECT_EQ(vec(camera.position), c.position) << "direction " << c.direction;
    }
}

TEST(Camera, ForwardFollowsTheFullViewingDirection)
{
    t_camera camera = camera_at({0, 0, 0}, 0, 0);
    // Set directly, without update_camera_vectors, which would overwrite it from the angles. The
    // step is 2.5 * 0.4 = 1, so the camera ends exactly at the front vector, height included:
    // forward is not flattened onto the ground plane.
    vector3_set_f(camera.front, 0, 0.6f, -0.8f);
    camera_move(&camera, CAMERA_FORWARD, 0.4f);
    EXPECT_EQ(vec(camera.position), (Vec{0, 0.6f, -0.8f}));
}

} // namespace
