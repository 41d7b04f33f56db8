// libFuzzer target: the text helpers on every input taken as a text (up to
// its first NUL byte) and as a file. trim and trimr_rn must leave the
// expected part of the text in the same buffer, dirpath the directory part,
// and text_file_read the file's bytes.

#include "file_utils.h"
#include "fuzz_support.hpp"
#include "text_utils.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

std::string file_path;

bool is_space(char c) { return isspace(static_cast<unsigned char>(c)) != 0; }

void require(bool condition, const char *what)
{
    if (!condition) {
        fprintf(stderr, "%s\n", what);
        abort();
    }
}

void check_trim(const std::string &text)
{
    size_t front = 0, back = text.size();
    while (front < back && is_space(text[front]))
        ++front;
    while (back > front && is_space(text[back - 1]))
        --back;
    std::string buffer = text;
    require(trim(buffer.data()) == buffer.data(), "trim returns its argument");
    require(strcmp(buffer.c_str(), text.substr(front, back - front).c_str()) == 0, "trim keeps the middle");
}

void check_trimr_rn(const std::string &text)
{
    size_t back = text.size();
    while (back > 0 && (text[back - 1] == '\r' || text[back - 1] == '\n'))
        --back;
    std::string buffer = text;
    require(trimr_rn(buffer.data()) == buffer.data(), "trimr_rn returns its argument");
    require(strcmp(buffer.c_str(), text.substr(0, back).c_str()) == 0, "trimr_rn cuts line ends only");
}

void check_dirpath(const std::string &text)
{
    const size_t separator = text.find_last_of("/\\");
    std::string buffer = text;
    buffer.resize(std::max<size_t>(buffer.size(), 1) + 1, '\0'); // dirpath needs 2 bytes
    dirpath(buffer.data());
    const std::string expected = separator == std::string::npos ? "." : text.substr(0, separator);
    require(strcmp(buffer.c_str(), expected.c_str()) == 0, "dirpath keeps the directory part");
}

void check_text_file_read(const uint8_t *data, size_t size)
{
    glint_fuzz::write_file(file_path, data, size);
    char *text = text_file_read(file_path.c_str());
    require((text == nullptr) == (size == 0), "text_file_read gives null for an empty file only");
    if (text) {
        require(memcmp(text, data, size) == 0 && text[size] == '\0', "text_file_read gives the file's bytes");
        free(text);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    file_path = glint_fuzz::make_directory("text") + "/file.txt";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), strnlen(reinterpret_cast<const char *>(data), size));
    check_trim(text);
    check_trimr_rn(text);
    check_dirpath(text);
    check_text_file_read(data, size);
    return 0;
}
