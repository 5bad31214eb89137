// Replacing a small file so that a crash, a power cut or a full disk leaves
// either the old file or the new one: the bytes go to a temporary file beside
// it, reach the disk (fsync), and only then take the file's name (rename is
// atomic within one folder). Each save has a temporary name of its own, so
// two games saving at once never write into one another's file.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/files.h"

namespace {

bool write_all(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

namespace plat {

bool replace_file(const std::string& path, const std::string& bytes, std::string& why) {
    static std::atomic<unsigned> saves{0};
    const std::string temp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++saves);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = "cannot create " + temp + ": " + std::strerror(errno);
        return false;
    }
    bool ok = write_all(fd, bytes) && ::fsync(fd) == 0;
    int err = errno;
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(temp.c_str(), path.c_str()) == 0) return true;
    why = "cannot write " + path + ": " + std::strerror(ok ? errno : err);
    ::unlink(temp.c_str());
    return false;
}

}  // namespace plat
