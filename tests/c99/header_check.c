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
    free_texture(NULL);
    if (invert_surface_vertical(NULL) != -2)
        return 1;
    return text_file_read(NULL) == NULL ? 0 : 1;
}
