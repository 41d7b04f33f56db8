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

// For a load that fails without a message of its own: the line
// glint: KIND file "PATH" not loaded: REASON
// on standard error when the host turned load warnings on, else nothing.
void warn_load_failed(const char *kind, const char *path, const char *reason);
// The same, with the reason that errno holds (a failed open or read); call it
// before anything else can change errno.
void warn_load_failed_errno(const char *kind, const char *path);

} // namespace glint
