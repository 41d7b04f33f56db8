/* A model.
 *
 * object3d_load_from_obj_file reads an OBJ file and the materials that its
 * "usemtl" lines select from its MTL file, texture maps included (so it runs
 * with the engine started). glint_model_draw draws it with the library's own
 * lit program: each surface in its material's diffuse colour, times its
 * diffuse map where it has one, under one directional light. Matrices are
 * row-major, as everywhere in glint. (examples/particles.c shows a program
 * of the host's; object3d_render draws a model with one.) */
#include "example_host.h"

#include <GL/gl.h>
#include <glint/glint.h>
#include <stdio.h>

enum { WIDTH = 640, HEIGHT = 400 };

static void print_model(const t_object3d *model)
{
    float bound[6];
    object3d_get_bound(model, bound);
    printf("house.obj: %lu vertices, %lu surfaces, %lu materials, from (%.1f, %.1f, %.1f) to (%.1f, %.1f, %.1f)\n",
           (unsigned long)model->vertices.items_count, (unsigned long)model->surfaces.items_count,
           (unsigned long)model->materials.items_count, bound[0], bound[1], bound[2], bound[3], bound[4], bound[5]);
}

int main(int argc, char **argv)
{
    example_host host;
    if (!example_host_start(&host, argc, argv, "glint: a model", WIDTH, HEIGHT))
        return example_host_status(&host);
    t_object3d *house = object3d_load_from_obj_file(EXAMPLE_ASSETS "/house.obj", 0);
    if (!house || house->surfaces.items_count == 0) {
        fprintf(stderr, "model: could not load house.obj\n");
        object3d_free(house);
        cleanup_engine();
        return 1;
    }
    print_model(house);
    float projection[16];
    get_perspective_matrix(projection, 40, (float)WIDTH / HEIGHT, 0.5f, 50);
    /* From the upper left, in eye space: the view leads there. */
    const float light[3] = {-0.4f, 0.5f, 0.8f};
    float angle = 0.6f;
    while (example_host_next_frame(&host)) {
        /* The house turns about its vertical axis, seen from a little above:
         * model_view = move back * tilt * turn. */
        float move[16], tilt[16], turn[16], tilted[16], model_view[16];
        get_translation_matrix4x4(move, 0, -0.6f, -7);
        get_rotation_x_matrix4x4(tilt, 0.35f);
        get_rotation_y_matrix4x4(turn, angle);
        mult_matrices4x4(tilted, tilt, turn);
        mult_matrices4x4(model_view, move, tilted);
        glClearColor(0.6f, 0.75f, 0.9f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glint_model_draw(house, model_view, projection, light);
        example_host_present(&host);
        angle += 0.01f;
    }
    object3d_free(house);
    cleanup_engine();
    return example_host_status(&host);
}
