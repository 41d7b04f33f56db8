// glTF models written by the tests: .gltf with a .bin file or a data: URI, and .glb.
#include "gltf_files.h"

#include <algorithm>

namespace glint_test {

namespace {

// Least significant byte first, whatever the host's byte order: 0x0102 becomes 02 01 00 00.
void append_u32(std::string &out, uint32_t value)
{
    for (int i = 0; i < 4; i++)
        out += char(value >> (8 * i) & 0xff);
}

} // namespace

// The offset is taken before the append, and the zero padding keeps the next block aligned to 4.
// Adding 6 bytes to empty data returns 0 and leaves a size of 8, so size() includes padding.
size_t GltfData::add_bytes(const void *bytes, size_t size)
{
    const size_t offset = bytes_.size();
    bytes_.append(static_cast<const char *>(bytes), size);
    while (bytes_.size() % 4 != 0)
        bytes_ += '\0';
    return offset;
}

// Packs three bytes into 24 bits and cuts them into four 6-bit indices. The uint8_t casts stop
// bytes above 0x7f from being sign-extended into the group.
std::string base64(const std::string &bytes)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        uint32_t group = uint32_t(uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size())
            group |= uint32_t(uint8_t(bytes[i + 1])) << 8;
        if (i + 2 < bytes.size())
            group |= uint32_t(uint8_t(bytes[i + 2]));
        // A group of n bytes yields n + 1 characters and the rest is '='. The single byte 'M'
        // (0x4D) gives indices 19 and 16, so the text is "TQ==".
        const size_t given = std::min<size_t>(3, bytes.size() - i);
        for (size_t k = 0; k < 4; k++)
            text += k <= given ? kAlphabet[group >> (18 - 6 * k) & 63] : '=';
    }
    return text;
}

// The JSON is padded with spaces, which leave it valid, while `binary` goes in unpadded. Ten
// characters of JSON become 12, plus an 8-byte chunk header and the 12-byte file header: 32 bytes
// without a binary chunk.
std::string glb_bytes(const std::string &json, const std::string &binary)
{
    std::string padded_json = json;
    while (padded_json.size() % 4 != 0)
        padded_json += ' ';
    std::string chunks;
    append_u32(chunks, uint32_t(padded_json.size()));
    append_u32(chunks, 0x4E4F534A);
    chunks += padded_json;
    if (!binary.empty()) {
        append_u32(chunks, uint32_t(binary.size()));
        append_u32(chunks, 0x004E4942);
        chunks += binary;
    }
    std::string file = "glTF";
    append_u32(file, 2);
    append_u32(file, uint32_t(12 + chunks.size()));
    return file + chunks;
}

std::string write_gltf(const TempDir &dir, const std::string &name, const std::string &json, const GltfData &data,
                       GltfLayout layout)
{
    std::string buffer;
    if (data.size() > 0) {
        buffer = "\"buffers\":[{\"byteLength\":" + std::to_string(data.size());
        // Writes the .bin file as a side effect, then cuts the directory and its separator off the
        // returned path, so the URI is relative to the .gltf beside it.
        if (layout == GltfLayout::external_bin)
            buffer += ",\"uri\":\"" + dir.write(name + ".bin", data.bytes()).substr(dir.path().size() + 1) + "\"";
        else if (layout == GltfLayout::data_uri)
            buffer += ",\"uri\":\"data:application/octet-stream;base64," + base64(data.bytes()) + "\"";
        buffer += "}],";
    }
    // The buffers member ends in a comma and is placed directly after the first '{', so with data
    // present `json` needs at least one member of its own. For .glb no URI is written, which makes
    // the buffer refer to the binary chunk.
    const std::string document = "{" + buffer + json.substr(json.find('{') + 1);
    if (layout == GltfLayout::glb)
        return dir.write(name, glb_bytes(document, data.bytes()));
    return dir.write(name, document);
}

} // namespace glint_test
