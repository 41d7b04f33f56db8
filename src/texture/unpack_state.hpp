// Internal: the pixel unpack settings the texture uploads need, set for one upload and the host's put back after it.
#pragma once

#include <GL/glew.h>

#include <cstddef>

namespace glint {

// While alive, OpenGL reads the pixels of an upload from client memory as
// the loaders lay them out: rows `row_length` pixels apart (0: as wide as
// the image) starting on `alignment`-byte boundaries, from the first row and
// the first pixel, and from the pointer itself, not from a pixel unpack
// buffer the host left bound. Whatever the host had set for its own uploads
// comes back afterwards.
class ScopedUnpackState {
public:
    ScopedUnpackState(GLint alignment, GLint row_length)
    {
        for (size_t i = 0; i < kSettings; ++i)
            glGetIntegerv(kNames[i], &saved_[i]);
        glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &saved_buffer_);
        const GLint wanted[kSettings] = {alignment, row_length, 0, 0};
        for (size_t i = 0; i < kSettings; ++i)
            glPixelStorei(kNames[i], wanted[i]);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    }
    ~ScopedUnpackState()
    {
        for (size_t i = 0; i < kSettings; ++i)
            glPixelStorei(kNames[i], saved_[i]);
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(saved_buffer_));
    }
    ScopedUnpackState(const ScopedUnpackState &) = delete;
    ScopedUnpackState &operator=(const ScopedUnpackState &) = delete;

private:
    static constexpr size_t kSettings = 4;
    static constexpr GLenum kNames[kSettings] = {GL_UNPACK_ALIGNMENT, GL_UNPACK_ROW_LENGTH, GL_UNPACK_SKIP_ROWS,
                                                 GL_UNPACK_SKIP_PIXELS};
    GLint saved_[kSettings] = {};
    GLint saved_buffer_ = 0;
};

} // namespace glint
