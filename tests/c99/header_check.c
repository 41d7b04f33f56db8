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
    /* Nothing is started: no programs, and the material table is empty. */
    if (engine_program[0] != 0 || g_window != NULL || get_material(0, 0) != NULL)
        return 1;
    if (plain_vertex_shader_glsl == NULL || texture_wrap_s != 0x2901)
        return 1;
    return text_file_read(NULL) == NULL ? 0 : 1;
}
