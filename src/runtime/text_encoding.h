// The game's texts are UTF-8, as the engines and the trace want them. Files
// may hold UTF-8 or Windows-1252; text that is not valid UTF-8 is taken to be
// Windows-1252 (a file of the game's first years) and converted.
#pragma once

#include <string>

// Bytes 0x80..0x9F map as Windows-1252 maps them; its five unassigned bytes
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the code point of the same number.
std::string cp1252_to_utf8(const std::string& bytes);
// A JSON string literal: only '"', '\\' and control characters are escaped.
std::string json_quote(const std::string& utf8);
// True when `text` is valid UTF-8 throughout: no cut, overlong or surrogate
// sequence.
bool is_utf8(const std::string& text);
// A line read from a text file as the game's text: valid UTF-8 stays as it is
// (a leading byte-order mark dropped); anything else is read as
// Windows-1252.
std::string text_from_file(const std::string& line);
// The game's text as an engine and the trace take it: valid UTF-8 as it is,
// anything else read as Windows-1252.
std::string text_to_utf8(const std::string& text);
