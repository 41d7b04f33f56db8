// The growth of a model's lists while a file is read: huge pages for large
// blocks, reservations up front and the trimming after.

#include "object3d/reader/list_growth.hpp"

#include <cstdlib>
#include <initializer_list>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace glint {

// Works from the list's capacity, not its item count, so a caller must store the new block and
// capacity before calling.
void advise_huge_pages(const t_mem_buffer &list)
{
    constexpr uint64_t kLargeBlock = uint64_t(4) << 20;
    const uint64_t bytes = list.available_items_count * list.item_size;
    if (bytes < kLargeBlock)
        return;
    static const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t start = reinterpret_cast<uintptr_t>(list.buffer);
    // madvise wants a page-aligned start. Rounding the start up and the end down keeps the advice
    // inside the list's own block: with 4096-byte pages, a block at 0x1010 is advised from 0x2000.
    const uintptr_t first = (start + page - 1) / page * page, last = (start + bytes) / page * page;
    madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
}

namespace {

constexpr off_t kWorthReserving = off_t(1) << 22;
constexpr uint64_t kMaxCapacity = uint64_t(1) << 30; // the limit of the doubling

} // namespace

// Zero stays zero, meaning no block; otherwise 1 gives 2, 5 gives 8 and 8 stays 8.
uint64_t doubling_capacity(uint64_t count)
{
    if (count == 0)
        return 0;
    uint64_t capacity = 2;
    while (capacity < count)
        capacity *= 2;
    return capacity;
}

void reserve_list(t_mem_buffer &list, uint64_t items)
{
    // The limit is itself a power of two, so rounding up after the clamp cannot pass it.
    const uint64_t capacity = doubling_capacity(items < kMaxCapacity ? items : kMaxCapacity);
    if (capacity <= list.available_items_count)
        return;
    // When realloc fails the old block stays valid, so the list is left untouched.
    if (void *block = realloc(list.buffer, capacity * list.item_size)) {
        list.buffer = block;
        list.available_items_count = capacity;
        advise_huge_pages(list);
    }
}

void trim_list(t_mem_buffer &list)
{
    const uint64_t capacity = doubling_capacity(list.items_count);
    if (list.available_items_count <= capacity)
        return;
    // realloc to zero bytes may free the block and return null, which would look like a failure
    // and leave a dangling pointer.
    if (capacity == 0) {
        free(list.buffer);
        list.buffer = nullptr;
        list.available_items_count = 0;
    } else if (void *block = realloc(list.buffer, capacity * list.item_size)) {
        list.buffer = block;
        list.available_items_count = capacity;
    }
}

ListReservations::ListReservations(t_object3d *object, FILE *file) : object_(object)
{
    struct stat status;
    // Without reservations the destructor still trims.
    if (fstat(fileno(file), &status) != 0 || status.st_size < kWorthReserving)
        return;
    const uint64_t size = static_cast<uint64_t>(status.st_size);
    // Bytes of file per item that most files exceed.
    reserve_list(object->cached_vertex_indices, size / 32);
    reserve_list(object->cached_texture_indices, size / 32);
    reserve_list(object->cached_normal_indices, size / 32);
    reserve_list(object->cached_iv, size / 16);
    reserve_list(object->vertices, size / 64);
    // Surface 0 must exist before construction. For 100,000,000 bytes, size / 32 is 3,125,000,
    // which rounds up to 4,194,304 polygons.
    reserve_list(items<t_object3d_surface>(object->surfaces)[0].polygons, size / 32);
}

ListReservations::~ListReservations()
{
    for (t_mem_buffer *list : {&object_->cached_vertex_indices, &object_->cached_texture_indices,
                               &object_->cached_normal_indices, &object_->cached_iv, &object_->vertices})
        trim_list(*list);
    // Fetched only now, because adding surfaces during reading can move their array.
    t_object3d_surface *surfaces = items<t_object3d_surface>(object_->surfaces);
    for (uint64_t s = 0; s < object_->surfaces.items_count; ++s)
        trim_list(surfaces[s].polygons);
}

} // namespace glint
