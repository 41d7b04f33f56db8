// The reader's scanners against the C library's own conversions: every
// scanner must consume exactly what sscanf consumes and give the same values,
// and the line pieces must be exactly those fgets returns.

#include "object3d/reader/line_pieces.hpp"
#include "object3d/reader/obj_scan.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using namespace glint::scan;

namespace {

// Outcome of one float conversion. The value is kept as its bit pattern, since comparing floats
// would call 0 and -0 equal and a NaN unequal to itself. Both wrappers turn a failed conversion
// into {false, 0, 0}, so two failures compare equal.
struct FloatResult {
    bool converted;
    int consumed;
    uint32_t bits;
    bool operator==(const FloatResult &) const = default;
};

std::ostream &operator<<(std::ostream &os, const FloatResult &r)
{
    // std::hex stays set on the stream, so std::dec puts it back before the caller prints anything
    // else.
    return os << (r.converted ? "converted" : "failed") << " consumed " << r.consumed << " bits " << std::hex << r.bits
              << std::dec;
}

// The scanners read up to kScanPadding bytes past a text's terminator.
std::string padded(const char *text) { return std::string(text) + std::string(kScanPadding, '\0'); }

uint32_t bits_of(float value)
{
    uint32_t bits;
    // Copying the bytes is the well-defined way to read a float's representation; a pointer cast
    // would break the aliasing rules.
    memcpy(&bits, &value, sizeof bits);
    return bits;
}

FloatResult library_float(const char *text)
{
    float value = 0.0f;
    int consumed = -1;
    // "%n" stores the count of characters read so far, leading white space included, but does not
    // add to sscanf's return value, so 1 means that the float converted.
    if (sscanf(text, "%f%n", &value, &consumed) != 1)
        return {false, 0, 0};
    return {true, consumed, bits_of(value)};
}

FloatResult our_float(const char *original)
{
    // The padded copy keeps reads past the terminator inside owned memory. It has to live until
    // the end pointer has been turned into a count, because that pointer points into it.
    const std::string copy = padded(original);
    const char *text = copy.c_str();
    float value = 0.0f;
    const char *end = scan_float(text, &value);
    // The scanner reports failure with a null pointer, and success with a pointer just past the
    // last character it used.
    if (!end)
        return {false, 0, 0};
    return {true, static_cast<int>(end - text), bits_of(value)};
}

// One "v/t/n" corner as scanned, with 0 for a part that the text leaves out. The consumed count
// still tells an absent part from a written zero: "1" consumes 1 character and "1/0" consumes 3.
struct CornerResult {
    int consumed;
    int32_t v, t, n;
    bool operator==(const CornerResult &) const = default;
};

std::ostream &operator<<(std::ostream &os, const CornerResult &r)
{
    return os << "consumed " << r.consumed << " (" << r.v << ", " << r.t << ", " << r.n << ")";
}

// The four face formats tried in order, exactly as sscanf runs them.
CornerResult library_face_corner(const char *text)
{
    int v = 0, t = 0, n = 0, consumed = 0;
    // The longest format goes first, because "%d" alone would also accept "1/2/3" and stop after
    // the "1". The %n is reached only when everything before it matched.
    if (sscanf(text, "%d/%d/%d%n", &v, &t, &n, &consumed) == 3)
        return {consumed, v, t, n};
    // A format that fails partway has already stored the numbers before the failure, so each
    // attempt starts again from zero. "1/2/x" returns 2 here with v and t set; the next format
    // then matches "1/2" and consumes 3 characters, leaving "/x".
    v = t = n = 0;
    if (sscanf(text, "%d/%d%n", &v, &t, &consumed) == 2)
        return {consumed, v, t, 0};
    v = t = n = 0;
    // Reached by "1//3": both formats above stop at the second slash, where "%d" finds no number.
    if (sscanf(text, "%d//%d%n", &v, &n, &consumed) == 2)
        return {consumed, v, 0, n};
    v = 0;
    if (sscanf(text, "%d%n", &v, &consumed) == 1)
        return {consumed, v, 0, 0};
    return {0, 0, 0, 0};
}

// Corners of a line element have no normal, so only two formats are tried and n stays 0. For
// "1/2/3" this consumes 3 characters and leaves "/3" unread.
CornerResult library_line_corner(const char *text)
{
    int v = 0, t = 0, consumed = 0;
    if (sscanf(text, "%d/%d%n", &v, &t, &consumed) == 2)
        return {consumed, v, t, 0};
    v = 0;
    if (sscanf(text, "%d%n", &v, &consumed) == 1)
        return {consumed, v, 0, 0};
    return {0, 0, 0, 0};
}

// Runs either corner scanner through one path. A count of 0 can stand for failure because a
// converted corner takes at least one character; the corner's fields are not read in that case.
CornerResult our_corner(const char *original, int (*scanner)(const char *, Corner *))
{
    const std::string copy = padded(original);
    const char *text = copy.c_str();
    Corner corner;
    int consumed = scanner(text, &corner);
    if (consumed == 0)
        return {0, 0, 0, 0};
    return {consumed, corner.v, corner.t, corner.n};
}

std::string random_text(std::mt19937 &rng, const std::string &alphabet, size_t max_length)
{
    // The length runs from 0 to max_length inclusive, so empty text is drawn too. The alphabet
    // must not be empty, and a character listed twice in it is drawn twice as often.
    std::string text(rng() % (max_length + 1), ' ');
    for (char &c : text)
        c = alphabet[rng() % alphabet.size()];
    return text;
}

// Numbers as files write them and as mutations break them.
std::string random_number(std::mt19937 &rng)
{
    char text[128];
    switch (rng() % 4) {
    // Random bits reach every kind of float, including subnormals, infinities and NaNs, which
    // print as words. The precision runs from 1 to 12 significant digits.
    case 0: { // any float, any precision
        float value;
        uint32_t bits = static_cast<uint32_t>(rng());
        memcpy(&value, &bits, sizeof value);
        snprintf(text, sizeof text, "%.*g", static_cast<int>(rng() % 12) + 1, static_cast<double>(value));
        break;
    }
    // The power of two lies between -170 and 129 and scales a 32-bit integer, so results go from
    // below the smallest float subnormal (2^-149) to nearly 2^161, beyond the largest float. Both
    // underflow and overflow get tested.
    case 1: // long mantissas, wide exponents
        snprintf(text, sizeof text, "%.*e", static_cast<int>(rng() % 24),
                 std::ldexp(static_cast<double>(rng()), static_cast<int>(rng() % 300) - 170));
        break;
    case 2: { // digit strings with a point and an exponent anywhere
        std::string digits = rng() % 2 ? "-" : "";
        // The point may fall before the first digit, as in ".123". When it equals the length the
        // loop never reaches it, and the number has no point.
        size_t length = rng() % 26 + 1, point = rng() % (length + 1);
        for (size_t i = 0; i < length; ++i) {
            if (i == point)
                digits += '.';
            digits += static_cast<char>('0' + rng() % 10);
        }
        if (rng() % 2)
            digits += "e" + std::to_string(static_cast<int>(rng() % 100) - 50);
        snprintf(text, sizeof text, "%s", digits.c_str());
        break;
    }
    // Gives values from -1000.000000 to 999.999999.
    default: // the six decimals of most exporters
        snprintf(text, sizeof text, "%.6f", (static_cast<double>(rng() % 2000000000) - 1e9) / 1e6);
        break;
    }
    return text;
}

} // namespace

