/* Built with -std=c99 -Wall -Wextra -Wpedantic -Werror: every public header
 * must be plain C99. Touching a few symbols also proves that they link. */
#include <glint/glint.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(void)
{
    /* Rebuilds the version text from its three numbers, so a number changed without the string, or
       a library built from another version, ends the check. */
    char version[32];
    snprintf(version, sizeof version, "%d.%d.%d", GLINT_VERSION_MAJOR, GLINT_VERSION_MINOR, GLINT_VERSION_PATCH);
    if (strcmp(version, GLINT_VERSION_STRING) != 0 || strcmp(glint_version(), GLINT_VERSION_STRING) != 0)
        return 1;
    /* A zeroed buffer with its item_size set is ready for use; its storage is released here with
       plain free. */
    t_mem_buffer items = {0};
    items.item_size = sizeof(int);
    if (add_uninitialised_item_to_buffer(&items) != 0)
        return 1;
    free(items.buffer);
    /* Nothing is started: no programs, and the material table is empty. */
    if (engine_program[0] != 0 || g_window != NULL || get_material(0, 0) != NULL)
        return 1;
    if (plain_vertex_shader_glsl == NULL || texture_wrap_s != 0x2901)
        return 1;
    /* A 3-4-5 triangle: sqrt(9 + 16) is exactly 5, so comparing floats with != is fine. */
    point3 corner = vector3_new(3.0f, 4.0f, 0.0f);
    float scale[16];
    get_scale_matrix4x4(scale, 2.0f, 2.0f, 2.0f);
    if (vector3_magnitude(&corner) != 5.0f || scale[15] != 1.0f)
        return 1;
    t_map *names = create_map();
    /* Allocated with malloc because free_map is handed free as the function that releases the
       items. */
    int *item = malloc(sizeof *item);
    if (!names || add_item_to_map(names, "c99", item) != names || get_data_from_map(names, "c99") != item)
        return 1;
    free_map(names, free);
    /* Glyphs start at code 32 with 16 bytes each, so row 2 of code 65 is byte 33 * 16 + 2 = 530. */
    if (font8x16CP1250[(65 - 32) * 16 + 2] != 0x42 || text_vertex_shader != 0)
        return 1;
    draw_text(0.0f, 0.0f, "", 14.0f, 1.0f, 1.0f, 1.0f, 1.0f); /* empty: touches no OpenGL */
    float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, restored[16] = {0};
    /* After the pop the stack is empty again (head -1), yet slot 0 still holds the pushed values. */
    push_matrix(identity);
    pop_matrix(restored);
    if (restored[15] != 1.0f || matrix_stack_head != -1 || matrix_stack[0][5] != 1.0f)
        return 1;
    t_object3d_vertex vertex;
    if (sizeof vertex != 44 || OBJ_PROP_COUNT != 6)
        return 1;
    object3d_free(NULL);
    /* A null path gives an empty object here, which must be freed, but null from
       object3d_load_from_file. */
    t_object3d *empty = object3d_load_from_obj_file(NULL, 0);
    if (!empty || empty->vertices.items_count != 0 || object3d_load_from_file(NULL, 0, 0) != NULL)
        return 1;
    object3d_free(empty);
    point_mass body[2];
    float total_mass, tensor[9];
    vector3 cg;
    init_point_mass(&body[0]);
    init_point_mass(&body[1]);
    /* Unit masses at x = 0 and x = 2 balance at x = 1. Each is 1 away from there, so the middle
       diagonal element is 1 + 1 = 2. */
    body[0].mass = body[1].mass = 1.0f;
    body[1].design_position.x = 2.0f;
    calculate_point_mass_params(body, 2, &total_mass, &cg);
    calculate_inertia_tensor(tensor, body, 2);
    if (total_mass != 2.0f || cg.x != 1.0f || tensor[4] != 2.0f)
        return 1;
    t_camera camera;
    float eye[3] = {0, 0, 3}, ahead[3] = {0, 0, -1}, world_up[3] = {0, 1, 0}, view[16];
    init_camera(&camera, eye, ahead, world_up, -90.0f, 0.0f, 1.0f, 0.1f, 45.0f);
    /* One unit forward along -Z takes the eye from z = 3 to z = 2, hence -2 in the translation
       column. */
    camera_move(&camera, CAMERA_FORWARD, 1.0f);
    get_camera_look_at_matrix(view, &camera);
    if (view[11] != -2.0f)
        return 1;
    free_texture(NULL);
    if (invert_surface_vertical(NULL) != -2)
        return 1;
    return text_file_read(NULL) == NULL ? 0 : 1;
}
