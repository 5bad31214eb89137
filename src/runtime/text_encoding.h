// The game's texts are 8-bit Windows-1252; engines and the trace want UTF-8.
#pragma once

#include <string>

// Bytes 0x80..0x9F map as Windows-1252 maps them; its five unassigned bytes
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the code point of the same number.
std::string cp1252_to_utf8(const std::string& bytes);
// A JSON string literal: only '"', '\\' and control characters are escaped.
std::string json_quote(const std::string& utf8);
