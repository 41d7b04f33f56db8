/* The calls around a frame that a first program needs. On the window that
 * the engine opened:
 *
 *     while (!glint_window_should_close()) {
 *         glint_begin_frame();
 *         ...draw...
 *         glint_end_frame();
 *     }
 *
 * A host that reads the events itself (the mouse, more keys) polls SDL and
 * swaps `g_window` as before; these calls are a shorthand, not a loop the
 * library owns. */
#ifndef GLINT_WINDOW_H
#define GLINT_WINDOW_H

#include "glint_api.h"

GLINT_BEGIN_DECLS

/* Takes every pending SDL event and returns 1 when one of them asks to
 * close: the window closed (or the program asked to quit) or Escape pressed;
 * 0 otherwise. The other events are dropped. Before SDL has started there are
 * no events and the answer is 0. */
GLINT_API int glint_window_should_close(void);

/* Starts a frame: clears the colour and depth buffers (to the clear colour,
 * opaque black unless the host set another). Before OpenGL is ready it does
 * nothing but say so. */
GLINT_API void glint_begin_frame(void);

/* Ends a frame: shows what was drawn (swaps the engine's window). Without a
 * window of the engine's (the host made the context) it does nothing: the
 * host swaps its own window. */
GLINT_API void glint_end_frame(void);

GLINT_END_DECLS

#endif
