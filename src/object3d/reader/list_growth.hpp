// The growth of a model's lists while a file is read: appending without a
// call per item, room reserved up front for large files and trimmed after.
#pragma once

#include "object3d.h"

#include <cstdint>
#include <cstdio>

namespace glint {

// A large model's lists fill hundreds of megabytes of fresh pages; allowing
// transparent huge pages for their blocks makes one page fault serve 2 MiB
// instead of 4 KiB. Only a hint: nothing changes where the system declines.
void advise_huge_pages(const t_mem_buffer &list);

// Appends one uninitialised item and returns it, null when the list cannot
// grow. Within capacity this is only a count increment; growth goes through
// add_uninitialised_item_to_buffer, so the capacities follow its doubling.
template <class T> T *append_item(t_mem_buffer &list)
{
    if (list.items_count < list.available_items_count)
        return static_cast<T *>(list.buffer) + list.items_count++;
    int32_t index = add_uninitialised_item_to_buffer(&list);
    if (index < 0)
        return nullptr;
    advise_huge_pages(list);
    return static_cast<T *>(list.buffer) + index;
}

template <class T> T *items(const t_mem_buffer &list) { return static_cast<T *>(list.buffer); }

// The capacity that growing a list one item at a time (doubling from 2)
// reaches for `count` items.
uint64_t doubling_capacity(uint64_t count);

// Room for `items` items (rounded up to a doubling capacity, at most the
// doubling's limit), when the list has less; nothing when memory runs out.
void reserve_list(t_mem_buffer &list, uint64_t items);

// Gives back the room beyond doubling_capacity(items_count).
void trim_list(t_mem_buffer &list);

// Growing a list from 2 items by doubling copies it at every step that the
// allocator cannot extend in place, which for a large model costs more than
// the parsing of its numbers. So the big lists get room, up front, for the
// counts that a file of this size typically holds (room that stays unused is
// never touched, so it costs address space only), and afterwards every list
// is trimmed to the capacity that the doubling from 2 would have reached:
// the object is the same, item for item and capacity for capacity.
class ListReservations {
public:
    ListReservations(t_object3d *object, FILE *file);
    ListReservations(const ListReservations &) = delete;
    ListReservations &operator=(const ListReservations &) = delete;
    ~ListReservations();

private:
    t_object3d *object_;
};

} // namespace glint