TEST(ObjScan, FloatMatchesTheLibraryOnNotableInputs)
{
    // No expected values are written down; sscanf supplies them. Several inputs sit on rounding
    // edges. 16777217 is 2^24 + 1, halfway between two floats, and goes to the even one, 16777216.
    // 1.000000059604644775390625 is exactly 1 + 2^-24 and rounds to 1, but the variant ending in
    // 00001 must round up; going through a double first would drop that tail and give 1.
    // 3.4028235e38 is still the largest float, while 3.4028236e38 overflows.
    const char *cases[] = {"0",
                           "-0",
                           "+0.0",
                           "1",
                           "1.",
                           ".5",
                           "-.5",
                           ".",
                           "-",
                           "+",
                           "-.",
                           "1e",
                           "1e+",
                           "1e-",
                           "1E5",
                           "1e5e3",
                           "100ergs",
                           "1.5.5",
                           "0x",
                           "0x.",
                           "0x1p-3",
                           "0X1.8P+3",
                           "0x1p",
                           "-0x10",
                           "0xg",
                           "0x1.fffffep127",
                           "inf",
                           "-INF",
                           "infinity",
                           "infinit",
                           "infx",
                           "nan",
                           "-nan",
                           "NaN(1)",
                           "na",
                           "3.4028235e38",
                           "3.4028236e38",
                           "1e39",
                           "-1e39",
                           "1e-38",
                           "1e-45",
                           "1e-46",
                           "1.4e-45",
                           "16777217",
                           "16777219",
                           "8388609.5",
                           "33554433",
                           "9007199254740993",
                           "123456789012345678901234567890",
                           "0.000000000000000000000000001",
                           "1e-22",
                           "1e22",
                           "1e23",
                           "   \t\n 2.5",
                           "2.5abc",
                           "7.038531e-26",
                           "1e99999999999999999999",
                           "0.1000000000000000055511151231257827",
                           "1.00000005960464477539062500001",
                           "1.000000059604644775390625",
                           "1.00000017881393432617187499",
                           "1234567.1",
                           "1234567.12",
                           "0.1234567",
                           ".1234567",
                           "1234567.",
                           "-7654321.7654321",
                           "12345678.5",
                           "1.12345678",
                           "-5.500000",
                           "00000001.0"};
    for (const char *text : cases)
        EXPECT_EQ(our_float(text), library_float(text)) << "text '" << text << "'";
}

