// Internal: the line handling that the sprite state reader and the level
// reader share.
#pragma once

#include "text_utils.h"

#include <cctype>
#include <cstdio>
#include <string_view>

namespace glint {

// The first whitespace-delimited word of `line`, which starts with a
// non-space character (a trimmed line).
inline std::string_view first_word(const char *line)
{
    size_t length = 0;
    while (line[length] && !isspace(static_cast<unsigned char>(line[length])))
        ++length;
    return {line, length};
}

// Lines of a text file as fgets with a buffer of N bytes returns them: a
// line longer than N - 1 bytes comes in pieces, each a line of its own.
template <size_t N> class LineBuffer {
public:
    // The next piece as it stands, or null at the end of the file.
    char *next_raw(FILE *file) { return fgets(text_, N, file); }

    // The next piece trimmed of white space and not empty, or null at the end
    // of the file.
    char *next_non_empty(FILE *file)
    {
        while (next_raw(file))
            if (*trim(text_))
                return text_;
        return nullptr;
    }

private:
    char text_[N];
};

} // namespace glint
