// What Windows tells every platform on it, the headless one included: where
// the running program lives, in the ANSI code page that the C library's file
// calls (fopen) take, like every other path of the runtime.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace plat {

std::string executable_dir() {
    std::vector<wchar_t> wide(MAX_PATH);
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, wide.data(), static_cast<DWORD>(wide.size()));
        if (n == 0) return "";
        if (n < wide.size()) break;
        wide.resize(wide.size() * 2);  // truncated: a longer path
    }
    std::wstring path(wide.data());
    size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return "";
    path.resize(slash);
    int bytes = WideCharToMultiByte(CP_ACP, 0, path.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 1) return "";
    std::string narrow(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, path.c_str(), -1, narrow.data(), bytes, nullptr, nullptr);
    narrow.pop_back();  // the terminating NUL
    return narrow;
}

}  // namespace plat
