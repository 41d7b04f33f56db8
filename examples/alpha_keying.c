/* Textured shapes and alpha keying.
 *
 * render_texture_on_shape draws any shape: vertex positions (3 floats each),
 * optional triangle indices, and texture coordinates (2 floats each), sizes
 * in bytes. Without indices the vertices form a triangle strip; with them,
 * a list of triangles. render_texture_on_shape_with_alpha with set_alpha 1
 * keys out the texels that are black or transparent (red + green + blue
 * below 0.2, or alpha below 0.1) and gives the others the alpha passed; that
 * alpha shows when the host enables blending. */
#include "example_host.h"
#include <glint/glint.h>

#include <GL/gl.h>
#include <math.h>
#include <stdio.h>

enum { WIDTH = 640, HEIGHT = 400 };

/* A square of side `side` with its lower left corner at (x, y), the whole
 * texture on it, drawn as a strip of four vertices. */
static void draw_square(const t_texture *texture, float x, float y, float side, int set_alpha, float alpha)
{
    const float corners[12] = {x, y, 0, x + side, y, 0, x, y + side, 0, x + side, y + side, 0};
    const float coords[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    render_texture_on_shape_with_alpha(texture, corners, sizeof corners, NULL, 0, coords, sizeof coords, set_alpha,
                                       alpha);
}

/* A hexagon as six triangles around its centre: seven vertices and 18
 * indices. The texture is laid on it as on the square around it. */
static void draw_hexagon(const t_texture *texture, float cx, float cy, float radius)
{
    float corners[7 * 3], coords[7 * 2];
    unsigned indices[6 * 3];
    for (int i = 0; i < 7; ++i) {
        const float angle = (float)i * 3.14159265f / 3;
        const float dx = i < 6 ? cosf(angle) : 0, dy = i < 6 ? sinf(angle) : 0; /* vertex 6 is the centre */
        corners[3 * i] = cx + dx * radius;
        corners[3 * i + 1] = cy + dy * radius;
        corners[3 * i + 2] = 0;
        coords[2 * i] = (dx + 1) / 2;
        coords[2 * i + 1] = (dy + 1) / 2;
    }
    for (unsigned i = 0; i < 6; ++i) {
        indices[3 * i] = 6;
        indices[3 * i + 1] = i;
        indices[3 * i + 2] = (i + 1) % 6;
    }
    render_texture_on_shape(texture, corners, sizeof corners, indices, sizeof indices, coords, sizeof coords);
}

int main(int argc, char **argv)
{
    example_host host;
    if (!example_host_start(&host, argc, argv, "glint: textured shapes and alpha keying", WIDTH, HEIGHT))
        return example_host_status(&host);
    t_texture *star =
        load_texture_from_file(EXAMPLE_ASSETS "/star.tga", GL_LINEAR, GL_LINEAR, GL_REPEAT, GL_REPEAT, 0, 1);
    t_texture *checker =
        load_texture_from_file(EXAMPLE_ASSETS "/checker.tga", GL_NEAREST, GL_NEAREST, GL_REPEAT, GL_REPEAT, 0, 1);
    if (!star || !star->texture || !checker || !checker->texture) {
        fprintf(stderr, "alpha_keying: the images did not load\n");
        free_texture(star);
        free_texture(checker);
        cleanup_engine();
        return 1;
    }
    glint_set_2d_view(); /* world units = the window's pixels, as example_host_start gave them */
    while (example_host_next_frame(&host)) {
        glClearColor(0.1f, 0.1f, 0.12f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        /* Each shape lies on the plane z = 0 and the depth test is on: turn it
         * off so that later shapes draw over earlier ones. */
        glDisable(GL_DEPTH_TEST);
        /* A band of checker behind the stars. */
        const float band[12] = {0, 150, 0, WIDTH, 150, 0, 0, 340, 0, WIDTH, 340, 0};
        const float band_coords[8] = {0, 0, 10, 0, 0, 3, 10, 3};
        render_texture_on_shape(checker, band, sizeof band, NULL, 0, band_coords, sizeof band_coords);
        /* As sampled, black and all; keyed; keyed and half transparent. */
        draw_square(star, 40, 170, 150, 0, 1);
        draw_square(star, 245, 170, 150, 1, 1);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        draw_square(star, 450, 170, 150, 1, 0.5f);
        glDisable(GL_BLEND);
        draw_hexagon(checker, 110, 75, 60);
        glEnable(GL_DEPTH_TEST);
        glint_draw_text_px(200, 80, "plain    keyed    keyed, alpha 0.5", 1, 0.9f, 0.9f, 0.9f, 1);
        glint_draw_text_px(200, 50, "the hexagon: 18 indices, 6 triangles", 1, 0.7f, 0.7f, 0.7f, 1);
        example_host_present(&host);
    }
    free_texture(star);
    free_texture(checker);
    cleanup_engine();
    return example_host_status(&host);
}
