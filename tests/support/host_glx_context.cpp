/*
 * Builds an OpenGL context step by step with plain Xlib and GLX calls and takes it down again in
 * reverse. Each handle is stored as soon as it exists, so the constructor may return at any step
 * and the destructor releases just what was made. The success flag is set last, once the context
 * is current.
 */
#include "host_glx_context.h"

#include <GL/glew.h>
#include <GL/glx.h>

namespace glint_test {

// Defined here so that the header needs no X11 types; null or 0 means the step was not reached.
struct HostGlxContext::Handles {
    Display *display = nullptr;
    Colormap colormap = 0;
    Window window = 0;
    GLXContext context = nullptr;
};

using CreateContextAttribs = GLXContext (*)(Display *, GLXFBConfig, GLXContext, Bool, const int *);

// Returns null when nothing matches. The sizes are minimums and GLX sorts better matches first, so
// the first entry is taken. XFree releases only the array; the chosen config stays valid while the
// display is open.
static GLXFBConfig choose_config(Display *display)
{
    const int attributes[] = {GLX_X_RENDERABLE,
                              True,
                              GLX_DRAWABLE_TYPE,
                              GLX_WINDOW_BIT,
                              GLX_RENDER_TYPE,
                              GLX_RGBA_BIT,
                              GLX_RED_SIZE,
                              8,
                              GLX_GREEN_SIZE,
                              8,
                              GLX_BLUE_SIZE,
                              8,
                              GLX_DEPTH_SIZE,
                              24,
                              GLX_DOUBLEBUFFER,
                              True,
                              None};
    int count = 0;
    GLXFBConfig *configs = glXChooseFBConfig(display, DefaultScreen(display), attributes, &count);
    GLXFBConfig chosen = count > 0 ? configs[0] : nullptr;
    if (configs)
        XFree(configs);
    return chosen;
}

HostGlxContext::HostGlxContext() : handles_(std::make_unique<Handles>())
{
    Handles &h = *handles_;
    h.display = XOpenDisplay(nullptr);
    if (!h.display)
        return;
    GLXFBConfig config = choose_config(h.display);
    // The function is an extension, so it is looked up at run time instead of being linked.
    auto create = reinterpret_cast<CreateContextAttribs>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte *>("glXCreateContextAttribsARB")));
    if (!config || !create)
        return;
    XVisualInfo *visual = glXGetVisualFromFBConfig(h.display, config);
    if (!visual)
        return;
    Window root = RootWindow(h.display, visual->screen);
    // A window whose visual differs from its parent's needs a colormap made for that visual, or X
    // rejects XCreateWindow.
    h.colormap = XCreateColormap(h.display, root, visual->visual, AllocNone);
    XSetWindowAttributes window_attributes{};
    window_attributes.colormap = h.colormap;
    h.window = XCreateWindow(h.display, root, 0, 0, 32, 32, 0, visual->depth, InputOutput, visual->visual, CWColormap,
                             &window_attributes);
    // Only now, since the window needed the visual's depth and visual pointer.
    XFree(visual);
    const int context_attributes[] = {
        GLX_CONTEXT_MAJOR_VERSION_ARB,    3,   GLX_CONTEXT_MINOR_VERSION_ARB, 2, GLX_CONTEXT_PROFILE_MASK_ARB,
        GLX_CONTEXT_CORE_PROFILE_BIT_ARB, None};
    h.context = create(h.display, config, nullptr, True, context_attributes);
    current_ = h.context && glXMakeCurrent(h.display, h.window, h.context);
}

// The context is released from the thread before it is destroyed, and the display is closed last
// because the other calls go through it.
HostGlxContext::~HostGlxContext()
{
    Handles &h = *handles_;
    if (h.display) {
        glXMakeCurrent(h.display, None, nullptr);
        if (h.context)
            glXDestroyContext(h.display, h.context);
        if (h.window)
            XDestroyWindow(h.display, h.window);
        if (h.colormap)
            XFreeColormap(h.display, h.colormap);
        XCloseDisplay(h.display);
    }
}

} // namespace glint_test
