/* Saving what was drawn. */
#ifndef GLINT_SCREENSHOT_H
#define GLINT_SCREENSHOT_H

#include "glint_api.h"

#include <stdint.h>

GLINT_BEGIN_DECLS

/* Writes the colour of the current read framebuffer to `path` as an RGB PNG
 * (through SDL2_image), top row first, as it appears on screen. With the
 * default framebuffer bound for reading, that is its read buffer (the back
 * buffer of a double-buffered window: call it before swapping) at the size
 * of the engine's window, or of the viewport when the host made the context;
 * with a framebuffer object, its colour attachment 0 at that attachment's
 * size. The host's pixel-pack state is left as it was.
 * Returns 1 on success; 0 after a line on standard error naming the cause
 * (no path, OpenGL not ready, an empty framebuffer, a file not written). */
GLINT_API uint8_t glint_save_screenshot(const char *path);

GLINT_END_DECLS

#endif
