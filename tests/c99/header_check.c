/* Built with -std=c99 -Wall -Wextra -Wpedantic -Werror: every public header
 * must be plain C99. Touching a few symbols also proves that they link. */
#include "glint.h"

#include <stdlib.h>

int main(void)
{
    t_mem_buffer items = {0};
    items.item_size = sizeof(int);
    if (add_uninitialised_item_to_buffer(&items) != 0)
        return 1;
    free(items.buffer);
    point3 corner = vector3_new(3.0f, 4.0f, 0.0f);
    float scale[16];
    get_scale_matrix4x4(scale, 2.0f, 2.0f, 2.0f);
    if (vector3_magnitude(&corner) != 5.0f || scale[15] != 1.0f)
        return 1;
    t_map *names = create_map();
    int *item = malloc(sizeof *item);
    if (!names || add_item_to_map(names, "c99", item) != names || get_data_from_map(names, "c99") != item)
        return 1;
    free_map(names, free);
    if (font8x16CP1250[(65 - 32) * 16 + 2] != 0x42)
        return 1;
    float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, restored[16] = {0};
    push_matrix(identity);
    pop_matrix(restored);
    if (restored[15] != 1.0f || matrix_stack_head != -1 || matrix_stack[0][5] != 1.0f)
        return 1;
    t_object3d_vertex vertex;
    if (sizeof vertex != 44 || OBJ_PROP_COUNT != 6)
        return 1;
    object3d_free(NULL);
    return text_file_read(NULL) == NULL ? 0 : 1;
}
