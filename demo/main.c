/* glint demo: a tour of the library, one function per feature.
 *
 * It prints what the math library, the camera, the mass properties and the
 * text helpers compute, then starts the engine and draws a frame: a texture
 * that the demo writes as a TGA file and loads back, drawn as a plain quad
 * and as a turned quad with its black texels keyed out, a lit OBJ model
 * (demo/assets: a tiled cube on a brass slab, two materials, one texture
 * map) turning in a viewport of its own, under lines of text in the
 * built-in font.
 *
 *   glint_demo                   a window; Escape or closing it ends the demo
 *   glint_demo --headless [PNG]  one frame, saved as PNG (default
 *                                glint_demo.png in the current directory),
 *                                whose path is printed
 *
 * `./run.sh demo` passes --headless when there is no display and runs the
 * demo under Xvfb. */
#include <glint/glint.h>
#include "model_scene.h"

#include <GL/gl.h>
#include <SDL2/SDL.h>

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void section(const char *title) { printf("\n== %s ==\n", title); }

static void show_vectors(void)
{
    section("vectors");
    vector3 x = vector3_new(1, 0, 0), y = vector3_new(0, 1, 0), z;
    vector3_vector_product(&x, &y, &z);
    printf("x cross y:\n");
    dump_vector3(&z.x);

    vector3 v = vector3_new(3, 4, 0);
    printf("|(3, 4, 0)| = %.2f, normalised:\n", vector3_magnitude(&v));
    vector3_normalize(&v);
    dump_vector3(&v.x);
    printf("(3, 4, 0) . (0.6, 0.8, 0) = %.2f\n", vector3_scalar_product(&(vector3){3, 4, 0}, &v));
}

/* A model matrix: scale by 2, then turn 90 degrees about z, then move by (1, 2, 3). */
static void build_model_matrix(float *model)
{
    float translation[16], rotation[16], scale[16], turned[16];
    get_translation_matrix4x4(translation, 1, 2, 3);
    get_rotation_z_matrix4x4(rotation, 3.14159265f / 2);
    get_scale_matrix4x4(scale, 2, 2, 2);
    mult_matrices4x4(turned, rotation, scale);
    mult_matrices4x4(model, translation, turned);
}

static void show_matrix_product(void)
{
    section("matrix product: translation * rotation_z(90) * scale(2)");
    float model[16];
    build_model_matrix(model);
    dump_matrix4x4(model);
    const float corner[4] = {1, 0, 0, 1};
    float moved[4];
    transform_vector(moved, model, corner, 4);
    printf("(1, 0, 0) goes to:\n");
    dump_vector4(moved);
}

static void show_inverse(void)
{
    section("inverse of that matrix, and the product with it");
    float model[16], inverse[16], product[16];
    build_model_matrix(model);
    if (!inverse_matrix_4x4(inverse, model)) {
        printf("singular\n");
        return;
    }
    dump_matrix4x4(inverse);
    mult_matrices4x4(product, model, inverse);
    printf("model * inverse:\n");
    dump_matrix4x4(product);
}

static void show_camera(void)
{
    section("camera at (0, 0, 3) turned to yaw -90: view matrix");
    const float position[3] = {0, 0, 3}, front[3] = {0, 0, -1}, world_up[3] = {0, 1, 0};
    t_camera camera;
    init_camera(&camera, position, front, world_up, 0, 0, 2.5f, 0.1f, 45);
    camera_rotate(&camera, -900, 0, 1); /* a mouse offset of -900 at sensitivity 0.1 */
    update_camera_vectors(&camera);
    float view[16];
    get_camera_look_at_matrix(view, &camera);
    dump_matrix4x4(view);

    camera_move(&camera, CAMERA_FORWARD, 0.4f);
    printf("after one step forward the eye is at:\n");
    dump_vector3(camera.position);
}