TEST(ObjScan, FloatMatchesTheLibraryOnRandomNumbersAndNoise)
{
    std::mt19937 rng(20261222);
    // Besides digits, the alphabet holds the letters of "inf", "nan", "infinity" and hexadecimal
    // floats, so that fragments of these forms turn up.
    const std::string noise = "0123456789.eE+-xXpPaAfFiInNtTyY \t/";
    for (int i = 0; i < 200000; ++i) {
        std::string text = i % 2 ? random_number(rng) : random_text(rng, noise, 7);
        // ASSERT ends the test at the first mismatch, so a broken scanner does not print thousands
        // of failures; the short table above uses EXPECT to show every failing case.
        ASSERT_EQ(our_float(text.c_str()), library_float(text.c_str())) << "text '" << text << "'";
    }
}

// The numbers of a "v" line taken from one window of byte masks, of either
// size: whenever they are taken, they are the numbers "%f %f %f" reads.
// Lines of every length around the windows' ends, with runs of digits cut by
// them.
namespace {
template <int kBytes> void expect_window_gives_the_format(const std::string &text)
{
    const std::string copy = padded(text.c_str());
    float ours[3], library[3];
    // Declining a line is allowed and checks nothing. A window that declined everything would
    // therefore pass here, which is why the test also demands through taken() that certain lines
    // are accepted.
    if (!scan_window_floats<kBytes>(copy.c_str(), ours))
        return;
    // A line the window accepts must also give three numbers to sscanf. A fatal assertion leaves
    // only this function, so the caller's loop goes on.
    ASSERT_EQ(sscanf(text.c_str(), "%f %f %f", &library[0], &library[1], &library[2]), 3) << text;
    for (int k = 0; k < 3; ++k)
        ASSERT_EQ(bits_of(ours[k]), bits_of(library[k]))
            << kBytes << "-byte window, number " << k << " of '" << text << "'";
}

void expect_windowed_numbers_of_the_format(const std::string &text)
{
    expect_window_gives_the_format<32>(text);
    expect_window_gives_the_format<kWindowBytes>(text);
}

// Whether the numbers of the line `text` (keyword left out) are taken in
// place, with the window that the line's length selects.
bool taken(const std::string &text)
{
    const std::string copy = padded(text.c_str());
    float values[3];
    // The line end passed is the position of the line feed, so the text must contain one; without
    // it find() returns npos and the pointer is meaningless.
    return scan_plain_floats(copy.c_str(), copy.c_str() + text.find('\n'), values);
}

std::string digits(std::mt19937 &rng, int count)
{
    std::string text;
    // A count of 0 gives an empty string, which the callers use for numbers with nothing before or
    // after the point.
    while (count-- > 0)
        text += static_cast<char>('0' + rng() % 10);
    return text;
}
} // namespace

