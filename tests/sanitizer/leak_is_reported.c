/* Must fail under LeakSanitizer: a text returned by the library and never
 * released is a leak that no suppression may hide. */
#include "text_utils.h"

#include <stdio.h>

int main(int argc, char **argv)
{
    (void)argc;
    char *text = text_file_read(argv[0]);
    printf("read %p\n", (void *)text);
    text = NULL;
    return 0;
}
