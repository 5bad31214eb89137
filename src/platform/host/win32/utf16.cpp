/*
 * Converts text between UTF-8 and UTF-16 with the Windows code-page calls, each direction
 * measuring the result first and then filling a string of exactly that length.
 */
#include "platform/host/win32/utf16.h"

#include <windows.h>

namespace win32 {

std::wstring widen(const std::string& utf8) {
    if (utf8.empty()) return L"";
    // With a null buffer the call only counts the UTF-16 units needed; the explicit length keeps
    // any terminating null out of the result.
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
    return wide;
}

std::string narrow(const std::wstring& utf16) {
    if (utf16.empty()) return "";
    int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0,
                                nullptr, nullptr);
    std::string text(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), text.data(), n, nullptr,
                        nullptr);
    return text;
}

// A null pointer gives an empty string.
std::string narrow(const wchar_t* utf16) { return utf16 ? narrow(std::wstring(utf16)) : std::string(); }

}  // namespace win32
