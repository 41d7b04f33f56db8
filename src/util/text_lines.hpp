// Internal: the line handling that the sprite state reader and the level
// reader share.
#pragma once

#include "text_utils.h"

#include <cstdio>
#include <string_view>

namespace glint {

// White space as isspace has it in the "C" locale: space, \t, \n, \v, \f,
// \r. The readers split words by it whatever locale the host has set.
inline bool is_c_space(char c) { return c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t'; }

// The first word of `text`, as "%s" reads it: after any white space, up to
// the next white space or the end; empty when there is none. (The sprite and
// level readers pass trimmed lines, which start with their word.)
inline std::string_view first_word(const char *text)
{
    while (is_c_space(*text))
        ++text;
    size_t length = 0;
    while (text[length] && !is_c_space(text[length]))
        ++length;
    return {text, length};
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
