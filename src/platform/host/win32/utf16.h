// Windows takes paths in UTF-16; the program holds them in UTF-8. Every path
// that reaches Windows crosses here and goes to a wide ("W") call, so a
// folder named outside the ANSI code page is found as it is named.
#pragma once

#include <string>

namespace win32 {

std::wstring widen(const std::string& utf8);
std::string narrow(const std::wstring& utf16);
std::string narrow(const wchar_t* utf16);

}  // namespace win32
