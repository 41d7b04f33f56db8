/* The demo's 2D strip: a tile level scrolling under a sprite that walks and
 * jumps by itself, in front of a background that scrolls at half speed.
 * Needs the engine started with screen bounds that match the window. */
#ifndef GLINT_DEMO_SCENE2D_H
#define GLINT_DEMO_SCENE2D_H

#include "stats.h"

/* Loads the tile atlas, the level, the sprite sheet and its states and the
 * background from `assets`. Returns 1 on success; prints what failed. */
int scene2d_load(const char *assets);

/* One step of the sprite's walk (the sprite moves per step, 60 steps a
 * second) and of its animation, `dt` seconds long. */
void scene2d_step(float dt);

/* Draws the strip along the bottom of the window. */
void scene2d_draw(demo_draws *draws);

void scene2d_free(void);

#endif
