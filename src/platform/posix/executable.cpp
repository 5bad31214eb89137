// The running program's file on Linux: the kernel's link to it.
#include <filesystem>
#include <system_error>

#include "platform/platform.h"

namespace plat {

std::string executable_path() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
}

}  // namespace plat
