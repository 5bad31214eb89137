// What Windows tells every platform on it, the headless one included: where
// the running program lives and where the player's settings are kept, in
// UTF-8 like every other path of the program.
#include <windows.h>
// After windows.h, which it needs.
#include <shlobj.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/output.h"
#include "platform/host/win32/utf16.h"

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
    return win32::narrow(path);
}

namespace {

bool leads_somewhere(DWORD which) {
    HANDLE h = GetStdHandle(which);
    return h && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

}  // namespace

// A window program has no console of its own: given a pipe, a file or a
// console it writes there; started from a console it attaches to it;
// started from Explorer it has none.
bool output_attach() {
    if (leads_somewhere(STD_OUTPUT_HANDLE)) return true;
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return false;
    if (!std::freopen("CONOUT$", "w", stdout)) return false;
    if (!leads_somewhere(STD_ERROR_HANDLE)) std::freopen("CONOUT$", "w", stderr);
    return true;
}

void message_box(const std::string& text) {
    MessageBoxW(nullptr, win32::widen(text).c_str(), L"Skyrend", MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
}

// Where Windows keeps a user's roaming settings, whatever the environment
// says: a HOME variable (Git, MSYS2, Emacs) must not move them, and the
// folder is asked for in UTF-16, so a profile named outside the code page
// is found as it is. A profile just made may not have the folder yet.
std::string settings_dir() {
    PWSTR folder = nullptr;
    std::string dir;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_CREATE, nullptr, &folder)))
        dir = win32::narrow(folder) + "\\skyrend";
    CoTaskMemFree(folder);
    return dir;
}

}  // namespace plat
