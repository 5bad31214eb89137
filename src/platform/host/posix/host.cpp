// What the operating system tells every platform on Linux, the headless one
// included: where the running program lives, and how a data file is opened.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/files.h"
#include "platform/output.h"

namespace plat {

std::string executable_dir() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

// A terminal, a pipe or a file: stdout always leads somewhere here.
void log_start() {}
bool output_attach() { return true; }
void message_box(const std::string& text) { std::fputs(text.c_str(), stdout); }

std::string settings_dir() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is invalid and must be ignored.
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/skyrend";
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return std::string(home) + "/.config/skyrend";
    return "";
}

namespace {

const char* openFailure(int err) {
    switch (err) {
    case ENOENT:
    case ENOTDIR: return "missing";
    case EACCES:
    case EPERM: return "unreadable";
    case ELOOP: return "a symlink loop";
    case EISDIR: return "a folder";
    default: return std::strerror(err);
    }
}

const char* notRegular(const struct stat& st) {
    if (S_ISDIR(st.st_mode)) return "a folder";
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    return nullptr;
}

}  // namespace

// O_NONBLOCK makes the open of a FIFO return at once; once fstat has shown a
// regular file, blocking reads are restored (they never wait on one anyway).
std::FILE* open_regular_file(const std::string& path, std::string& whyNot) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        whyNot = openFailure(errno);
        return nullptr;
    }
    struct stat st {};
    const char* wrong = fstat(fd, &st) != 0 ? openFailure(errno) : notRegular(st);
    int flags = wrong ? 0 : fcntl(fd, F_GETFL);
    std::FILE* f = nullptr;
    if (!wrong && flags != -1 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0)
        f = fdopen(fd, "rb");
    if (!f) {
        whyNot = wrong ? wrong : openFailure(errno);
        ::close(fd);
    }
    return f;
}

}  // namespace plat
