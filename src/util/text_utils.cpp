// Text helpers: whole-file reads, trimming, and the debug log.
#include "text_utils.h"

#include "internal/scoped_file.hpp"
#include "util/log.hpp"
#include "util/text_file.hpp"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

namespace glint {

char *read_text_file(const char *path, const char **why_not)
{
    const char *ignored;
    const char *&reason = why_not ? *why_not : ignored;
    if (!path) {
        reason = "no file name";
        return nullptr;
    }
    glint::ScopedFile file(path, "rt");
    if (!file) {
        reason = strerror(errno);
        return nullptr;
    }
    struct stat info;
    if (fstat(fileno(file.get()), &info) == 0 && S_ISDIR(info.st_mode)) {
        reason = strerror(EISDIR); // opens for reading, but has no text
        return nullptr;
    }
    if (fseek(file.get(), 0, SEEK_END) != 0) {
        reason = "its size cannot be told";
        return nullptr;
    }
    long size = ftell(file.get());
    // The size is kept in 32 bits; larger files are refused, not truncated.
    if (size <= 0 || size > INT_MAX) {
        reason = size == 0 ? "empty" : "larger than 2 GiB, or its size cannot be told";
        return nullptr;
    }
    rewind(file.get());
    char *text = static_cast<char *>(malloc(static_cast<size_t>(size) + 1));
    if (!text) {
        reason = "out of memory";
        return nullptr;
    }
    size_t count = fread(text, 1, static_cast<size_t>(size), file.get());
    // A read that fails (a directory, whose size some file systems report)
    // is no text.
    if (ferror(file.get())) {
        reason = strerror(errno);
        free(text);
        return nullptr;
    }
    text[count] = '\0';
    return text;
}

} // namespace glint

char *text_file_read(const char *fname) { return glint::read_text_file(fname, nullptr); }

static bool is_space(char c) { return isspace(static_cast<unsigned char>(c)) != 0; }

char *trim(char *str)
{
    if (!str || !*str)
        return str;
    char *front = str;
    while (*front && is_space(*front))
        ++front;
    char *end = front + strlen(front);
    while (end > front && is_space(end[-1]))
        --end;
    *end = '\0';
    if (front != str)
        memmove(str, front, static_cast<size_t>(end - front) + 1);
    return str;
}

char *trimr_rn(char *str)
{
    if (!str || !*str)
        return str;
    for (size_t n = strlen(str); n > 0 && (str[n - 1] == '\r' || str[n - 1] == '\n'); --n)
        str[n - 1] = '\0';
    return str;
}

void print_log(const char *format, ...)
{
    char message[1024];
    va_list args;
    va_start(args, format);
    // vsnprintf cuts at the buffer's size, so long messages end at 1023 characters.
    int written = vsnprintf(message, sizeof message, format, args);
    va_end(args);
    if (written < 0)
        message[0] = '\0';
    glint::log_format(GLINT_LOG_STDERR, "[DEBUG]***:%s:***\n", trimr_rn(message));
}
