/* Path helpers. */
#ifndef GLINT_FILE_UTILS_H
#define GLINT_FILE_UTILS_H

#include "glint_api.h"

GLINT_BEGIN_DECLS

/* Cuts `pathname` in place to its directory: the text before the last "/" or
 * "\\". A name without a separator becomes "."; the buffer must hold at least
 * 2 bytes. */
GLINT_API void dirpath(char *pathname);

GLINT_END_DECLS

#endif
