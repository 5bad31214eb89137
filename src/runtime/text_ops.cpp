// The text operations the game builds its spoken texts with.
#include "runtime/text_ops.h"

#include <string_view>

namespace {

// Texts end at their first zero byte.
std::string_view textOf(const std::string& s) {
    size_t zero = s.find('\0');
    return std::string_view(s).substr(0, zero);
}

}  // namespace

std::string text_from_number(int64_t value) {
    // The magnitude in unsigned arithmetic, so the smallest value has one too.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    char digits[21];
    int at = sizeof digits;
    do {
        digits[--at] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) digits[--at] = '-';
    return std::string(digits + at, sizeof digits - at);
}

int32_t text_find(const std::string& text, const std::string& pattern, int32_t start) {
    std::string_view t = textOf(text), p = textOf(pattern);
    if (t.empty() || p.empty()) return 0;
    if (start < 1) start = 1;
    if (static_cast<size_t>(start) > t.size()) return 0;
    size_t at = t.find(p, static_cast<size_t>(start) - 1);
    return at == std::string_view::npos ? 0 : static_cast<int32_t>(at + 1);
}

std::string text_left(const std::string& text, int32_t n) {
    if (n < 0) n = 0;
    return std::string(textOf(text).substr(0, static_cast<size_t>(n)));
}

std::string text_mid(const std::string& text, int32_t start, int32_t n) {
    std::string_view t = textOf(text);
    if (n < 0) n = 0;
    size_t skip = start <= 1 ? 0 : static_cast<size_t>(start) - 1;
    if (skip >= t.size()) return "";
    return std::string(t.substr(skip, static_cast<size_t>(n)));
}

int32_t text_length(const std::string& text) { return static_cast<int32_t>(textOf(text).size()); }
