// The named item list: adding, finding, deleting and freeing items by name.
#include "map.h"

#include <cstdlib>
#include <cstring>

namespace {

// A head fresh from create_map has no name yet, and strcmp must not be given null.
bool has_name(const t_map *node, const char *name) { return node->name && strcmp(node->name, name) == 0; }

char *copy_of(const char *name)
{
    size_t size = strlen(name) + 1;
    char *copy = static_cast<char *>(malloc(size));
    if (copy)
        memcpy(copy, name, size);
    return copy;
}

// The callback frees only the data, and is not called for null data; the name copy and the node
// are freed here.
void release_node(t_map *node, void (*free_data_function)(void *))
{
    if (node->data)
        free_data_function(node->data);
    free(node->name);
    free(node);
}

t_map *last_node(t_map *map)
{
    while (map->next)
        map = map->next;
    return map;
}

} // namespace

// The zeroed head has a null name, which marks it as unused until add_item_to_map fills it.
t_map *create_map(void) { return static_cast<t_map *>(calloc(1, sizeof(t_map))); }

t_map *add_item_to_map(t_map *map, const char *name, void *data)
{
    // Everything is allocated before the list is touched, so a failure
    // leaves it as it was.
    bool into_head = map->name == nullptr;
    t_map *node = into_head ? map : static_cast<t_map *>(calloc(1, sizeof(t_map)));
    if (!node)
        return nullptr;
    char *name_copy = copy_of(name);
    if (!name_copy) {
        // An unused head belongs to the caller's list, so only a node allocated here is freed.
        if (!into_head)
            free(node);
        return nullptr;
    }
    node->name = name_copy;
    node->data = data;
    // A filled head is already the list; appending it would link it to itself.
    if (!into_head)
        last_node(map)->next = node;
    return node;
}

// Adding does not check for duplicates, so the item added first under a name is the one found.
void *get_data_from_map(const t_map *map, const char *name)
{
    for (; map; map = map->next)
        if (has_name(map, name))
            return map->data;
    return nullptr;
}

// Removes every item of that name. Deleting B from A, B, B, C keeps A as `kept` while its link
// moves to the second B, then to C. With no kept node before it, a removal moves the caller's head
// pointer, to null once the list is empty.
void delete_item_from_map(t_map **map, const char *name, void (*free_data_function)(void *))
{
    t_map *kept = nullptr;
    for (t_map *node = *map, *next; node; node = next) {
        next = node->next;
        if (!has_name(node, name)) {
            kept = node;
            continue;
        }
        release_node(node, free_data_function);
        if (kept)
            kept->next = next;
        else
            *map = next;
    }
}

void free_map(t_map *map, void (*free_data_function)(void *))
{
    for (t_map *next; map; map = next) {
        next = map->next;
        release_node(map, free_data_function);
    }
}
