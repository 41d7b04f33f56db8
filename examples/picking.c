/* Picking: which triangle is under the mouse pointer.
 *
 * The pointer's pixel is turned into a ray: its points on the near and the
 * far plane are found by sending the pixel's normalised device coordinates
 * back through the inverse of projection x view. check_if_picked_triangle
 * then tells whether the ray from the near point towards the far point
 * meets a triangle (either face, edges included). The nearest hit is drawn
 * white. Without a display the pointer is taken to be the window's centre. */
#include "example_host.h"
#include <glint/glint.h>

#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <stdio.h>

enum { WIDTH = 640, HEIGHT = 400 };
enum { COLUMNS = 5, ROWS = 3, TRIANGLES = COLUMNS * ROWS * 2 };

/* A grid of unit squares, each split into two triangles, turned 30 degrees
 * about the y axis and 6 units in front of the eye, which sits at the origin
 * looking down -z. */
static void build_triangles(vector3 corners[TRIANGLES][3])
{
    float turn[16], move[16], world[16];
    get_rotation_y_matrix4x4(turn, 0.52f);
    get_translation_matrix4x4(move, 0, 0, -6);
    mult_matrices4x4(world, move, turn);
    int t = 0;
    for (int row = 0; row < ROWS; ++row)
        for (int column = 0; column < COLUMNS; ++column) {
            /* The grid is offset a little, so that the centre of the window
             * falls inside a triangle rather than on an edge. */
            const float x = (float)column - COLUMNS / 2.0f + 0.3f, y = (float)row - ROWS / 2.0f + 0.2f;
            const float square[4][4] = {{x, y, 0, 1}, {x + 1, y, 0, 1}, {x + 1, y + 1, 0, 1}, {x, y + 1, 0, 1}};
            static const int split[2][3] = {{0, 1, 2}, {0, 2, 3}};
            for (int half = 0; half < 2; ++half, ++t)
                for (int k = 0; k < 3; ++k) {
                    float placed[4];
                    transform_vector(placed, world, square[split[half][k]], 4);
                    corners[t][k] = vector3_new(placed[0], placed[1], placed[2]);
                }
        }
}

/* The ray under the window pixel (x, y), y counted from the top. */
static void pointer_ray(const float view_projection[16], int x, int y, vector3 *origin, vector3 *direction)
{
    float inverse[16], near_point[4], far_point[4];
    inverse_matrix_4x4(inverse, view_projection);
    const float ndc_x = 2.0f * ((float)x + 0.5f) / WIDTH - 1, ndc_y = 1 - 2.0f * ((float)y + 0.5f) / HEIGHT;
    const float near_ndc[4] = {ndc_x, ndc_y, -1, 1}, far_ndc[4] = {ndc_x, ndc_y, 1, 1};
    transform_vector(near_point, inverse, near_ndc, 4);
    transform_vector(far_point, inverse, far_ndc, 4);
    *origin = vector3_new(near_point[0] / near_point[3], near_point[1] / near_point[3], near_point[2] / near_point[3]);
    const vector3 end =
        vector3_new(far_point[0] / far_point[3], far_point[1] / far_point[3], far_point[2] / far_point[3]);
    vector3_sub(&end, origin, direction);
}

/* The triangle that the ray meets nearest to its origin, or -1. The hit test
 * answers only yes or no, so the distance is that of the triangle's centre. */
static int picked_triangle(vector3 corners[TRIANGLES][3], const vector3 *origin, const vector3 *direction)
{
    int nearest = -1;
    float nearest_distance = 0;
    for (int t = 0; t < TRIANGLES; ++t) {
        if (!check_if_picked_triangle(&corners[t][0], &corners[t][1], &corners[t][2], origin, direction))
            continue;
        vector3 centre = vector3_new(0, 0, 0), offset;
        for (int k = 0; k < 3; ++k)
            vector3_add(&centre, &corners[t][k], &centre);
        vector3_div(&centre, 3);
        vector3_sub(&centre, origin, &offset);
        const float distance = vector3_magnitude(&offset);
        if (nearest < 0 || distance < nearest_distance) {
            nearest = t;
            nearest_distance = distance;
        }
    }
    return nearest;
}

/* One triangle as a strip of three vertices, in the colour of one atlas
 * cell (the texture coordinates of the cell's middle at every corner). */
static void draw_triangle(const t_texturemap *atlas, const vector3 corners[3], int cell)
{
    const float positions[9] = {corners[0].x, corners[0].y, corners[0].z, corners[1].x, corners[1].y,
                                corners[1].z, corners[2].x, corners[2].y, corners[2].z};
    float st[4];
    example_atlas_cell(atlas, cell, st);
    const float s = (st[0] + st[2]) / 2, t = (st[1] + st[3]) / 2;
    const float coords[6] = {s, t, s, t, s, t};
    render_texture_on_shape(&atlas->texture, positions, sizeof positions, NULL, 0, coords, sizeof coords);
}

int main(int argc, char **argv)
{
    example_host host;
    if (!example_host_start(&host, argc, argv, "glint: picking", WIDTH, HEIGHT))
        return example_host_status(&host);
    t_texturemap *atlas = example_load_atlas();
    if (!atlas) {
        cleanup_engine();
        return 1;
    }
    vector3 corners[TRIANGLES][3];
    build_triangles(corners);
    get_perspective_matrix(projection_matrix, 45, (float)WIDTH / HEIGHT, 0.5f, 50);
    get_identity_matrix(modelview_matrix); /* the view: eye at the origin */
    float view_projection[16];
    mult_matrices4x4(view_projection, projection_matrix, modelview_matrix);

    int last_reported = -2;
    while (example_host_next_frame(&host)) {
        int x = WIDTH / 2, y = HEIGHT / 2;
        if (!host.screenshot_path)
            SDL_GetMouseState(&x, &y);
        vector3 origin, direction;
        pointer_ray(view_projection, x, y, &origin, &direction);
        const int picked = picked_triangle(corners, &origin, &direction);
        if (picked != last_reported) {
            printf("picked triangle %d\n", picked);
            last_reported = picked;
        }
        glClearColor(0.1f, 0.1f, 0.12f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (int t = 0; t < TRIANGLES; ++t)
            draw_triangle(atlas, corners[t], t == picked ? EXAMPLE_WHITE : t % EXAMPLE_WHITE);
        char line[64];
        snprintf(line, sizeof line, "under the pointer: triangle %d", picked);
        glint_draw_text_px(10, 370, line, 1, 1, 1, 1, 1);
        example_host_present(&host);
    }
    free_texturemap(atlas);
    cleanup_engine();
    return example_host_status(&host);
}
