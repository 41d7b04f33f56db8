// Path helpers: the folder part of a path.
#include "file_utils.h"

#include <cstring>

void dirpath(char *pathname)
{
    for (size_t n = strlen(pathname); n > 0; --n) {
        if (pathname[n - 1] == '/' || pathname[n - 1] == '\\') {
            pathname[n - 1] = '\0';
            return;
        }
    }
    pathname[0] = '.';
    pathname[1] = '\0';
}
