// The failure every part of the glTF reader reports, as an exception that
// glint_load_gltf turns into its one message.
#pragma once

#include <string>

namespace glint::gltf {

// Why a model is refused; glint_load_gltf prints it after the file's name.
struct Failure {
    std::string reason;
};

// Throws a Failure whose reason is formatted like printf.
[[noreturn]] void refuse(const char *format, ...) __attribute__((format(printf, 1, 2)));

} // namespace glint::gltf
