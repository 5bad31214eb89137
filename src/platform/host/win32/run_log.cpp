// Every byte the program writes to stderr passes through a pipe whose reader
// writes it to the stderr it had (a console or a redirection, when there is
// one) and to this run's log; at exit the pipe is drained before the end.
#include "platform/host/win32/run_log.h"

#include <fcntl.h>
#include <io.h>
// After windows.h, which it needs.
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>

#include "platform/output.h"
#include "platform/host/win32/utf16.h"

namespace win32 {

std::wstring log_name(const std::wstring& dir, int age) {
    return dir + L"\\skyrend" + (age == 0 ? L"" : L"." + std::to_wstring(age)) + L".log";
}

HANDLE start_run_log(const std::wstring& dir, int runs) {
    CreateDirectoryW(dir.c_str(), nullptr);
    DeleteFileW(log_name(dir, runs - 1).c_str());
    for (int age = runs - 2; age >= 0; --age)
        MoveFileExW(log_name(dir, age).c_str(), log_name(dir, age + 1).c_str(), MOVEFILE_REPLACE_EXISTING);
    return CreateFileW(log_name(dir, 0).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

void BoundedLog::write(const char* bytes, size_t n) {
    if (full_ || file_ == INVALID_HANDLE_VALUE) return;
    static const char CUT[] = "\r\nskyrend: the rest of this run is left out of the log\r\n";
    size_t room = limit_ - written_;
    full_ = n > room;
    size_t take = full_ ? room : n;
    DWORD done = 0;
    if (take > 0) WriteFile(file_, bytes, static_cast<DWORD>(take), &done, nullptr);
    written_ += take;
    if (full_) WriteFile(file_, CUT, sizeof CUT - 1, &done, nullptr);
}

}  // namespace win32

namespace {

struct Capture {
    int pipeRead = -1;
    int before = -1;  // the stderr the program was given, -1: none
    HANDLE file = INVALID_HANDLE_VALUE;
    HANDLE pump = nullptr;
};
Capture capture;

DWORD WINAPI pump(void*) {
    win32::BoundedLog log(capture.file, win32::LOG_LIMIT);
    char bytes[4096];
    int n;
    while ((n = _read(capture.pipeRead, bytes, sizeof bytes)) > 0) {
        if (capture.before >= 0) _write(capture.before, bytes, static_cast<unsigned>(n));
        log.write(bytes, static_cast<size_t>(n));
    }
    return 0;
}

// The pipe's last writer goes, so the pump reads to its end and stops.
void end_capture() {
    std::fflush(stderr);
    if (capture.before >= 0) _dup2(capture.before, 2);
    else _close(2);
    WaitForSingleObject(capture.pump, 2000);
    CloseHandle(capture.file);
}

std::wstring local_data_dir() {
    PWSTR folder = nullptr;
    std::wstring dir;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &folder)))
        dir = std::wstring(folder) + L"\\skyrend";
    CoTaskMemFree(folder);
    return dir;
}

void stamp(HANDLE file) {
    SYSTEMTIME t;
    GetLocalTime(&t);
    char line[80];
    int n = std::snprintf(line, sizeof line, "skyrend: run started %04u-%02u-%02u %02u:%02u:%02u\r\n", t.wYear,
                          t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    DWORD done = 0;
    WriteFile(file, line, static_cast<DWORD>(n), &done, nullptr);
}

}  // namespace

namespace plat {

void log_start() {
    if (capture.pump) return;
    std::wstring dir = local_data_dir();
    if (dir.empty()) return;
    capture.file = win32::start_run_log(dir, win32::LOG_RUNS);
    if (capture.file == INVALID_HANDLE_VALUE) return;
    stamp(capture.file);
    // The program's end of the pipe writes text as stderr did (CR LF), and
    // the pump passes the bytes on as they are, to the log and the old stderr.
    int ends[2];
    if (_pipe(ends, 4096, _O_TEXT) != 0) return;
    _setmode(ends[0], _O_BINARY);
    capture.before = _dup(2);
    if (capture.before >= 0) _setmode(capture.before, _O_BINARY);
    std::fflush(stderr);
    _dup2(ends[1], 2);
    _close(ends[1]);
    capture.pipeRead = ends[0];
    capture.pump = CreateThread(nullptr, 0, pump, nullptr, 0, nullptr);
    std::atexit(end_capture);
}

}  // namespace plat
