// The log callback, the default writer to standard output and error, and the load warnings.
#include "glint_log.h"

#include "util/log.hpp"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

void write_to_stream(glint_log_stream stream, const char *message, void *)
{
    fputs(message, stream == GLINT_LOG_STDERR ? stderr : stdout);
}

// Never null: the setter puts write_to_stream in place of a null callback, so log_text calls it
// unchecked.
glint_log_callback log_callback = write_to_stream;
void *log_user_data = nullptr;
bool load_warnings = false;

// What vsprintf would write; a text it cannot format is empty.
std::string formatted(const char *format, va_list args)
{
    va_list measuring;
    // The measuring pass uses up the list it is given, so it runs on a copy and `args` stays fresh
    // for the writing pass.
    va_copy(measuring, args);
    const int length = vsnprintf(nullptr, 0, format, measuring);
    va_end(measuring);
    if (length <= 0)
        return {};
    std::string text(static_cast<size_t>(length), '\0');
    // The size passed counts the terminator: "abc" measures 3, so 4 is passed and the null lands
    // on the string's own.
    vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

} // namespace

void glint_set_log_callback(glint_log_callback callback, void *user_data)
{
    log_callback = callback ? callback : write_to_stream;
    // Going back to the default writer also drops the host's pointer.
    log_user_data = callback ? user_data : nullptr;
}

void glint_set_load_warnings(int enabled) { load_warnings = enabled != 0; }

namespace glint {

void log_text(glint_log_stream stream, const char *text) { log_callback(stream, text, log_user_data); }

void log_format(glint_log_stream stream, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string message = formatted(format, args);
    va_end(args);
    // An empty or unformattable message never reaches the callback.
    if (!message.empty())
        log_text(stream, message.c_str());
}

bool log_is_redirected() { return log_callback != write_to_stream; }

void warn_load_failed(const char *kind, const char *path, const char *reason)
{
    // Printing a null pointer with %s is undefined, so a null path is replaced by a text.
    if (load_warnings)
        log_format(GLINT_LOG_STDERR, "glint: %s file \"%s\" not loaded: %s\n", kind, path ? path : "(null)", reason);
}

void warn_load_failed_errno(const char *kind, const char *path)
{
    const int error = errno;
    warn_load_failed(kind, path, strerror(error));
}

} // namespace glint
