// The one way the library's messages leave it: through the host's log
// callback, or by default to standard output or standard error.
#pragma once

#include "glint_log.h"

namespace glint {

// Passes `text` unchanged to the log callback.
void log_text(glint_log_stream stream, const char *text);

// Formats like printf and passes the result to the log callback.
void log_format(glint_log_stream stream, const char *format, ...) __attribute__((format(printf, 2, 3)));

// Whether a host has set a callback of its own.
bool log_is_redirected();

// Whether the OpenGL entry points that the library calls beyond OpenGL 1.1
// are loaded (GLEW initialised on a current context).
bool gl_entry_points_loaded();

// The check at the start of every exported function that needs OpenGL:
// true when it is ready; otherwise one line naming `function` goes to
// standard error and the function returns its failure value.
bool gl_ready(const char *function);

} // namespace glint
