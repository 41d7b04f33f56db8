// Internal: what the image header readers share: random access to an image's bytes, in memory or in a file, and the
// results.
#pragma once

#include "texture/image_header.hpp"

#include <sys/types.h>

#include <cstdio>
#include <cstring>

namespace glint::image_header {

// Random access to an image's bytes, a few at a time.
class Bytes {
public:
    virtual ~Bytes() = default;
    virtual uint64_t size() const = 0;
    // Copies `count` bytes (a few, never more than a file window holds)
    // from `offset` on into `out`; false when they are not all there.
    virtual bool read(uint64_t offset, void *out, size_t count) = 0;
};

class MemoryBytes final : public Bytes {
public:
    MemoryBytes(const void *data, size_t size) : data_(static_cast<const unsigned char *>(data)), size_(size) {}
    uint64_t size() const override { return size_; }
    bool read(uint64_t offset, void *out, size_t count) override
    {
        if (offset > size_ || count > size_ - offset)
            return false;
        memcpy(out, data_ + offset, count);
        return true;
    }

private:
    const unsigned char *data_;
    size_t size_;
};

// A regular file read through a window of its own, so that a walk over the
// bytes between JPEG markers costs no system call a byte.
class FileBytes final : public Bytes {
public:
    FileBytes(FILE *file, uint64_t size) : file_(file), size_(size) {}
    uint64_t size() const override { return size_; }
    bool read(uint64_t offset, void *out, size_t count) override
    {
        if (offset < window_start_ || offset + count > window_start_ + window_length_) {
            if (fseeko(file_, off_t(offset), SEEK_SET) != 0)
                return false;
            window_start_ = offset;
            window_length_ = fread(window_, 1, sizeof window_, file_);
        }
        if (offset + count > window_start_ + window_length_)
            return false;
        memcpy(out, window_ + (offset - window_start_), count);
        return true;
    }

private:
    FILE *file_;
    uint64_t size_;
    unsigned char window_[4096];
    uint64_t window_start_ = 0;
    size_t window_length_ = 0;
};

inline uint32_t big_endian_16(const unsigned char *bytes) { return uint32_t(bytes[0]) << 8 | uint32_t(bytes[1]); }

inline uint32_t big_endian_32(const unsigned char *bytes)
{
    return big_endian_16(bytes) << 16 | big_endian_16(bytes + 2);
}

inline ImageHeader sized(uint32_t width, uint32_t height, const char *damage = nullptr)
{
    return {ImageHeader::Status::sized, width, height, damage};
}

inline ImageHeader damaged(const char *why) { return {ImageHeader::Status::damaged, 0, 0, why}; }

inline uint32_t little_endian_16(const unsigned char *bytes) { return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8; }

inline uint32_t little_endian_32(const unsigned char *bytes)
{
    return little_endian_16(bytes) | little_endian_16(bytes + 2) << 16;
}

// The headers of the formats other than PNG and JPEG that SDL2_image tells
// by their first bytes (BMP, GIF, QOI, WebP, PNM); `unknown` for any other.
ImageHeader read_other_header(Bytes &bytes);
// A TGA header, which SDL2_image reads for every file named "*.tga" in any
// case, whatever its bytes.
ImageHeader read_tga_header(Bytes &bytes);
// Whether the TGA fields that tell the layout hold values SDL2_image's TGA
// decoder takes (colour map type 0 or 1; image type 1, 2, 3, 9, 10 or 11; 8,
// 15, 16, 24 or 32 bits per pixel): the only sign of a TGA's bytes, which
// carry no signature.
bool has_tga_fields(Bytes &bytes);

} // namespace glint::image_header
