// Text and file helpers: trimming, directory parts, whole-file reads and
// writes, the debug log line.
#include "test_support.h"

#include "file_utils.h"
#include "text_utils.h"
#include "utils.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace glint_test;

namespace {

// A text and what should become of it. The in-place tests use it for the buffer before and after
// the edit, the log test for the message and the part of it that is printed.
struct InPlaceCase {
    std::string input;
    std::string expected;
};

// Runs `edit` on a copy of `input` followed by guard bytes, checks the result
// and that nothing past the original terminator was written.
template <typename Edit> void expect_in_place(Edit edit, const InPlaceCase &c)
{
    const std::string guard = "GUARD";
    std::vector<char> buffer(c.input.begin(), c.input.end());
    buffer.push_back('\0');
    buffer.insert(buffer.end(), guard.begin(), guard.end());
    // The result must be the pointer passed in, so removing leading white space has to move the
    // text to the front of the buffer. Returning a pointer to the first kept character would fail
    // here.
    EXPECT_EQ(edit(buffer.data()), buffer.data()) << "returns its argument";
    EXPECT_EQ(std::string(buffer.data()), c.expected) << "input '" << c.input << "'";
    // The guard lies directly behind the original terminator, so an edit that makes the text
    // longer, even by one byte, is noticed.
    EXPECT_EQ(std::string(buffer.end() - guard.size(), buffer.end()), guard) << "input '" << c.input << "'";
}

TEST(Trim, StripsWhiteSpaceOnBothEndsInPlace)
{
    const InPlaceCase cases[] = {
        {"  a b \t\n", "a b"}, {"   ", ""},           {"x", "x"},         {"", ""},
        {"a  ", "a"},          {"\t\v\f\r\n y", "y"}, {"  lead", "lead"}, {"in  side", "in  side"},
    };
    for (const auto &c : cases)
        expect_in_place(trim, c);
    EXPECT_EQ(trim(nullptr), nullptr);
}

// The bytes are part of UTF-8 text or lie above ASCII, where a signed char is negative. A test for
// white space that took 0xa0 for a Latin-1 no-break space would cut into multi-byte characters.
TEST(Trim, BytesAboveAsciiAreNotWhiteSpace) { expect_in_place(trim, {" \xc5\x82\xa0 ", "\xc5\x82\xa0"}); }

// Cutting stops at the first character from the end that is neither \r nor \n. So the space in
// "abc \r" and the \r inside "a\rb\n" both survive.
TEST(TrimrRn, CutsOnlyTrailingLineEnds)
{
    const InPlaceCase cases[] = {
        {"abc\r\n\n", "abc"}, {"abc \r", "abc "}, {"\r\n", ""}, {"a\rb\n", "a\rb"}, {"abc", "abc"}, {"", ""},
    };
    for (const auto &c : cases)
        expect_in_place(trimr_rn, c);
    EXPECT_EQ(trimr_rn(nullptr), nullptr);
}

// The later of the two separators decides, whichever kind it is: "a\\b/c.obj" is cut at the slash
// and keeps its backslash. A name without a separator becomes ".", but a file in the root
// directory leaves an empty string, because the cut falls on the first character.
TEST(Dirpath, CutsAtTheLastSeparatorOfEitherKind)
{
    const InPlaceCase cases[] = {
        {"models/ship/ship.obj", "models/ship"},
        {"a\\b.obj", "a"},
        {"ship.obj", "."},
        {"/ship.obj", ""},
        {"dir/", "dir"},
        {"a/b\\c.obj", "a/b"},
        {"a\\b/c.obj", "a\\b"},
    };
    // The lambda passes the buffer on as its own result, so for dirpath the returned pointer is
    // not tested, only the text and the guard bytes.
    for (const auto &c : cases)
        expect_in_place([](char *path) { return dirpath(path), path; }, c);
}

TEST(Dirpath, EmptyPathBecomesTheCurrentDirectory)
{
    // The result "." needs two bytes where the empty text needs one, so the guarded helper would
    // not suit this case. A caller has to provide room for at least two bytes.
    char path[2] = "";
    dirpath(path);
    EXPECT_STREQ(path, ".");
}

TEST(TextFileRead, ReturnsTheWholeFileAsNewText)
{
    TempDir dir;
    const std::string content = "first line\n\tsecond\r\nno end";
    char *text = text_file_read(dir.write("a.txt", content).c_str());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), content);
    // The text belongs to the caller, who releases it with free.
    free(text);
}

TEST(TextFileRead, MissingEmptyOrNoPathGiveNull)
{
    TempDir dir;
    EXPECT_EQ(text_file_read(nullptr), nullptr);
    EXPECT_EQ(text_file_read(dir.file("missing.txt").c_str()), nullptr);
    // An empty file gives null just like a missing one, so a caller cannot tell the two apart from
    // the result.
    EXPECT_EQ(text_file_read(dir.write("empty.txt", "").c_str()), nullptr);
}

