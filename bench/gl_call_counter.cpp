// Counting wrappers of the OpenGL calls that the 2D and text drawers make.
#include "gl_call_counter.h"

#include <GL/glew.h>
#include <dlfcn.h>

namespace {

// Running totals shared by all the wrappers. They are not reset; count_gl_calls works with
// differences.
GlCallCount counted;

// Only the specialisation below is defined. It splits a function pointer type into result and
// arguments, and having Slot as a parameter gives each GLEW pointer its own `real` and `call`.
template <typename Pointer, Pointer *Slot, int Kind> struct Counting;
template <typename R, typename... A, R(GLAPIENTRY **Slot)(A...), int Kind>
struct Counting<R(GLAPIENTRY *)(A...), Slot, Kind> {
    static inline R(GLAPIENTRY *real)(A...) = nullptr;
    static R GLAPIENTRY call(A... arguments)
    {
        ++counted.calls;
        // The comparisons add 0 or 1: kind 1 also counts as a draw, kind 2 as a lookup, and kind 0
        // only as a call.
        counted.draws += Kind == 1;
        counted.lookups += Kind == 2;
        return real(arguments...);
    }
    static void install()
    {
        // Makes a repeated install harmless. Without the check, `real` would be set to `call`
        // itself and the wrapper would recurse endlessly.
        if (real == nullptr) {
            real = *Slot;
            *Slot = &call;
        }
    }
};

// Pastes the name onto GLEW's prefix, so BindBuffer wraps the pointer __glewBindBuffer.
#define COUNTED(name, kind) Counting<decltype(__glew##name), &__glew##name, kind>::install()

// The libGL entry point `name`, looked up once.
template <typename Function> Function *next_definition(const char *name)
{
    // RTLD_NEXT searches the objects loaded after this one, which skips the definitions below. A
    // plain lookup could find the wrapper again.
    return reinterpret_cast<Function *>(dlsym(RTLD_NEXT, name));
}

} // namespace

void install_gl_call_counter()
{
    COUNTED(BindVertexArray, 0);
    COUNTED(UseProgram, 0);
    COUNTED(BindBuffer, 0);
    COUNTED(BufferData, 0);
    COUNTED(BufferSubData, 0);
    COUNTED(VertexAttribPointer, 0);
    COUNTED(EnableVertexAttribArray, 0);
    COUNTED(DisableVertexAttribArray, 0);
    COUNTED(GenBuffers, 0);
    COUNTED(ActiveTexture, 0);
    COUNTED(Uniform1i, 0);
    COUNTED(Uniform1f, 0);
    COUNTED(Uniform2f, 0);
    COUNTED(Uniform4f, 0);
    COUNTED(UniformMatrix4fv, 0);
    // Counts as one draw per call, however many ranges it is given.
    COUNTED(MultiDrawArrays, 1);
    COUNTED(GetUniformLocation, 2);
    COUNTED(GetAttribLocation, 2);
}

GlCallCount count_gl_calls(const std::function<void()> &work)
{
    // Subtracting a snapshot lets measurements follow one another or nest: totals going from 40 to
    // 47 report 7 calls.
    const GlCallCount before = counted;
    work();
    return {counted.calls - before.calls, counted.draws - before.draws, counted.lookups - before.lookups};
}

// OpenGL 1.1: the library links these from libGL, and the program's own
// definitions come first.
extern "C" {

void GLAPIENTRY glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    // A static local, so the symbol search happens on the first call only and later calls just
    // forward.
    static auto *real = next_definition<void(GLenum, GLint, GLsizei)>("glDrawArrays");
    ++counted.calls;
    ++counted.draws;
    real(mode, first, count);
}

void GLAPIENTRY glDrawElements(GLenum mode, GLsizei count, GLenum type, const void *indices)
{
    static auto *real = next_definition<void(GLenum, GLsizei, GLenum, const void *)>("glDrawElements");
    ++counted.calls;
    ++counted.draws;
    real(mode, count, type, indices);
}

void GLAPIENTRY glBindTexture(GLenum target, GLuint texture)
{
    static auto *real = next_definition<void(GLenum, GLuint)>("glBindTexture");
    ++counted.calls;
    real(target, texture);
}

void GLAPIENTRY glTexParameteri(GLenum target, GLenum name, GLint value)
{
    static auto *real = next_definition<void(GLenum, GLenum, GLint)>("glTexParameteri");
    ++counted.calls;
    real(target, name, value);
}

// State queries such as this one and glIsEnabled raise `calls` but not `lookups`, which is kept
// for uniform and attribute locations.
void GLAPIENTRY glGetIntegerv(GLenum name, GLint *values)
{
    static auto *real = next_definition<void(GLenum, GLint *)>("glGetIntegerv");
    ++counted.calls;
    real(name, values);
}

GLboolean GLAPIENTRY glIsEnabled(GLenum capability)
{
    static auto *real = next_definition<GLboolean(GLenum)>("glIsEnabled");
    ++counted.calls;
    return real(capability);
}

void GLAPIENTRY glEnable(GLenum capability)
{
    static auto *real = next_definition<void(GLenum)>("glEnable");
    ++counted.calls;
    real(capability);
}

void GLAPIENTRY glDisable(GLenum capability)
{
    static auto *real = next_definition<void(GLenum)>("glDisable");
    ++counted.calls;
    real(capability);
}

void GLAPIENTRY glPointSize(GLfloat size)
{
    static auto *real = next_definition<void(GLfloat)>("glPointSize");
    ++counted.calls;
    real(size);
}

} // extern "C"
