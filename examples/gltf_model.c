/* A glTF model.
 *
 * glint_load_gltf reads a .gltf or .glb file into the same t_object3d that
 * object3d_load_from_obj_file makes of an OBJ file: the scene's nodes
 * flattened into world space, one surface per material, normals computed
 * where the file gives none. So everything else works on it unchanged:
 * here glint_model_draw draws it with the library's lit program. The tower
 * is one box mesh placed twice by its nodes (each with its own translation,
 * rotation and scale) under a roof whose file gives no normals. */
#include "example_host.h"

#include <GL/gl.h>
#include <glint/glint.h>
#include <stdio.h>

enum { WIDTH = 640, HEIGHT = 400 };

int main(int argc, char **argv)
{
    example_host host;
    if (!example_host_start(&host, argc, argv, "glint: a glTF model", WIDTH, HEIGHT))
        return example_host_status(&host);
    /* On failure glint_load_gltf has printed the file and the reason. */
    t_object3d *tower = glint_load_gltf(EXAMPLE_ASSETS "/tower.gltf");
    if (!tower) {
        cleanup_engine();
        return 1;
    }
    printf("tower.gltf: %lu vertices, %lu surfaces, %lu materials\n", (unsigned long)tower->vertices.items_count,
           (unsigned long)tower->surfaces.items_count, (unsigned long)tower->materials.items_count);
    float projection[16];
    get_perspective_matrix(projection, 40, (float)WIDTH / HEIGHT, 0.5f, 50);
    const float light[3] = {-0.4f, 0.5f, 0.8f};
    float angle = 0.4f;
    while (example_host_next_frame(&host)) {
        float move[16], tilt[16], turn[16], tilted[16], model_view[16];
        get_translation_matrix4x4(move, 0, 0, -7);
        get_rotation_x_matrix4x4(tilt, 0.3f);
        get_rotation_y_matrix4x4(turn, angle);
        mult_matrices4x4(tilted, tilt, turn);
        mult_matrices4x4(model_view, move, tilted);
        glClearColor(0.6f, 0.75f, 0.9f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glint_model_draw(tower, model_view, projection, light);
        example_host_present(&host);
        angle += 0.01f;
    }
    object3d_free(tower);
    cleanup_engine();
    return example_host_status(&host);
}
