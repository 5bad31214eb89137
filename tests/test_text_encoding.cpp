// The game's texts are UTF-8: file lines and texts that are not valid UTF-8
// are read as Windows-1252, and JSON strings are made for the trace. The C
// library's own Windows-1252 table (iconv) is the reference for every byte
// it defines.
#include <gtest/gtest.h>

#include <iconv.h>

#include <cstdint>
#include <string>

#include "runtime/text_encoding.h"

namespace {

std::string utf8(uint32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

// One byte through iconv; "" when the C library does not define it.
std::string libraryCp1252(unsigned char byte) {
    iconv_t cd = iconv_open("UTF-8", "CP1252");
    if (cd == reinterpret_cast<iconv_t>(-1)) return "(no iconv)";
    char in[1] = {static_cast<char>(byte)};
    char out[8];
    char* inp = in;
    char* outp = out;
    size_t inLeft = 1, outLeft = sizeof out;
    size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1)) return "";
    return std::string(out, outp);
}

bool unassigned(unsigned b) { return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D; }

TEST(Cp1252, EveryHighByteMapsAsWindowsDoes) {
    for (unsigned b = 0x80; b <= 0xFF; ++b) {
        if (unassigned(b)) continue;
        std::string want = libraryCp1252(static_cast<unsigned char>(b));
        ASSERT_FALSE(want.empty()) << "iconv lacks byte " << b;
        EXPECT_EQ(cp1252_to_utf8(std::string(1, static_cast<char>(b))), want) << "byte " << b;
    }
}

TEST(Cp1252, TheFiveUnassignedBytesKeepTheirNumber) {
    for (unsigned b : {0x81u, 0x8Du, 0x8Fu, 0x90u, 0x9Du})
        EXPECT_EQ(cp1252_to_utf8(std::string(1, static_cast<char>(b))), utf8(b)) << "byte " << b;
}

// A few written out by hand, so the test does not rest on iconv alone.
TEST(Cp1252, KnownCharacters) {
    struct { unsigned char byte; uint32_t cp; } cases[] = {
        {0x80, 0x20AC}, {0x85, 0x2026}, {0x92, 0x2019}, {0x96, 0x2013}, {0x99, 0x2122},
        {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xE9, 0x00E9}, {0xFF, 0x00FF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cp1252_to_utf8(std::string(1, static_cast<char>(c.byte))), utf8(c.cp));
}

TEST(Cp1252, AsciiPassesUnchangedAndOrderIsKept) {
    std::string ascii;
    for (int c = 1; c < 0x80; ++c) ascii += static_cast<char>(c);
    EXPECT_EQ(cp1252_to_utf8(ascii), ascii);
    EXPECT_EQ(cp1252_to_utf8("Caf\xE9 \x80 5"), "Caf\xC3\xA9 \xE2\x82\xAC 5");
    EXPECT_EQ(cp1252_to_utf8(""), "");
}

struct QuoteCase {
    std::string in;
    std::string out;
};

TEST(JsonQuote, EscapesOnlyQuotesBackslashesAndControls) {
    using namespace std::string_literals;
    const QuoteCase cases[] = {
        {"", "\"\""},
        {"plain text.", "\"plain text.\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"a\\b", "\"a\\\\b\""},
        {"l1\nl2", "\"l1\\nl2\""},
        {"cr\r", "\"cr\\r\""},
        {"\ttab", "\"\\ttab\""},
        {"\x01", "\"\\u0001\""},
        {"\b\f", "\"\\u0008\\u000C\""},
        {"\x1F", "\"\\u001F\""},
        {"\0"s, "\"\\u0000\""s},
        {"/ ' ~ \x7F", "\"/ ' ~ \x7F\""},
        {"Caf\xC3\xA9 \xE2\x82\xAC", "\"Caf\xC3\xA9 \xE2\x82\xAC\""},  // UTF-8 untouched
    };
    for (const QuoteCase& c : cases) EXPECT_EQ(json_quote(c.in), c.out);
}

TEST(JsonQuote, TheTraceOfAnEightBitText) {
    EXPECT_EQ(json_quote(cp1252_to_utf8("\x93Go!\x94\n")), "\"\xE2\x80\x9CGo!\xE2\x80\x9D\\n\"");
}

// Menu files: valid UTF-8 (with or without a byte-order mark) is kept as it
// is, whatever its script; anything else is Windows-1252 and becomes UTF-8.
TEST(TextFromFile, ValidUtf8IsKeptAndTheRestReadAsWindows1252) {
    const struct {
        const char* name;
        std::string in, out;
    } cases[] = {
        {"ascii", "Start game", "Start game"},
        {"Polish", "Wyj\xC5\x9B" "cie", "Wyj\xC5\x9B" "cie"},
        {"Russian", "\xD0\x92\xD1\x8B\xD1\x85\xD0\xBE\xD0\xB4", "\xD0\x92\xD1\x8B\xD1\x85\xD0\xBE\xD0\xB4"},
        {"byte-order mark", "\xEF\xBB\xBFMen\xC3\xBC", "Men\xC3\xBC"},
        {"byte-order mark alone", "\xEF\xBB\xBF", ""},
        {"emoji, four bytes", "\xF0\x9F\x98\x80!", "\xF0\x9F\x98\x80!"},
        {"Windows-1252", "Caf\xE9", "Caf\xC3\xA9"},
        {"Windows-1252 euro and quotes", "\x80 \x93ok\x94", "\xE2\x82\xAC \xE2\x80\x9Cok\xE2\x80\x9D"},
        {"cut sequence", "\xC3", "\xC3\x83"},
        {"overlong", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
        {"surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
        {"mark, then Windows-1252", "\xEF\xBB\xBF" "Caf\xE9", "\xC3\xAF\xC2\xBB\xC2\xBF" "Caf\xC3\xA9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text_from_file(c.in), c.out) << c.name;
        EXPECT_TRUE(is_utf8(text_from_file(c.in))) << c.name;
    }
}

// What reaches an engine: the game's UTF-8 as it is; 8-bit text as
// Windows-1252 reads it, so both kinds of text sound as they were written.
TEST(TextToUtf8, Utf8StaysAndEightBitTextIsConverted) {
    EXPECT_EQ(text_to_utf8("Ships killed: 12"), "Ships killed: 12");
    EXPECT_EQ(text_to_utf8("Wyj\xC5\x9B" "cie"), "Wyj\xC5\x9B" "cie");
    EXPECT_EQ(text_to_utf8("Caf\xE9"), "Caf\xC3\xA9");
    EXPECT_EQ(text_to_utf8(""), "");
}
}  // namespace
