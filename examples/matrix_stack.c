/* The matrix stack: drawing a hierarchy.
 *
 * A sun turns in the middle, planets orbit it, and each planet carries a
 * moon. Every body is drawn in its parent's frame: push_matrix saves
 * modelview_matrix, the body's own turn and offset are multiplied in, its
 * children are drawn, and pop_matrix restores the parent's frame. The stack
 * holds 20 matrices; a push on a full stack is ignored, so pushes and pops
 * must pair up. */
#include "example_host.h"
#include <glint/glint.h>

#include <GL/gl.h>
#include <stdio.h>

enum { WIDTH = 640, HEIGHT = 400 };

/* modelview_matrix = modelview_matrix * (turn by `angle` radians about z,
 * then move by (x, y)): the child's frame inside the current one. */
static void enter_frame(float angle, float x, float y)
{
    float turn[16], move[16], local[16], product[16];
    get_rotation_z_matrix4x4(turn, angle);
    get_translation_matrix4x4(move, x, y, 0);
    mult_matrices4x4(local, turn, move);
    mult_matrices4x4(product, modelview_matrix, local);
    for (int i = 0; i < 16; ++i)
        modelview_matrix[i] = product[i];
}

/* A square of side `side` centred on the origin of the current frame,
 * showing one cell of the atlas. */
static void draw_body(const t_texturemap *atlas, int cell, float side)
{
    const float h = side / 2;
    const float corners[12] = {-h, -h, 0, h, -h, 0, -h, h, 0, h, h, 0};
    float st[4];
    example_atlas_cell(atlas, cell, st);
    const float coords[8] = {st[0], st[1], st[2], st[1], st[0], st[3], st[2], st[3]};
    render_texture_on_shape(&atlas->texture, corners, sizeof corners, NULL, 0, coords, sizeof coords);
}

static void draw_system(const t_texturemap *atlas, float time)
{
    static const int planet_cells[3] = {EXAMPLE_RED, EXAMPLE_GREEN, EXAMPLE_BLUE};
    get_translation_matrix4x4(modelview_matrix, WIDTH / 2.0f, HEIGHT / 2.0f - 10, 0);
    push_matrix(modelview_matrix); /* the sun turns on its own; its planets do not */
    enter_frame(time * 0.5f, 0, 0);
    draw_body(atlas, EXAMPLE_YELLOW, 70);
    pop_matrix(modelview_matrix);
    for (int p = 0; p < 3; ++p) {
        push_matrix(modelview_matrix);
        /* Each planet starts a third of a turn from the previous one. */
        enter_frame(time * (0.8f - 0.2f * (float)p) + (float)p * 2.0944f, 80.0f + 45.0f * (float)p, 0);
        draw_body(atlas, planet_cells[p], 30);
        push_matrix(modelview_matrix);
        enter_frame(time * 3, 28, 0);
        draw_body(atlas, EXAMPLE_WHITE, 12);
        pop_matrix(modelview_matrix);
        pop_matrix(modelview_matrix);
    }
}

int main(int argc, char **argv)
{
    example_host host;
    if (!example_host_start(&host, argc, argv, "glint: the matrix stack", WIDTH, HEIGHT))
        return example_host_status(&host);
    t_texturemap *atlas = example_load_atlas();
    if (!atlas) {
        cleanup_engine();
        return 1;
    }
    get_ortho_matrix(projection_matrix, 0, WIDTH, 0, HEIGHT, -1, 1);
    float time = 0;
    while (example_host_next_frame(&host)) {
        glClearColor(0.05f, 0.05f, 0.1f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glDisable(GL_DEPTH_TEST); /* children over their parents */
        draw_system(atlas, time);
        glEnable(GL_DEPTH_TEST);
        char line[64];
        snprintf(line, sizeof line, "after the last pop: matrix_stack_head %d", (int)matrix_stack_head);
        glint_draw_text_px(20, 370, line, 1, 0.8f, 0.8f, 0.8f, 1);
        example_host_present(&host);
        time += 1.0f / 60;
    }
    free_texturemap(atlas);
    cleanup_engine();
    return example_host_status(&host);
}