TEST(ObjScan, WindowedNumbersAreThoseOfTheFormat)
{
    // These lines have 29, 30 and 40 characters before the line feed, so the last cannot fit in 32
    // bytes.
    EXPECT_TRUE(taken(" -5.500000 0.006640 -5.500000\n"));
    EXPECT_TRUE(taken(" -5.500000 0.006640 -5.5000001\n"));
    EXPECT_TRUE(taken(" -1234567.1234567 -1234567.1234567 -12.5\n"));
    std::mt19937 rng(48);
    // The third number runs up to and past the windows' ends.
    for (int first = 1; first <= 7; ++first)
        for (int integer = 1; integer <= 7; ++integer)
            for (int fraction = 0; fraction <= 12; ++fraction)
                expect_windowed_numbers_of_the_format(" -1." + digits(rng, first) + " -12.5 -" + digits(rng, integer) +
                                                      "." + digits(rng, fraction) + "\n");
    // The loops above make lines of 15 to 39 characters before the line feed, which straddle 32.
    // The longer leading numbers here move that range to 32 to 56, so the cut falls in other
    // places.
    for (int first = 1; first <= 7; ++first)
        for (int integer = 1; integer <= 7; ++integer)
            for (int fraction = 0; fraction <= 12; ++fraction)
                expect_windowed_numbers_of_the_format(" -1234567." + digits(rng, first) + " -1234567.1234567 -" +
                                                      digits(rng, integer) + "." + digits(rng, fraction) + "\n");
    // The plain space appears three times in eight to keep well-formed lines frequent. The empty
    // entry runs two numbers together, and "\n" ends the line early.
    const char *const separators[] = {" ", " ", " ", "  ", "\t", "/", "", "\n"};
    for (int i = 0; i < 200000; ++i) {
        std::string text;
        for (int k = 0; k < 3; ++k) {
            text += separators[rng() % 8];
            if (rng() % 3 == 0)
                text += "-+"[rng() % 2];
            text += digits(rng, static_cast<int>(rng() % 10));
            if (rng() % 4)
                text += '.';
            text += digits(rng, static_cast<int>(rng() % 10));
        }
        // Half of the lines carry more text after the third number instead of ending there.
        expect_windowed_numbers_of_the_format(text + (rng() % 2 ? "\n" : " 1e5\n"));
    }
}