static void show_point_mass_body(void)
{
    section("point-mass body: masses 1 and 3 at (0, 0, 0) and (4, 0, 0)");
    point_mass body[2];
    init_point_mass(&body[0]);
    init_point_mass(&body[1]);
    body[0].mass = 1;
    body[1].mass = 3;
    body[1].design_position = vector3_new(4, 0, 0);
    float total_mass, tensor[9];
    vector3 cg;
    calculate_point_mass_params(body, 2, &total_mass, &cg);
    calculate_inertia_tensor(tensor, body, 2);
    printf("total mass %.2f, centre of gravity:\n", total_mass);
    dump_vector3(&cg.x);
    printf("inertia tensor:\n");
    dump_matrix3x3(tensor);
}

static void show_text_utilities(void)
{
    section("text helpers");
    char line[] = "  usemtl hull \t\r\n";
    printf("trim: '%s'\n", trim(line));
    char path[] = "models/ship/ship.obj";
    dirpath(path);
    printf("dirpath of models/ship/ship.obj: '%s'\n", path);
    fflush(stdout); /* keep the order of the two streams on a terminal */
    print_log("print_log writes to standard error: %d", 42);
}

enum { WINDOW_WIDTH = 640, WINDOW_HEIGHT = 400 };

enum { TEXTURE_SIZE = 64 };

/* A disc of orange and teal squares on black, 32-bit TGA (blue, green, red,
 * alpha per pixel, bottom row first). */
static int write_disc_tga(const char *path)
{
    unsigned char header[18] = {0};
    header[2] = 2; /* uncompressed true colour */
    header[12] = TEXTURE_SIZE;
    header[14] = TEXTURE_SIZE;
    header[16] = 32;
    header[17] = 8; /* alpha bits */
    unsigned char pixels[TEXTURE_SIZE][TEXTURE_SIZE][4];
    const float centre = (TEXTURE_SIZE - 1) / 2.0f, radius = TEXTURE_SIZE / 2.0f - 2;
    for (int y = 0; y < TEXTURE_SIZE; ++y) {
        for (int x = 0; x < TEXTURE_SIZE; ++x) {
            unsigned char *bgra = pixels[y][x];
            const float dx = x - centre, dy = y - centre;
            const int inside = dx * dx + dy * dy <= radius * radius;
            const int orange = ((x / 8) + (y / 8)) % 2 == 0;
            bgra[0] = inside ? (orange ? 40 : 170) : 0;
            bgra[1] = inside ? (orange ? 140 : 160) : 0;
            bgra[2] = inside ? (orange ? 250 : 30) : 0;
            bgra[3] = 255;
        }
    }
    FILE *file = fopen(path, "wb");
    if (!file)
        return 0;
    const int written = fwrite(header, sizeof header, 1, file) == 1 && fwrite(pixels, sizeof pixels, 1, file) == 1;
    return fclose(file) == 0 && written;
}

/* Writes the texture into a scratch directory, loads it and removes the file. */
static int load_demo_texture(t_texture *texture)
{
    char directory[] = "/tmp/glint-demo-XXXXXX";
    if (!mkdtemp(directory))
        return 0;
    char path[sizeof directory + 16];
    snprintf(path, sizeof path, "%s/disc.tga", directory);
    const int loaded = write_disc_tga(path) &&
                       load_texture(texture, path, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, 0, 0);
    remove(path);
    rmdir(directory);
    return loaded;
}

/* A square of side `side` centred at (x, y), turned by `angle` radians,
 * drawn as a four-vertex strip. */
