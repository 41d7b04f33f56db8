// The growable item buffer: room for one more item, doubling the block.
#include "memory_utils.h"

#include <cstdint>
#include <cstdlib>

// The capacity is a signed 32-bit count, so the doubling stops at 2^30 items.
static constexpr uint64_t kMaxCapacity = uint64_t(1) << 30;

int32_t add_uninitialised_item_to_buffer(t_mem_buffer *buffer)
{
    if (buffer->available_items_count <= buffer->items_count) {
        uint64_t capacity = buffer->available_items_count == 0 ? 2 : buffer->available_items_count * 2;
        // An item size of 0 would make realloc free the block and return null,
        // leaving `buffer` dangling; it is refused like a failed growth.
        if (buffer->item_size == 0 || capacity > kMaxCapacity || capacity > SIZE_MAX / buffer->item_size)
            return -1;
        void *block = realloc(buffer->buffer, capacity * buffer->item_size);
        if (!block)
            return -1;
        buffer->buffer = block;
        buffer->available_items_count = capacity;
    }
    return static_cast<int32_t>(buffer->items_count++);
}