TEST(ObjScan, CornersMatchTheFourFormatsTriedInOrder)
{
    // White space matters by position: "%d" skips it but a literal slash does not, so "1/ 2/ 3" is
    // read whole while "1 /2" yields only the 1. 4294967297 is 2^32 + 1 and -2147483649 is one
    // below the smallest int32_t, so results for numbers out of range are compared as well. Seven
    // and eight digits are tried in each position.
    const char *cases[] = {"1/2/3",
                           "1/2",
                           "1//3",
                           "1",
                           " 7 8",
                           "1/2/",
                           "1/2/x",
                           "1//",
                           "1//x",
                           "1/ 2/ 3",
                           "1 /2",
                           "1/ /3",
                           "-1/-2/-3",
                           "+4//+5",
                           "4294967297",
                           "-2147483649",
                           "99999999999999999999/3",
                           "-99999999999999999999//2",
                           "/1",
                           "x",
                           "",
                           "  ",
                           "1/2/3/4",
                           "1234567/1234567/1234567",
                           "12345678/1/1",
                           "1/12345678/1",
                           "1/1/12345678",
                           "  7/8/9",
                           "\t7/8/9",
                           " \t7/8/9",
                           "7/8/9\n",
                           "0/0/0",
                           "007/08/009"};
    for (const char *text : cases) {
        EXPECT_EQ(our_corner(text, scan_face_corner), library_face_corner(text)) << "face corner '" << text << "'";
        EXPECT_EQ(our_corner(text, scan_line_corner), library_line_corner(text)) << "line corner '" << text << "'";
    }
    std::mt19937 rng(4);
    // The slash and the space are listed twice so that separators come up more often.
    const std::string alphabet = "0123456789//  +-\tx9";
    for (int i = 0; i < 100000; ++i) {
        std::string text = random_text(rng, alphabet, 14);
        // Two 32-bit numbers written back to back make up to twenty digits, usually far beyond
        // int32_t.
        if (rng() % 8 == 0)
            text += std::to_string(rng()) + std::to_string(rng());
        ASSERT_EQ(our_corner(text.c_str(), scan_face_corner), library_face_corner(text.c_str())) << text;
        ASSERT_EQ(our_corner(text.c_str(), scan_line_corner), library_line_corner(text.c_str())) << text;
    }
}

TEST(ObjScan, IntegersWordsAndAtoiMatchTheLibrary)
{
    std::mt19937 rng(7);
    const std::string alphabet = "0123456789+- \t\nx";
    for (int i = 0; i < 50000; ++i) {
        const std::string text = padded(random_text(rng, alphabet, 24).c_str());
        int library = 0, consumed = 0;
        bool converted = sscanf(text.c_str(), "%d%n", &library, &consumed) == 1;
        int32_t ours = 0;
        const char *end = scan_int(text.c_str(), &ours);
        ASSERT_EQ(end != nullptr, converted) << text;
        if (end) {
            ASSERT_EQ(end - text.c_str(), consumed) << text;
            ASSERT_EQ(ours, library) << text;
        }
        // atoi cannot report failure and returns 0 when there is no number, so the values are
        // compared whether or not the conversion above succeeded.
        ASSERT_EQ(scan_atoi(text.c_str()), atoi(text.c_str())) << text;

        char word[64] = "";
        consumed = 0;
        // The text has at most 24 characters before its padding, so the width of 63 protects the
        // buffer without ever cutting a word.
        converted = sscanf(text.c_str(), "%63s%n", word, &consumed) == 1;
        const char *begin = nullptr;
        end = scan_token(text.c_str(), &begin);
        ASSERT_EQ(end != nullptr, converted) << text;
        if (end) {
            // The consumed count includes white space before the word, whereas begin to end covers
            // the word alone, so both need checking.
            ASSERT_EQ(end - text.c_str(), consumed) << text;
            ASSERT_EQ(std::string(begin, end), word) << text;
        }
    }
}

