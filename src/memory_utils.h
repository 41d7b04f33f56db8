/* t_mem_buffer: a growable array of fixed-size items in one heap block.
 *
 * The owner zero-fills the record, sets item_size, appends with
 * add_uninitialised_item_to_buffer, edits items in place, removes by moving the
 * tail down, and releases `buffer` with free(). Growth may move the block:
 * re-read `buffer` after every addition. */
#ifndef GLINT_MEMORY_UTILS_H
#define GLINT_MEMORY_UTILS_H

#include "glint_api.h"

#include <stdint.h>

GLINT_BEGIN_DECLS

typedef struct t_mem_buffer {
    void *buffer;                   /* the items, null until the first addition */
    uint64_t item_size;             /* bytes per item, set by the owner */
    uint64_t items_count;           /* items in use */
    uint64_t available_items_count; /* capacity in items */
} t_mem_buffer;

/* Appends one item with undefined contents and returns its index, or -1 when
 * the block cannot grow (the record is then unchanged). The capacity starts at
 * 2 and doubles when full, up to 2^30 items. A buffer whose item_size was
 * never set (0) gets no block and -1. */
GLINT_API int32_t add_uninitialised_item_to_buffer(t_mem_buffer *buffer);

GLINT_END_DECLS

#endif