static void draw_quad(const t_texture *texture, float x, float y, float side, float angle, int key_out_black)
{
    const float h = side / 2;
    const float corners[12] = {-h, -h, 0, h, -h, 0, -h, h, 0, h, h, 0};
    const float coords[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    float move[16], turn[16];
    get_translation_matrix4x4(move, x, y, 0);
    get_rotation_z_matrix4x4(turn, angle);
    mult_matrices4x4(modelview_matrix, move, turn);
    render_texture_on_shape_with_alpha(texture, corners, sizeof corners, NULL, 0, coords, sizeof coords,
                                       key_out_black, 1.0f);
}

/* draw_text takes code page 1250 bytes, so the Polish letters are written as
 * their CP1250 codes. */
static void draw_overlay(void)
{
    /* Text units scale with the size: at 28 one unit is two pixels here. */
    draw_text(10, 165, "glint", 28, 1.0f, 0.85f, 0.2f, 1.0f);
    draw_text(20, 305, "silnik graficzny: OpenGL 3.2, SDL2, CP1250", 14, 0.8f, 0.8f, 0.8f, 1);
    draw_text(312, 100, "set_alpha 0", 14, 0.7f, 0.7f, 0.7f, 1);
    draw_text(492, 100, "set_alpha 1", 14, 0.7f, 0.7f, 0.7f, 1);
    /* "Zażółć gęślą jaźń" */
    draw_text(20, 80, "Za\xbf\xf3\xb3\xe6 g\xea\x9cl\xb9 ja\x9f\xf1", 14, 1, 1, 1, 1);
    /* "ZAŻÓŁĆ GĘŚLĄ JAŹŃ" */
    draw_text(20, 55, "ZA\xaf\xd3\xa3\xc6 G\xca\x8cL\xa5 JA\x8f\xd1", 14, 0.6f, 0.9f, 1, 1);
    /* "Łódź, Kraków, Gdańsk" */
    draw_text(20, 30, "\xa3\xf3" "d\x9f, Krak\xf3w, Gda\xf1sk", 14, 0.6f, 1, 0.6f, 1);
}

/* World units are pixels with the origin at the window's centre. The model
 * turns by `model_angle` radians in a viewport of its own on the left. */
static void draw_frame(const t_texture *texture, float model_angle)
{
    glViewport(0, 0, WINDOW_WIDTH, WINDOW_HEIGHT);
    glClearColor(0.08f, 0.1f, 0.16f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    get_ortho_matrix(projection_matrix, screen_left, screen_right, screen_bottom, screen_top, screen_near, screen_far);
    draw_quad(texture, 40, 0, 150, 0, 0);
    draw_quad(texture, 220, 0, 150, 0.35f, 1);
    model_scene_draw(model_angle, 0, 100, 280, 190);
    glViewport(0, 0, WINDOW_WIDTH, WINDOW_HEIGHT);
    draw_overlay();
}

static int quit_requested(void)
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT || (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE))
            return 1;
    }
    return 0;
}

/* Starts the engine, draws, and either saves one frame (screenshot_path set)
 * or shows frames until the window is closed. Returns 0 on success. */
static int show_rendering(const char *screenshot_path)
{
    section("rendering");
    if (!init_engine_with_sdl_window(WINDOW_WIDTH, WINDOW_HEIGHT, "glint demo", -WINDOW_WIDTH / 2.0f,
                                     WINDOW_WIDTH / 2.0f, -WINDOW_HEIGHT / 2.0f, WINDOW_HEIGHT / 2.0f, -1, 1)) {
        printf("the engine did not start\n");
        cleanup_engine();
        return 1;
    }
    t_texture texture = {0};
    if (!load_demo_texture(&texture))
        printf("the demo texture did not load\n");
    model_scene_load(GLINT_DEMO_ASSETS "/plinth.obj");
    int status = 0;
    if (screenshot_path) {
        draw_frame(&texture, 0.6f);
        glFinish();
        char absolute[PATH_MAX];
        /* The back buffer, before any swap; a failure is reported by the library. */
        if (glint_save_screenshot(screenshot_path))
            printf("screenshot: %s\n", realpath(screenshot_path, absolute) ? absolute : screenshot_path);
        else
            status = 1;
    } else {
        while (!quit_requested()) {
            draw_frame(&texture, 0.6f + SDL_GetTicks() * 0.0005f);
            SDL_GL_SwapWindow(g_window);
        }
    }
    glDeleteTextures(1, &texture.texture);
    model_scene_free();
    cleanup_engine();
    return status;
}

int main(int argc, char **argv)
{
    const char *screenshot_path = NULL;
    if (argc > 1 && strcmp(argv[1], "--headless") == 0)
        screenshot_path = argc > 2 ? argv[2] : "glint_demo.png";
    else if (argc > 1) {
        fprintf(stderr, "usage: %s [--headless [screenshot.png]]\n", argv[0]);
        return 2;
    }
    printf("glint demo\n");
    show_vectors();
    show_matrix_product();
    show_inverse();
    show_camera();
    show_point_mass_body();
    show_text_utilities();
    return show_rendering(screenshot_path);
}
