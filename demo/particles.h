/* The demo's spark fountain: a particle emitter on a corner of the model's
 * floor, animated on the GPU by a program of the demo's own. Needs the
 * engine started. */
#ifndef GLINT_DEMO_PARTICLES_H
#define GLINT_DEMO_PARTICLES_H

#include "stats.h"

int particles_load(const char *assets);

/* Spawns the sparks of a step of `dt` seconds ending at `time`. */
void particles_step(float time, float dt);

/* Draws the sparks alive at `time` through `mvp` (the model's row-major
 * projection x view x model matrix) into the current viewport, after the
 * model so the model hides the sparks behind it. */
void particles_draw(const float *mvp, float time, demo_draws *draws);

void particles_free(void);

#endif
