// The settings file: reading with defaults for anything wrong, writing
// through plat::replace_file, and the record this run uses.
#include "settings/settings.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/platform.h"

namespace {

std::string storePath;   // "" keeps the settings in memory only
Settings fromFile;       // what the file holds (or would hold)
Settings live;           // fromFile with this run's command line on top

// Renames the bad file to `path`.bad, replacing an older bad file.
void keepAside(const std::string& path) {
    std::error_code ec;
    // Windows' rename never replaces: the older bad file goes first.
    std::filesystem::remove(path + ".bad", ec);
    std::filesystem::rename(path, path + ".bad", ec);
    if (ec)
        std::fprintf(stderr, "skyrend: could not move %s aside: %s\n", path.c_str(),
                     ec.message().c_str());
}

}  // namespace

bool operator==(const Settings& a, const Settings& b) { return settings_text(a) == settings_text(b); }

std::string settings_default_path() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is invalid and must be ignored.
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/skyrend/settings.conf";
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return std::string(home) + "/.config/skyrend/settings.conf";
    const char* appData = std::getenv("APPDATA");
    if (appData && appData[0] != '\0') return std::string(appData) + "/skyrend/settings.conf";
    return "";
}

Settings settings_read(const std::string& path) {
    Settings s;
    std::error_code ec;
    if (path.empty() || !std::filesystem::exists(path, ec)) return s;
    // A folder or a device in the file's place opens but cannot be read.
    std::ifstream in(path, std::ios::binary);
    std::string text;
    bool readable = in && std::filesystem::is_regular_file(path, ec);
    if (readable) {
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        readable = !in.bad();
    }
    in.close();  // Windows cannot move a file aside while it is open
    if (!readable) {
        std::fprintf(stderr, "skyrend: cannot read %s; using the default settings (the file is kept as %s.bad)\n",
                     path.c_str(), path.c_str());
        keepAside(path);
        return Settings{};
    }
    int badLine = 0;
    std::string why;
    if (settings_parse(text, s, badLine, why)) return s;
    std::fprintf(stderr, "skyrend: %s line %d: %s; using the default settings (the file is kept as %s.bad)\n",
                 path.c_str(), badLine, why.c_str(), path.c_str());
    keepAside(path);
    return Settings{};
}

bool settings_write(const std::string& path, const Settings& s) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::string why;
    if (plat::replace_file(path, settings_text(s), why)) return true;
    std::fprintf(stderr, "skyrend: the settings were not saved: %s\n", why.c_str());
    return false;
}

void settings_open(const std::string& path) {
    storePath = path;
    fromFile = settings_read(path);
    live = fromFile;
}

const Settings& settings() { return live; }

void settings_override(const std::function<void(Settings&)>& change) { change(live); }

void settings_change(const std::function<void(Settings&)>& change) {
    change(live);
    change(fromFile);
    if (!storePath.empty()) settings_write(storePath, fromFile);
}