// Sizes that do not fit the 32-bit count (2^32 + 5 would wrap to 5) are
// refused. The files are sparse: nothing of them is written or read.
TEST(TextFileRead, FilesOfTwoGibibytesOrMoreAreRefused)
{
    TempDir dir;
    // The first size, 2147483648, is one more than the largest signed 32-bit number; the second
    // looks like a plausible 5 bytes once its upper half is lost.
    for (off_t size : {off_t(1) << 31, (off_t(1) << 32) + 5}) {
        std::string path = dir.write("huge.txt", "");
        int fd = open(path.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        // Extending the file with ftruncate sets its size without writing data, which is what
        // keeps these files sparse.
        ASSERT_EQ(ftruncate(fd, size), 0);
        close(fd);
        EXPECT_EQ(text_file_read(path.c_str()), nullptr) << "size " << size;
    }
}

TEST(PrintLog, WritesOneDebugLineToStandardError)
{
    std::string err = capture_stderr([] { print_log("value %d\n", 5); });
    EXPECT_EQ(err, "[DEBUG]***:value 5:***\n");
}

// The limit applies before line ends are dropped or is reached without them: 1023 characters and a
// newline print the 1023 characters. An empty message still produces a complete line with its
// markers.
TEST(PrintLog, DropsTrailingLineEndsAndCutsAt1023Characters)
{
    const InPlaceCase cases[] = {
        {"a\r\n\r\n", "a"},
        {"", ""},
        {"keep \r inner\n", "keep \r inner"},
        {std::string(2000, 'x'), std::string(1023, 'x')},
        {std::string(1023, 'y') + "\n", std::string(1023, 'y')},
    };
    for (const auto &c : cases) {
        std::string err = capture_stderr([&] { print_log("%s", c.input.c_str()); });
        EXPECT_EQ(err, "[DEBUG]***:" + c.expected + ":***\n") << "message of " << c.input.size() << " bytes";
    }
}

std::string patterned_bytes(size_t count)
{
    std::string bytes(count, '\0');
    // The pattern repeats after 251 bytes, which does not divide 4096. A block stored 4096 bytes
    // away from its place is therefore 80 positions off in the pattern and does not compare equal.
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<char>(i * 7 % 251);
    return bytes;
}

// A destination filled with a marker shows both what was stored and that
// nothing beyond it (no terminator either) was written.
TEST(DataFileRead, StoresAtMostTheCapacityAcrossChunks)
{
    struct Case {
        size_t file_size;
        size_t capacity;
        uint64_t stored;
    };
    // The number stored is the smaller of file size and capacity. The sizes lie on and between
    // multiples of 4096: 10000 is two blocks and 1808 bytes, a capacity of 6000 ends inside the
    // second block, and 8192 ends exactly on one.
    const Case cases[] = {
        {10000, 20000, 10000}, {10000, 6000, 6000}, {10000, 10000, 10000}, {10000, 4096, 4096},
        {100, 20000, 100},     {100, 50, 50},       {8192, 8192, 8192},    {0, 100, 0},
    };
    TempDir dir;
    for (const Case &c : cases) {
        const std::string bytes = patterned_bytes(c.file_size);
        std::string path = dir.write("data.bin", bytes);
        std::string data(c.capacity + 16, '\xee');
        ASSERT_EQ(data_file_read(path.c_str(), data.data(), c.capacity), c.stored)
            << c.file_size << " bytes into " << c.capacity;
        EXPECT_EQ(data.substr(0, c.stored), bytes.substr(0, c.stored));
        // This covers the unused part of the capacity as well as the 16 extra bytes behind it.
        EXPECT_EQ(data.substr(c.stored), std::string(data.size() - c.stored, '\xee'));
    }
}

TEST(DataFileRead, MissingFileOrNoPathStoreNothing)
{
    TempDir dir;
    char data[4] = {1, 2, 3, 4};
    EXPECT_EQ(data_file_read(nullptr, data, sizeof data), 0u);
    EXPECT_EQ(data_file_read(dir.file("missing").c_str(), data, sizeof data), 0u);
    EXPECT_EQ(data[0], 1);
    // No room at all, not even a destination: nothing is copied anywhere.
    EXPECT_EQ(data_file_read(dir.write("data.bin", "abc").c_str(), nullptr, 0), 0u);
}

TEST(DataFileWrite, WritesEveryByteAndTruncates)
{
    TempDir dir;
    const std::string bytes = patterned_bytes(10000);
    std::string path = dir.file("out.bin");
    EXPECT_EQ(data_file_write(path.c_str(), bytes.data(), bytes.size()), 1);
    EXPECT_EQ(read_whole_file(path), bytes);
    // Writing zero bytes is a success, not an error, and leaves the file empty although it held
    // 10000 bytes before.
    EXPECT_EQ(data_file_write(path.c_str(), bytes.data(), 0), 1);
    EXPECT_EQ(read_whole_file(path), "");
}

TEST(DataFileWrite, FailuresGiveZero)
{
    TempDir dir;
    const std::string bytes = patterned_bytes(10000);
    EXPECT_EQ(data_file_write(nullptr, bytes.data(), 1), 0);
    // The path has parent directories that do not exist, so the file cannot be opened for writing.
    EXPECT_EQ(data_file_write(dir.file("no/such/dir").c_str(), bytes.data(), 1), 0);
    // A full device: a large write fails at once, a small one when flushed.
    for (size_t count : {size_t(10000), size_t(10)})
        EXPECT_EQ(data_file_write("/dev/full", bytes.data(), count), 0) << count << " bytes";
}

} // namespace
