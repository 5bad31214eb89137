// Files that are not regular files, for the tests of what the game refuses to
// read. Windows has no FIFOs and may refuse symbolic links to a test without
// the right: there these answer false and the caller skips what needs them.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace support {

inline bool make_fifo(const std::string& path) {
#if defined(_WIN32)
    (void)path;
    return false;
#else
    return mkfifo(path.c_str(), 0600) == 0;
#endif
}

inline bool make_symlink(const std::string& target, const std::string& link) {
    std::error_code ec;
    std::filesystem::create_symlink(target, link, ec);
    return !ec;
}

}  // namespace support
