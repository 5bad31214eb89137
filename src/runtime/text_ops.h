// The text operations the game builds its spoken texts with. Texts are byte
// strings that end at their first zero byte; positions are 1-based.
#pragma once

#include <cstdint>
#include <string>

std::string text_from_number(int64_t value);
int32_t text_find(const std::string& text, const std::string& pattern, int32_t start);
std::string text_left(const std::string& text, int32_t n);
std::string text_mid(const std::string& text, int32_t start, int32_t n);
int32_t text_length(const std::string& text);
