// Internal: a FILE* that closes itself, so no early return leaks a handle.
#pragma once

#include <cstdio>

namespace glint {

class ScopedFile {
public:
    ScopedFile(const char *path, const char *mode) : file_(fopen(path, mode)) {}
    ~ScopedFile()
    {
        if (file_)
            fclose(file_);
    }
    ScopedFile(const ScopedFile &) = delete;
    ScopedFile &operator=(const ScopedFile &) = delete;

    explicit operator bool() const { return file_ != nullptr; }
    FILE *get() const { return file_; }

private:
    FILE *file_;
};

} // namespace glint
