/* What the demo shows in its overlay: the draw calls of the last frame and
 * what the model preparation measured. */
#ifndef GLINT_DEMO_STATS_H
#define GLINT_DEMO_STATS_H

typedef struct demo_draws {
    int sky, model, highlight, particles, swatches, background, level, sprite, text;
} demo_draws;

typedef struct demo_model_info {
    int materials, textures, triangles;
    int vertices_loaded, vertices_welded;
    /* The surfaces as a shell of uniform density: their area and its centre. */
    float area, centre_of_mass[3];
    /* Misses per triangle of a cache of DEMO_CACHE_SIZE entries, in the
     * file's order, after welding, after sorting. */
    float miss_ratio_loaded, miss_ratio_welded, miss_ratio_sorted;
} demo_model_info;

/* The picked triangle: its material's name and its index within the
 * surface, or material null when the mouse is over no triangle. */
typedef struct demo_pick {
    const char *material;
    int polygon;
} demo_pick;

enum { DEMO_CACHE_SIZE = 16 };

#endif
