/* t_map: items kept by name in a singly linked list.
 *
 * A list is referred to by its first node, the head; an empty list is a head
 * whose name and data are null (what create_map returns). Items keep the order
 * in which they were added, names are compared byte by byte (case-sensitive)
 * and a name may be present more than once: lookups find the first.
 *
 * Ownership: the list owns its nodes and its private copies of the names;
 * the stored items are handed to the caller's release function by
 * delete_item_from_map and free_map. The release function is called only for
 * non-null items, so it must be given whenever an item is not null. */
#ifndef GLINT_MAP_H
#define GLINT_MAP_H

#include "glint_api.h"

GLINT_BEGIN_DECLS

typedef struct t_map {
    void *data;         /* the stored item */
    char *name;         /* the key, a heap copy; null only in an empty head */
    struct t_map *next; /* the following node, null at the end */
} t_map;

/* A new empty list, or null when it cannot be allocated. */
GLINT_API t_map *create_map(void);

/* Appends `data` under a copy of `name` and returns the node that holds it:
 * the head itself when the list was empty, else a new last node. No check
 * for an equal name is made. Returns null, with the list unchanged, when the
 * node or the name copy cannot be allocated. `map` must not be null (make a
 * new list with create_map after deleting every item). */
GLINT_API t_map *add_item_to_map(t_map *map, const char *name, void *data);

/* The data of the first node named `name`, or null (also for a null or an
 * empty list). */
GLINT_API void *get_data_from_map(const t_map *map, const char *name);

/* Removes every node named `name`, passing each non-null item to
 * `free_data_function`. Updates *map when the head goes; removing every node
 * leaves *map null. A null *map is left as it is. */
GLINT_API void delete_item_from_map(t_map **map, const char *name, void (*free_data_function)(void *));

/* Releases the whole list, passing each non-null item to
 * `free_data_function` in list order. A null list does nothing. */
GLINT_API void free_map(t_map *map, void (*free_data_function)(void *));

GLINT_END_DECLS

#endif
