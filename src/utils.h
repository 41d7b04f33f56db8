/* Raw data files read and written whole. */
#ifndef GLINT_UTILS_H
#define GLINT_UTILS_H

#include "glint_api.h"

#include <stdint.h>

GLINT_BEGIN_DECLS

/* Reads up to `data_size` bytes of the file `fname` into `data` and returns
 * how many were stored (0 for a null path or a file that cannot be opened).
 * No terminator is added. */
GLINT_API uint64_t data_file_read(const char *fname, void *data, uint64_t data_size);

/* Creates or truncates `fname` and writes `sizeof_data` bytes of `data`.
 * Returns 1 when every byte was written and flushed to the file, else 0 (a
 * null path, a file that cannot be created, a short write, a full device). */
GLINT_API uint8_t data_file_write(const char *fname, const void *data, uint64_t sizeof_data);

GLINT_END_DECLS

#endif
