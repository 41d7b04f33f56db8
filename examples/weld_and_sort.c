/* Welding and cache-order sorting.
 *
 * Exporters often write every triangle with corners of its own, and in no
 * useful order. object3d_uniq welds vertices whose positions and texture
 * coordinates differ by less than eps and whose normals agree (scalar
 * product at least dot); object3d_sort orders each surface's triangles for a
 * first-in first-out vertex cache of qc entries; object3d_acmr measures the
 * cache misses per triangle of an order. Both run before the first drawing:
 * sorting keeps the GPU copies the object may already have. */
#include "example_host.h"

#include <GL/gl.h>
#include <glint/glint.h>
#include <stdio.h>

enum { WIDTH = 640, HEIGHT = 400 };
enum { CACHE = 16 }; /* entries of the vertex cache sorted for */

int main(int argc, char **argv)
{
    example_host host;
    if (!example_host_start(&host, argc, argv, "glint: welding and sorting", WIDTH, HEIGHT))
        return example_host_status(&host);
    t_object3d *sphere = object3d_load_from_obj_file(EXAMPLE_ASSETS "/soup.obj", 0);
    if (!sphere || sphere->vertices.items_count == 0) {
        fprintf(stderr, "weld_and_sort: could not load soup.obj\n");
        object3d_free(sphere);
        cleanup_engine();
        return 1;
    }
    const unsigned long vertices_read = (unsigned long)sphere->vertices.items_count;
    const float misses_read = object3d_acmr(sphere, CACHE);
    object3d_uniq(sphere, 1e-5f, 0.999f, 0);
    object3d_sort(sphere, CACHE);
    const unsigned long vertices_welded = (unsigned long)sphere->vertices.items_count;
    const float misses_sorted = object3d_acmr(sphere, CACHE);
    char welded[80], sorted[80];
    snprintf(welded, sizeof welded, "vertices: %lu -> %lu", vertices_read, vertices_welded);
    snprintf(sorted, sizeof sorted, "misses per triangle: %.3f -> %.3f", misses_read, misses_sorted);
    printf("%s\n%s\n", welded, sorted);

    float projection[16], model_view[16];
    get_perspective_matrix(projection, 40, (float)WIDTH / HEIGHT, 0.5f, 50);
    get_translation_matrix4x4(model_view, 0, 0, -4);
    glViewport(0, 0, WIDTH, HEIGHT);
    while (example_host_next_frame(&host)) {
        glClearColor(0.1f, 0.1f, 0.12f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glint_model_draw(sphere, model_view, projection, NULL); /* lit from the viewer */
        glint_draw_text_px(10, 375, welded, 1, 1, 1, 1, 1);
        glint_draw_text_px(10, 355, sorted, 1, 1, 1, 1, 1);
        example_host_present(&host);
    }
    object3d_free(sphere);
    cleanup_engine();
    return example_host_status(&host);
}
