/* The library's messages, and how a host receives them.
 *
 * Every diagnostic line the library prints (start-up failures, shader and
 * texture errors, OpenGL errors, print_log, the "OpenGL is not ready" lines,
 * failed precondition checks) passes through one callback. The default
 * callback writes the text unchanged to the stream named, standard output or
 * standard error, exactly as the library does without a hook. A host routes
 * the messages to its own log, or silences them with a callback that does
 * nothing.
 *
 * The dump functions (dump_vector3, dump_matrix4x4, object3d_dump, ...) are
 * output the host asks for, not messages: they always write to standard
 * output.
 *
 * The callback runs on the thread that called into the library (the one
 * holding the OpenGL context). It is not guarded: set it before other calls.
 */
#ifndef GLINT_LOG_H
#define GLINT_LOG_H

#include "glint_api.h"

GLINT_BEGIN_DECLS

/* The stream a message goes to by default. */
typedef enum glint_log_stream { GLINT_LOG_STDOUT = 1, GLINT_LOG_STDERR = 2 } glint_log_stream;

/* `message` is the exact text, its line end included; it is only valid
 * during the call. */
typedef void (*glint_log_callback)(glint_log_stream stream, const char *message, void *user_data);

/* Sends every later message to `callback` with `user_data`. A null callback
 * restores the default (the streams). */
GLINT_API void glint_set_log_callback(glint_log_callback callback, void *user_data);

/* Turns on (`enabled` nonzero) or off (0, the default) a warning for every
 * load that otherwise fails without a word. Each such load (an empty or null
 * result, a state or level left unfilled) then writes one line to standard
 * error, through the callback like every other message, naming the kind of
 * file, the file and the reason:
 *   glint: OBJ file "ship.obj" not loaded: No such file or directory
 *   glint: OBJ file "notes.txt" not loaded: no faces or lines
 *   glint: MTL file "./ship.mtl" not loaded: no material "hull"
 *   glint: TGA file "sky.tga" not loaded: image type 10, not uncompressed true colour (2)
 * for OBJ, MTL, TGA, level, sprite state and shader files. Loads that
 * already print a message (PNG and JPEG images, cube maps, a shader source
 * that load_shader cannot read) print only that. Off (0) by default: the
 * library's output stays as it is described everywhere else. */
GLINT_API void glint_set_load_warnings(int enabled);

GLINT_END_DECLS

#endif
