/* glint demo: grows into a showcase of the library, one feature at a time. */
#include "glint.h"

#include <stdio.h>

int main(void)
{
    printf("glint demo\n");
    return 0;
}
