/* Textures and atlases.
 *
 * load_texture_from_file turns an image file into an OpenGL texture (files
 * whose name contains ".tga" go through glint's own TGA reader, everything
 * else through SDL2_image, which wants power-of-two sizes). An atlas is one
 * texture cut into a grid of equal cells: load_texturemap_from_file counts
 * the whole cells, and a cell is drawn by giving its texture coordinates.
 * The last argument, flip_vertical, puts the image's bottom row at texture
 * coordinate t = 0, as these shapes count (0 puts the top row there, as
 * sprite and tile frames count), whatever the file format. Both are drawn with render_texture_on_shape, through
 * projection_matrix and modelview_matrix. */
#include "example_host.h"
#include <glint/glint.h>

#include <GL/gl.h>
#include <stdio.h>

enum { WIDTH = 640, HEIGHT = 400 };

/* A rectangle from (x, y) to (x + w, y + h) in world units, showing the part
 * (s0, t0) to (s1, t1) of the texture. Four vertices without indices are
 * drawn as a triangle strip: bottom left, bottom right, top left, top right. */
static void draw_rectangle(const t_texture *texture, float x, float y, float w, float h, float s0, float t0, float s1,
                           float t1)
{
    const float corners[12] = {x, y, 0, x + w, y, 0, x, y + h, 0, x + w, y + h, 0};
    const float coords[8] = {s0, t0, s1, t0, s0, t1, s1, t1};
    render_texture_on_shape(texture, corners, sizeof corners, NULL, 0, coords, sizeof coords);
}

int main(int argc, char **argv)
{
    example_host host; /* world units are the window's pixels, y up */
    if (!example_host_start(&host, argc, argv, "glint: textures and atlases", WIDTH, HEIGHT))
        return example_host_status(&host);
    t_texture *checker =
        load_texture_from_file(EXAMPLE_ASSETS "/checker.tga", GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT, 0, 1);
    /* 32 x 32 pixel cells: the 128 x 64 image holds 4 columns and 2 rows. */
    t_texturemap *atlas = load_texturemap_from_file(EXAMPLE_ASSETS "/atlas.tga", 32, 32, GL_NEAREST, GL_NEAREST,
                                                    GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, 0, 1);
    if (!checker || !checker->texture || !atlas) {
        fprintf(stderr, "textures: the images did not load\n");
        free_texture(checker);
        free_texturemap(atlas);
        cleanup_engine();
        return 1;
    }
    printf("atlas: %lu x %lu cells of %lu x %lu pixels\n", (unsigned long)atlas->cols, (unsigned long)atlas->rows,
           (unsigned long)atlas->original_sub_width, (unsigned long)atlas->original_sub_height);

    glint_set_2d_view(); /* world units = the window's pixels, as example_host_start gave them */
    while (example_host_next_frame(&host)) {
        glClearColor(0.1f, 0.1f, 0.12f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        /* The whole checker, and the same texture repeated twice each way
         * (texture coordinates past 1 wrap with GL_REPEAT). */
        draw_rectangle(checker, 30, 200, 160, 160, 0, 0, 1, 1);
        draw_rectangle(checker, 210, 200, 160, 160, 0, 0, 2, 2);
        /* The whole atlas, twice its size; an atlas is drawn through its
         * leading t_texture. */
        draw_rectangle(&atlas->texture, 390, 232, 224, 112, 0, 0, 1, 1);
        /* Each cell on its own, in a row: cell (column c, row r) spans
         * c / cols to (c + 1) / cols across and r / rows to (r + 1) / rows up
         * (example_host.c). */
        for (int cell = 0; cell < (int)(atlas->cols * atlas->rows); ++cell) {
            float st[4];
            example_atlas_cell(atlas, cell, st);
            draw_rectangle(&atlas->texture, 30 + (float)cell * 74, 70, 64, 64, st[0], st[1], st[2], st[3]);
        }
        glint_draw_text_px(30, 20, "checker.tga, repeated, atlas.tga and its 8 cells", 1, 0.9f, 0.9f, 0.9f, 1);
        example_host_present(&host);
    }
    free_texture(checker);
    free_texturemap(atlas);
    cleanup_engine();
    return example_host_status(&host);
}
