// Replacing a small file on Windows so that a crash, a power cut or a full
// disk leaves either the old file or the new one: the bytes go to a temporary
// file beside it, are flushed to the disk, and only then take the file's name
// (MoveFileEx with MOVEFILE_REPLACE_EXISTING replaces it in one step).
#include <windows.h>

#include <string>

#include "platform/platform.h"

namespace {

std::string last_error() {
    char text[256] = {};
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             GetLastError(), 0, text, sizeof text, nullptr);
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == '.')) text[--n] = '\0';
    return n ? text : "error " + std::to_string(GetLastError());
}

}  // namespace

namespace plat {

bool replace_file(const std::string& path, const std::string& bytes, std::string& why) {
    const std::string temp = path + ".tmp";
    HANDLE f = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) {
        why = "cannot create " + temp + ": " + last_error();
        return false;
    }
    DWORD wrote = 0;
    bool ok = WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr) &&
              wrote == bytes.size() && FlushFileBuffers(f);
    ok = CloseHandle(f) && ok;
    if (ok && MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    why = "cannot write " + path + ": " + last_error();
    DeleteFileA(temp.c_str());
    return false;
}

}  // namespace plat
