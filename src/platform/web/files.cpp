// Files on the web. The player's settings file: the same file code writes it
// into the program's file system, whose settings folder the page keeps in the
// browser's IndexedDB. The file system is in memory, so the rename is as
// atomic as on a disk; the copy to IndexedDB follows at once, and the page
// also copies it when it is hidden or closed.
//
// The data files: the game starts while the page still decodes most of its
// sounds, so opening one that has not arrived waits for it. The wait gives
// the thread back to the browser, which goes on feeding the sound device.
#include <emscripten.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/files.h"
#include "platform/web/internal.h"

namespace {

EM_JS(void, js_persist, (), { Module.skyrendPersist(); });
// Whether the data file at `path` is still on its way.
EM_JS(int, js_data_pending, (const char* path), { return gameData.pendingFile(UTF8ToString(path)) ? 1 : 0; });
EM_ASYNC_JS(void, js_data_arrival, (const char* path), {
    const file = gameData.pendingFile(UTF8ToString(path));
    if (file) await gameData.arrival(file);
});

}  // namespace

namespace plat {

std::FILE* open_regular_file(const std::string& path, std::string& whyNot) {
    if (js_data_pending(path.c_str())) js_data_arrival(path.c_str());
    return open_regular_file_now(path, whyNot);
}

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
