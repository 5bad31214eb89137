// The game's texts are 8-bit Windows-1252; engines and the trace want UTF-8.
#pragma once

#include <string>

// Bytes 0x80..0x9F map as Windows-1252 maps them; its five unassigned bytes
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the code point of the same number.
std::string cp1252_to_utf8(const std::string& bytes);
// A JSON string literal: only '"', '\\' and control characters are escaped.
std::string json_quote(const std::string& utf8);
// Text read from a file written today is mostly UTF-8: valid UTF-8 (a
// leading byte-order mark dropped) becomes the game's 8-bit text, a character
// Windows-1252 lacks becoming '?'. Anything else is taken to be Windows-1252
// already and comes back unchanged.
std::string utf8_to_cp1252(const std::string& text);
