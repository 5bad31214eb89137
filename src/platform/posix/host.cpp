// What the operating system tells every platform on Linux, the headless one
// included: where the running program lives.
#include <filesystem>
#include <system_error>

#include "platform/platform.h"

namespace plat {

std::string executable_dir() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

}  // namespace plat