namespace {

FILE *file_holding(const std::string &bytes)
{
    // tmpfile opens in binary mode, so "\r\n" and NUL bytes come back unchanged. The caller closes
    // the file, which also deletes it.
    FILE *file = tmpfile();
    fwrite(bytes.data(), 1, bytes.size(), file);
    // Moves back to the start; a stream also needs repositioning between writing and reading.
    rewind(file);
    return file;
}

std::vector<std::string> pieces_from_fgets(const std::string &bytes)
{
    std::vector<std::string> pieces;
    FILE *file = file_holding(bytes);
    // The buffer size sets the piece length: fgets stores at most 2047 bytes and a terminator, so
    // a longer line arrives in several pieces.
    char line[2048];
    // Building the string from a char pointer stops at the first NUL, so the rest of that piece is
    // dropped: "v 1\0 2 3\n" is recorded as "v 1".
    while (fgets(line, sizeof line, file))
        pieces.emplace_back(line);
    fclose(file);
    return pieces;
}

// With `rng`, every other line at random is taken in place (peek,
// line_feed_in_place, skip_to) where it is one piece whole in the block.
std::vector<std::string> pieces_from_blocks(const std::string &bytes, size_t block_size, std::mt19937 *rng = nullptr)
{
    std::vector<std::string> pieces;
    FILE *file = file_holding(bytes);
    glint::LinePieces reader(file, block_size);
    // next() takes the piece at once, while peek() leaves it pending. With `rng`, each pass must
    // therefore advance the reader itself, through skip_to() or next(), or the loop would see the
    // same line again.
    while (const char *line = rng ? reader.peek() : reader.next()) {
        // The position is compared with in_place_end() before any search for a line feed; lines at
        // or beyond it go through next().
        const bool in_place = rng && (*rng)() % 2 && line < reader.in_place_end();
        const char *line_feed = in_place ? glint::line_feed_in_place(line, reader.data_end()) : nullptr;
        if (line_feed) {
            // One past the line feed, so the recorded piece keeps it as fgets does, and reading
            // resumes at the following line.
            const char *next = line_feed + 1;
            pieces.emplace_back(std::string(line, next).c_str()); // up to a NUL, as fgets' string
            reader.skip_to(next);
        } else {
            pieces.emplace_back(rng ? reader.next() : line);
        }
    }
    fclose(file);
    return pieces;
}

} // namespace

TEST(ObjScan, LinePiecesAreThoseOfFgets)
{
    std::mt19937 rng(11);
    // The long entries sit around the 2047-byte limit: 2047 x's and a line feed give two pieces,
    // the second a lone "\n", and 5000 z's split into 2047, 2047 and 906 plus the line feed. The
    // last entry needs an explicit length because of its NUL; 18 also takes in the literal's
    // terminator, so that file ends in a NUL after its final line feed.
    std::vector<std::string> files = {"",
                                      "\n",
                                      "a",
                                      "a\nb",
                                      "a\nb\n",
                                      std::string(2047, 'x') + "\n",
                                      std::string(2048, 'y'),
                                      std::string(5000, 'z') + "\nend",
                                      std::string("v 1\0 2 3\nf 1 2 3\n", 18)};
    for (int i = 0; i < 200; ++i) {
        std::string bytes;
        while (bytes.size() < 20000) {
            // About one line in six may run to 5999 bytes and so span several pieces; the others
            // stay under 40.
            size_t length = rng() % 6 == 0 ? rng() % 6000 : rng() % 40;
            for (size_t k = 0; k < length; ++k)
                bytes += rng() % 50 == 0 ? '\0' : static_cast<char>('a' + rng() % 26);
            bytes += rng() % 10 == 0 ? "\r\n" : "\n";
        }
        // Half of the files lose their final line feed, so the last piece ends at the end of the
        // file.
        if (rng() % 2)
            bytes.pop_back();
        files.push_back(bytes);
    }
    // Block sizes run from 1 byte, less than a piece, to 65536, which holds any of these files
    // whole. 3001 is no multiple of the piece size, so block ends fall at varying places in the
    // lines.
    for (const std::string &bytes : files)
        for (size_t block : {size_t(1), size_t(2048), size_t(3001), size_t(1) << 16}) {
            const std::vector<std::string> expected = pieces_from_fgets(bytes);
            ASSERT_EQ(pieces_from_blocks(bytes, block), expected)
                << "file of " << bytes.size() << " bytes, block " << block;
            // The generator carries on from run to run, so the choice of lines taken in place
            // differs between block sizes.
            ASSERT_EQ(pieces_from_blocks(bytes, block, &rng), expected)
                << "file of " << bytes.size() << " bytes, block " << block << ", lines in place";
        }
}
