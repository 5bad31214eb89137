// Replacing a small file on Windows so that a crash, a power cut or a full
// disk leaves either the old file or the new one: the bytes go to a temporary
// file beside it, are flushed to the disk, and only then take the file's name
// (MoveFileEx with MOVEFILE_REPLACE_EXISTING replaces it in one step). Each
// save has a temporary name of its own, so two games saving at once never
// write into one another's file.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>

#include "platform/files.h"
#include "platform/host/win32/utf16.h"

namespace {

std::string last_error() {
    char text[256] = {};
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             GetLastError(), 0, text, sizeof text, nullptr);
    while (n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r' || text[n - 1] == '.')) text[--n] = '\0';
    return n ? text : "error " + std::to_string(GetLastError());
}

// The few plain words the game's stderr lines use for a file it cannot open.
const char* open_failure(DWORD err) {
    switch (err) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return "missing";
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: return "unreadable";
    case ERROR_CANT_RESOLVE_FILENAME: return "a symlink loop";
    default: return "unreadable";
    }
}

// Another game saving or reading the same file holds it for a moment, and
// Windows then refuses the replace (access denied) where POSIX would not:
// without retries, two games saving at once fail about one save in five under
// Wine. A few short retries ride it out.
bool move_into_place(const std::string& temp, const std::string& path) {
    constexpr int ATTEMPTS = 20;
    constexpr DWORD PAUSE_MS = 5;
    for (int attempt = 1;; ++attempt) {
        if (MoveFileExW(win32::widen(temp).c_str(), win32::widen(path).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
        const DWORD err = GetLastError();
        if (attempt == ATTEMPTS || (err != ERROR_ACCESS_DENIED && err != ERROR_SHARING_VIOLATION)) return false;
        Sleep(PAUSE_MS);
    }
}

}  // namespace

namespace plat {

// Only a file on a disk is taken: a folder, a pipe or a device (CON, a named
// pipe) is refused before anything reads from it, so nothing can block.
std::FILE* open_regular_file(const std::string& path, std::string& whyNot) {
    DWORD attributes = GetFileAttributesW(win32::widen(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        whyNot = open_failure(GetLastError());
        return nullptr;
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        whyNot = "a folder";
        return nullptr;
    }
    HANDLE h = CreateFileW(win32::widen(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        whyNot = open_failure(GetLastError());
        return nullptr;
    }
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        whyNot = "not a regular file";
        return nullptr;
    }
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        whyNot = "unreadable";
        return nullptr;
    }
    std::FILE* f = _fdopen(fd, "rb");
    if (!f) {
        _close(fd);
        whyNot = "unreadable";
    }
    return f;
}

bool replace_file(const std::string& path, const std::string& bytes, std::string& why) {
    static std::atomic<unsigned> saves{0};
    const std::string temp =
        path + ".tmp-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++saves);
    HANDLE f = CreateFileW(win32::widen(temp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) {
        why = "cannot create " + temp + ": " + last_error();
        return false;
    }
    DWORD wrote = 0;
    bool ok = WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr) &&
              wrote == bytes.size() && FlushFileBuffers(f);
    ok = CloseHandle(f) && ok;
    if (ok && move_into_place(temp, path)) return true;
    why = "cannot write " + path + ": " + last_error();
    DeleteFileW(win32::widen(temp).c_str());
    return false;
}

}  // namespace plat
