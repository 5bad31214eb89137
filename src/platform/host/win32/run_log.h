// The log of the last runs, kept where Windows keeps a user's local data
// (%LOCALAPPDATA%\skyrend): a program started from Explorer has nowhere to
// show its stderr, so every line it writes there is also kept here, where a
// player (or whoever helps them) can read why the game was silent.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

namespace win32 {

inline constexpr int LOG_RUNS = 5;                   // skyrend.log and four before it
inline constexpr size_t LOG_LIMIT = 256 * 1024;      // bytes of one run

// skyrend.log, then skyrend.1.log and so on, oldest last.
std::wstring log_name(const std::wstring& dir, int age);
// Moves each older log one place on (the oldest goes) and makes a fresh
// skyrend.log, which is returned open for writing (INVALID_HANDLE_VALUE when
// the folder cannot be written).
HANDLE start_run_log(const std::wstring& dir, int runs);

// One run's log, which stops at `limit` bytes with one line saying so.
class BoundedLog {
public:
    BoundedLog(HANDLE file, size_t limit) : file_(file), limit_(limit) {}
    void write(const char* bytes, size_t n);
    size_t written() const { return written_; }

private:
    HANDLE file_;
    size_t limit_;
    size_t written_ = 0;
    bool full_ = false;
};

}  // namespace win32
