// The glTF reader's refusal: a printf-formatted reason thrown as a Failure.
#include "object3d/gltf/failure.hpp"

#include <cstdarg>
#include <cstdio>

namespace glint::gltf {

void refuse(const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    char text[512];
    vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    throw Failure{text};
}

} // namespace glint::gltf
