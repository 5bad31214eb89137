// Text files read line by line, text operations and number-to-text. Texts are
// byte strings without a zero byte; positions are 1-based.
#pragma once

#include <cstdint>
#include <string>

int file_open_read(int id, const std::string& path);  // ANY_ID: new handle; 0 on failure
std::string file_read_line(int file);
int file_at_end(int file);  // nonzero at the end, and for a handle naming no open file
int file_close(int file);   // nonzero when the handle named an open file
void file_close_all();      // end of the run

std::string text_from_number(int64_t value);
int32_t text_find(const std::string& text, const std::string& pattern, int32_t start);
std::string text_left(const std::string& text, int32_t n);
std::string text_mid(const std::string& text, int32_t start, int32_t n);
int32_t text_length(const std::string& text);
