// Screenshots: the read frame buffer's pixels, top row first, saved as a PNG file.
#include "glint_screenshot.h"

#include "core/gl_ready.hpp"
#include "engine.h"
#include "texture/surface.hpp"
#include "util/log.hpp"

#include <cstring>
#include <vector>

namespace {

// A default Size of 0 x 0 stands for "no image to read"; glint_save_screenshot refuses it before
// any pixel is asked for.
struct Size {
    GLint width = 0;
    GLint height = 0;
};

// Tightly packed rows into client memory for the life of the object; the
// host's pack settings and pack buffer come back afterwards.
class ScopedPackState {
public:
    // Each setting is saved before it is overwritten. Alignment becomes 1 so that rows of 3-byte
    // pixels get no padding: 5 pixels take 15 bytes, where an alignment of 4 would make OpenGL
    // write 16 and overrun the vector.
    ScopedPackState()
    {
        for (Setting &setting : settings_) {
            glGetIntegerv(setting.name, &setting.saved);
            glPixelStorei(setting.name, setting.name == GL_PACK_ALIGNMENT ? 1 : 0);
        }
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &pack_buffer_);
        // While a pack buffer is bound, glReadPixels takes its pointer argument as an offset into
        // that buffer and not as client memory.
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    }
    ~ScopedPackState()
    {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, GLuint(pack_buffer_));
        for (const Setting &setting : settings_)
            glPixelStorei(setting.name, setting.saved);
    }
    ScopedPackState(const ScopedPackState &) = delete;
    ScopedPackState &operator=(const ScopedPackState &) = delete;

private:
    struct Setting {
        GLenum name;
        GLint saved;
    };
    // The second values are placeholders until the constructor stores the host's own settings in
    // them.
    Setting settings_[4] = {
        {GL_PACK_ALIGNMENT, 4}, {GL_PACK_ROW_LENGTH, 0}, {GL_PACK_SKIP_PIXELS, 0}, {GL_PACK_SKIP_ROWS, 0}};
    GLint pack_buffer_ = 0;
};

// The size can only be queried through the binding point, so the texture is bound for the query
// and the previous one put back. The level matters: level 1 of a 512 x 256 texture is 256 x 128.
Size texture_level_size(GLuint texture, GLint level)
{
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, texture);
    Size size;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &size.width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &size.height);
    glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    return size;
}

Size renderbuffer_size(GLuint renderbuffer)
{
    GLint previous = 0;
    glGetIntegerv(GL_RENDERBUFFER_BINDING, &previous);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    Size size;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &size.width);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &size.height);
    glBindRenderbuffer(GL_RENDERBUFFER, GLuint(previous));
    return size;
}

// Asks about GL_READ_FRAMEBUFFER, the binding that glReadPixels reads from, which can differ from
// the one being drawn to.
GLint read_attachment_parameter(GLenum attachment, GLenum parameter)
{
    GLint value = 0;
    glGetFramebufferAttachmentParameteriv(GL_READ_FRAMEBUFFER, attachment, parameter, &value);
    return value;
}

// The size of the image that the read buffer of a framebuffer object names.
Size attachment_size()
{
    GLint read_buffer = GL_NONE;
    glGetIntegerv(GL_READ_BUFFER, &read_buffer);
    if (read_buffer == GL_NONE)
        return {};
    // For a framebuffer object the read buffer is a colour attachment's own enum value, so it can
    // be passed on as the attachment to query.
    const auto attachment = GLenum(read_buffer);
    const GLint type = read_attachment_parameter(attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE);
    const auto name = GLuint(read_attachment_parameter(attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME));
    if (type == GL_TEXTURE)
        return texture_level_size(name, read_attachment_parameter(attachment, GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LEVEL));
    if (type == GL_RENDERBUFFER)
        return renderbuffer_size(name);
    // Nothing is attached there, so the empty size makes the caller report a failure.
    return {};
}

// The engine's window has a known size; a host's context shows its viewport.
Size default_framebuffer_size()
{
    Size size;
    if (g_window) {
        // The drawable size is in pixels, as glReadPixels counts; the window size can be smaller
        // on a high-density display.
        SDL_GL_GetDrawableSize(g_window, &size.width, &size.height);
        return size;
    }
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The viewport is x, y, width, height, so the size is in elements 2 and 3.
    return {viewport[2], viewport[3]};
}

Size read_framebuffer_size()
{
    GLint framebuffer = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &framebuffer);
    return framebuffer ? attachment_size() : default_framebuffer_size();
}

// OpenGL returns the bottom row first; the image file wants the top row first.
glint::ScopedSurface read_pixels_top_row_first(Size size)
{
    // Widened before multiplying, so that the byte counts are not computed in int. Both sides must
    // be positive, which glint_save_screenshot has checked.
    const size_t row_bytes = size_t(size.width) * 3;
    std::vector<unsigned char> rows(row_bytes * size_t(size.height));
    {
        // The inner block ends the pack state right after the read, so the host's settings are
        // back before SDL is called.
        ScopedPackState pack;
        glReadPixels(0, 0, size.width, size.height, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    }
    glint::ScopedSurface image(SDL_CreateRGBSurfaceWithFormat(0, size.width, size.height, 24, SDL_PIXELFORMAT_RGB24));
    if (!image)
        return image;
    auto *pixels = static_cast<unsigned char *>(image->pixels);
    // Rows are copied singly because the surface's pitch may include padding that `rows` lacks: 5
    // pixels are 15 bytes here but can be 16 in the surface. With a height of 4, image row 0 comes
    // from row 3 of the read and row 3 from row 0.
    for (GLint y = 0; y < size.height; ++y)
        memcpy(pixels + size_t(y) * size_t(image->pitch), rows.data() + size_t(size.height - 1 - y) * row_bytes,
               row_bytes);
    return image;
}

} // namespace

uint8_t glint_save_screenshot(const char *path)
{
    if (!path) {
        glint::log_text(GLINT_LOG_STDERR, "glint_save_screenshot: no file name\n");
        return 0;
    }
    if (!glint::gl_ready(__func__))
        return 0;
    const Size size = read_framebuffer_size();
    if (size.width <= 0 || size.height <= 0) {
        glint::log_format(GLINT_LOG_STDERR, "glint_save_screenshot: nothing to read for %s\n", path);
        return 0;
    }
    const auto image = read_pixels_top_row_first(size);
    // A null image skips the save; either way SDL's error holds the reason that is logged.
    if (!image || IMG_SavePNG(image.get(), path) != 0) {
        glint::log_format(GLINT_LOG_STDERR, "glint_save_screenshot: could not write %s: %s\n", path, SDL_GetError());
        return 0;
    }
    return 1;
}
