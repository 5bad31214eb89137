// The player's settings file on the web: the same file code writes it into
// the program's file system, whose settings folder the page keeps in the
// browser's IndexedDB. The file system is in memory, so the rename is as
// atomic as on a disk; the copy to IndexedDB follows at once, and the page
// also copies it when it is hidden or closed.
#include <emscripten.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/platform.h"

namespace {

EM_JS(void, js_persist, (), { Module.skyrendPersist(); });

}  // namespace

namespace plat {

bool replace_file(const std::string& path, const std::string& bytes, std::string& why) {
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!(out << bytes) || !out.flush()) {
            why = "cannot write " + temp + ": " + std::strerror(errno);
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        why = "cannot write " + path + ": " + std::strerror(errno);
        std::remove(temp.c_str());
        return false;
    }
    js_persist();
    return true;
}

}  // namespace plat
