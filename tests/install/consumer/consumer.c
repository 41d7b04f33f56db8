/* A host program built against an installed glint. */
#include <glint.h>
#include <stdio.h>

int main(void)
{
    puts("consumer linked");
    return 0;
}
