/* The first-person camera.
 *
 * A t_camera holds a position and yaw and pitch angles (degrees; yaw 0 looks
 * along +x, yaw -90 along -z). camera_rotate turns it by mouse offsets,
 * update_camera_vectors recomputes its axes afterwards, camera_move steps
 * along them scaled by the frame time, and camera_zoom narrows the field of
 * view. get_camera_look_at_matrix gives the view matrix, here used as
 * modelview_matrix for textured shapes in 3D: a checker floor and a ring of
 * coloured posts.
 *
 * Keys W, A, S, D move, Q and E go down and up, drag with the left button
 * to look around, the wheel zooms. */
#include "example_host.h"
#include <glint/glint.h>

#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <math.h>
#include <stdio.h>

enum { WIDTH = 640, HEIGHT = 400 };

/* A quad from its four corners (bottom left, bottom right, top left, top
 * right), with the texture rectangle (s0, t0) to (s1, t1) on it. */
static void draw_quad(const t_texture *texture, const float corners[12], float s0, float t0, float s1, float t1)
{
    const float coords[8] = {s0, t0, s1, t0, s0, t1, s1, t1};
    render_texture_on_shape(texture, corners, 12 * sizeof(float), NULL, 0, coords, sizeof coords);
}

static void draw_scene(const t_texture *checker, const t_texturemap *atlas)
{
    /* The floor: 40 x 40 units at y = 0, the checker repeated 20 times. */
    const float floor[12] = {-20, 0, 20, 20, 0, 20, -20, 0, -20, 20, 0, -20};
    draw_quad(checker, floor, 0, 0, 20, 20);
    /* Eight posts, one unit wide and two high, on a circle of radius 5,
     * each showing one cell of the atlas. */
    for (int i = 0; i < 8; ++i) {
        const float angle = (float)i * 3.14159265f / 4;
        const float x = 5 * cosf(angle), z = 5 * sinf(angle);
        const float post[12] = {x - 0.5f, 0, z, x + 0.5f, 0, z, x - 0.5f, 2, z, x + 0.5f, 2, z};
        float st[4];
        example_atlas_cell(atlas, i, st);
        draw_quad(&atlas->texture, post, st[0], st[1], st[2], st[3]);
    }
}

/* Moves the camera by the keys held, `seconds` after the previous frame. */
static void move_by_keys(t_camera *camera, float seconds)
{
    static const struct {
        SDL_Scancode key;
        int direction;
    } keys[] = {{SDL_SCANCODE_W, CAMERA_FORWARD}, {SDL_SCANCODE_S, CAMERA_BACKWARD}, {SDL_SCANCODE_A, CAMERA_LEFT},
                {SDL_SCANCODE_D, CAMERA_RIGHT},   {SDL_SCANCODE_E, CAMERA_UP},       {SDL_SCANCODE_Q, CAMERA_DOWN}};
    const Uint8 *held = SDL_GetKeyboardState(NULL);
    for (size_t i = 0; i < sizeof keys / sizeof keys[0]; ++i)
        if (held[keys[i].key])
            camera_move(camera, keys[i].direction, seconds);
}

int main(int argc, char **argv)
{
    example_host host;
    if (!example_host_start(&host, argc, argv, "glint: the camera", WIDTH, HEIGHT))
        return example_host_status(&host);
    t_texture *checker = load_texture_from_file(EXAMPLE_ASSETS "/checker.tga", GL_LINEAR_MIPMAP_LINEAR, GL_LINEAR,
                                                GL_REPEAT, GL_REPEAT, 1, 1);
    t_texturemap *atlas = example_load_atlas();
    if (!checker || !checker->texture || !atlas) {
        free_texture(checker);
        free_texturemap(atlas);
        cleanup_engine();
        return 1;
    }
    /* Eye 1.6 units up, 9 units back, looking down -z and a little down;
     * 3 units per second, 0.2 degrees per pixel of mouse motion. */
    t_camera camera;
    const float position[3] = {0, 1.6f, 9}, front[3] = {0, 0, -1}, world_up[3] = {0, 1, 0};
    init_camera(&camera, position, front, world_up, -90, -10, 3, 0.2f, 45);
    update_camera_vectors(&camera);

    Uint32 last = SDL_GetTicks();
    while (example_host_next_frame(&host)) {
        const Uint32 now = SDL_GetTicks();
        move_by_keys(&camera, (float)(now - last) / 1000);
        last = now;
        camera_rotate(&camera, (float)host.mouse_dx, (float)-host.mouse_dy, 1); /* pitch limited to +-89.9 */
        update_camera_vectors(&camera);
        camera_zoom(&camera, (float)host.wheel);

        get_perspective_matrix(projection_matrix, camera.fov, (float)WIDTH / HEIGHT, 0.1f, 100);
        get_camera_look_at_matrix(modelview_matrix, &camera);
        glClearColor(0.45f, 0.6f, 0.85f, 1); /* sky */
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        draw_scene(checker, atlas);

        char line[96];
        snprintf(line, sizeof line, "eye (%.1f, %.1f, %.1f)  yaw %.0f  pitch %.0f  fov %.0f", camera.position[0],
                 camera.position[1], camera.position[2], camera.yaw, camera.pitch, camera.fov);
        glint_draw_text_px(10, 375, line, 1, 1, 1, 1, 1);
        glint_draw_text_px(10, 355, "W A S D move, Q E down and up, drag to look, wheel zooms", 1, 1, 1, 1, 1);
        example_host_present(&host);
    }
    free_texture(checker);
    free_texturemap(atlas);
    cleanup_engine();
    return example_host_status(&host);
}
