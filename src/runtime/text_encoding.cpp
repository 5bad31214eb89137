/*
 * Turns game text into UTF-8. nextCodePoint checks one sequence at a time, and is_utf8 runs it
 * over a whole string. On that verdict, text_to_utf8 and text_from_file either pass the text
 * through or call cp1252_to_utf8, which maps each byte through kHigh and writes it with
 * appendUtf8. json_quote escapes the result for trace lines.
 */
#include "runtime/text_encoding.h"

#include <cstdio>

namespace {

// Windows-1252 0x80..0x9F; 0 marks the five unassigned bytes, which keep
// their own number as the code point.
const unsigned short kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Three bytes at most are enough here, since the largest code point cp1252_to_utf8 can produce is
// 0x2122.
void appendUtf8(std::string& out, unsigned cp) {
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
}

// The code point of the UTF-8 sequence at text[i], advancing i past it;
// false for a malformed, overlong or surrogate sequence.
bool nextCodePoint(const std::string& text, size_t& i, unsigned& cp) {
    unsigned char c = static_cast<unsigned char>(text[i++]);
    // The lead byte gives the count of continuation bytes, e.g. 0xC3 >> 5 == 6 gives 1; a stray
    // continuation byte or 0xF8..0xFF gives -1.
    int more = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    if (more < 0) return false;
    // Keeps the lead byte's payload bits: 0x1F, 0x0F or 0x07 for one, two or three continuation
    // bytes.
    cp = more == 0 ? c : c & (0x3F >> more);
    for (int k = 0; k < more; ++k) {
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return false;
        cp = (cp << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    }
    // Overlong forms fail here: C0 80 decodes to 0, which is below 0x80.
    static const unsigned kLeast[4] = {0, 0x80, 0x800, 0x10000};
    return cp >= kLeast[more] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}

}  // namespace

bool is_utf8(const std::string& text) {
    unsigned cp = 0;
    for (size_t i = 0; i < text.size();)
        if (!nextCodePoint(text, i, cp)) return false;
    return true;
}

std::string text_from_file(const std::string& line) {
    if (!is_utf8(line)) return cp1252_to_utf8(line);
    // A byte order mark is stripped only from a valid UTF-8 line.
    return line.compare(0, 3, "\xEF\xBB\xBF") == 0 ? line.substr(3) : line;
}

std::string text_to_utf8(const std::string& text) { return is_utf8(text) ? text : cp1252_to_utf8(text); }

std::string cp1252_to_utf8(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (unsigned char c : bytes) {
        unsigned cp = c;
        // Byte 0x80 becomes U+20AC and is written as E2 82 AC, while unassigned 0x81 stays U+0081
        // and is written as C2 81.
        if (c >= 0x80 && c <= 0x9F && kHigh[c - 0x80] != 0) cp = kHigh[c - 0x80];
        appendUtf8(out, cp);
    }
    return out;
}

std::string json_quote(const std::string& utf8) {
    std::string out = "\"";
    for (unsigned char c : utf8) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04X", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}
