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

} // namespace glint
