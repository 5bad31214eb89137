// Number-to-text and the text operations the story reader cuts its texts with.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "runtime/text_ops.h"

namespace {

struct NumberCase {
    int64_t value;
    const char* text;
};

// The int64 minimum cannot be negated within int64, so it checks that the sign is handled without
// overflow.
TEST(TextFromNumber, WritesDecimalWithoutPaddingOrPlus) {
    const NumberCase cases[] = {
        {0, "0"},
        {1, "1"},
        {-1, "-1"},
        {-10, "-10"},
        {10, "10"},
        {180, "180"},
        {1000000, "1000000"},
        {INT32_MAX, "2147483647"},
        {INT32_MIN, "-2147483648"},
        {std::numeric_limits<int64_t>::max(), "9223372036854775807"},
        {std::numeric_limits<int64_t>::min(), "-9223372036854775808"},
    };
    for (const NumberCase& c : cases) EXPECT_EQ(text_from_number(c.value), c.text) << c.value;
}

// Around every power of ten, where a digit count goes wrong first.
TEST(TextFromNumber, AgreesWithPrintfAtEveryDigitCount) {
    // p is 10 to the power digits - 1. Eighteen digits stop p at 10^17, and its final multiply to
    // 10^18 still fits in int64. For digits = 1, p - 1 and its negation are both 0.
    int64_t p = 1;
    for (int digits = 1; digits <= 18; ++digits, p *= 10) {
        for (int64_t v : {p - 1, p, p + 1, -(p - 1), -p, -(p + 1)}) {
            char want[32];
            std::snprintf(want, sizeof want, "%" PRId64, v);
            EXPECT_EQ(text_from_number(v), want);
        }
    }
}

// Positions are 1-based, and 0 means not found.
struct FindCase {
    const char* text;
    const char* pattern;
    int32_t start;
    int32_t position;
};

// A start below 1 searches from the first byte. An empty text or pattern finds nothing, and bytes
// are compared case-sensitively. For example, "a.b.c" from 3 skips the period at 2 and finds the
// one at 4. "aaa" with "aa" from 2 shows that matches may overlap.
TEST(TextFind, FirstOccurrenceAtOrAfterStart) {
    const FindCase cases[] = {
        {"no period here", ".", 1, 0},
        {".begins", ".", 1, 1},
        {".begins", ".", 0, 1},
        {".begins", ".", -7, 1},
        {".begins", ".", INT32_MIN, 1},
        {"", ".", 1, 0},
        {"text", "", 1, 0},
        {"", "", 1, 0},
        {"a.b.c", ".", 1, 2},
        {"a.b.c", ".", 2, 2},
        {"a.b.c", ".", 3, 4},
        {"a.b.c", ".", 4, 4},
        {"a.b.c", ".", 5, 0},
        {"abc", "c", 3, 3},
        {"abc", "c", 4, 0},        // start beyond the length
        {"abc", "c", INT32_MAX, 0},
        {"ab", "abc", 1, 0},       // pattern longer than the text
        {"ABC", "b", 1, 0},        // case counts
        {"hello world", "world", 1, 7},
        {"hello world", "world", 8, 0},
        {"aaa", "aa", 2, 2},
        {"end.", ".", 4, 4},
        {"x\xE9y\xE9", "\xE9", 3, 4},
    };
    // On failure the text, pattern and start are printed, since the cases share one loop.
    for (const FindCase& c : cases)
        EXPECT_EQ(text_find(c.text, c.pattern, c.start), c.position)
            << '"' << c.text << "\" / \"" << c.pattern << "\" from " << c.start;
}

struct LeftCase {
    const char* text;
    int32_t n;
    const char* result;
};

// A count of zero or less gives an empty text, and a count past the length is cut to the length.
TEST(TextLeft, FirstNBytes) {
    const LeftCase cases[] = {
        {"abc", 0, ""},          {"abc", -1, ""},       {"abc", INT32_MIN, ""},
        {"abc", 1, "a"},         {"abc", 2, "ab"},      {"abc", 3, "abc"},
        {"abc", 4, "abc"},       {"abc", INT32_MAX, "abc"}, {"", 5, ""},
    };
    for (const LeftCase& c : cases)
        EXPECT_EQ(text_left(c.text, c.n), c.result) << '"' << c.text << "\" " << c.n;
}

struct MidCase {
    const char* text;
    int32_t start;
    int32_t n;
    const char* result;
};

// A start below 1 reads from byte 1 without shortening the count, so -5 with 2 gives "ab". A start
// past the end gives an empty text even with INT32_MAX for both start and count.
TEST(TextMid, NBytesFromStart) {
    const MidCase cases[] = {
        {"abc", 1, 2, "ab"},
        {"abc", 0, 2, "ab"},
        {"abc", -5, 2, "ab"},
        {"abc", INT32_MIN, 3, "abc"},
        {"abc", 2, 1, "b"},
        {"abc", 2, 100, "bc"},
        {"abc", 2, INT32_MAX, "bc"},
        {"abc", 3, 1, "c"},
        {"abc", 4, 1, ""},        // one past the end: empty whatever the count
        {"abc", 4, 100, ""},
        {"abc", 4, INT32_MAX, ""},
        {"abc", 100, 1, ""},
        {"abc", INT32_MAX, INT32_MAX, ""},
        {"abc", 2, 0, ""},
        {"abc", 2, -1, ""},
        {"abc", 1, INT32_MIN, ""},
        {"", 1, 5, ""},
    };
    for (const MidCase& c : cases)
        EXPECT_EQ(text_mid(c.text, c.start, c.n), c.result)
            << '"' << c.text << "\" " << c.start << ' ' << c.n;
}

TEST(TextLength, CountsBytes) {
    EXPECT_EQ(text_length(""), 0);
    EXPECT_EQ(text_length("a"), 1);
    EXPECT_EQ(text_length("hello world."), 12);
    // Length is counted in bytes, so each 8-bit byte counts as one.
    EXPECT_EQ(text_length("\xE9t\xE9"), 3);  // 8-bit bytes count one each
    EXPECT_EQ(text_length(std::string(5000, 'x')), 5000);
}

// A text ends at its first zero byte, whatever the string object holds.
TEST(TextZeroByte, EndsTheTextForEveryOperation) {
    // The length is given explicitly so the string keeps its zero byte. Every operation then sees
    // only "ab", which is why a middle from 4 is already past the end.
    const std::string text("ab\0cd", 5);
    EXPECT_EQ(text_length(text), 2);
    EXPECT_EQ(text_find(text, "c", 1), 0);
    EXPECT_EQ(text_left(text, 5), "ab");
    EXPECT_EQ(text_mid(text, 2, 5), "b");
    EXPECT_EQ(text_mid(text, 4, 5), "");
}

}  // namespace
