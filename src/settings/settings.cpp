// The settings file: reading with defaults for anything wrong, saving a
// change into the file as it stands now (through plat::replace_file), and the
// record this run uses.
#include "settings/settings.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/files.h"
#include "platform/utf8_path.h"

namespace {

std::string storePath;   // "" keeps the settings in memory only
bool storeNowhere = false;  // in memory because the run has no folder for the file
Settings fromFile;       // what the file holds (or would hold)
Settings live;           // fromFile with this run's command line on top

// Renames the bad file to `path`.bad, replacing an older bad file.
void keepAside(const std::string& path) {
    std::error_code ec;
    // Windows' rename never replaces: the older bad file goes first.
    std::filesystem::remove(plat::fs_path(path + ".bad"), ec);
    std::filesystem::rename(plat::fs_path(path), plat::fs_path(path + ".bad"), ec);
    if (ec)
        std::fprintf(stderr, "skyrend: could not move %s aside: %s\n", path.c_str(),
                     ec.message().c_str());
}

enum class Fetched { Missing, Text, Refused };

// The file's bytes, opened as the data files are (a FIFO or a device in its
// place is refused at once, never waited on) and read only up to the bound.
Fetched fetch(const std::string& path, std::string& text, std::string& why) {
    std::error_code ec;
    // A dangling symbolic link is a file not written yet.
    if (!std::filesystem::exists(plat::fs_path(path), ec) && !ec) return Fetched::Missing;
    std::FILE* f = plat::open_regular_file(path, why);
    if (!f) return Fetched::Refused;
    text.resize(SETTINGS_FILE_MAX + 1);
    text.resize(std::fread(&text[0], 1, text.size(), f));
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);  // Windows cannot move a file aside while it is open
    if (failed) why = "unreadable";
    else if (text.size() > SETTINGS_FILE_MAX) why = "larger than " + std::to_string(SETTINGS_FILE_MAX / 1024) + " KiB";
    else return Fetched::Text;
    return Fetched::Refused;
}

// Where the bytes go: a symbolic link (a player's dotfiles) is written
// through, so it stays a link to the file that changed, also when that file
// is not there yet.
std::string writtenPath(const std::string& path, std::string& why) {
    constexpr int MAX_LINKS = 40;  // as many as the system itself follows
    std::filesystem::path p = plat::fs_path(path);
    std::error_code ec;
    for (int links = 0; links < MAX_LINKS && !ec; ++links) {
        if (!std::filesystem::is_symlink(p, ec)) return plat::utf8_string(p);
        std::filesystem::path next = std::filesystem::read_symlink(p, ec);
        p = next.is_absolute() ? next : p.parent_path() / next;
    }
    why = "cannot follow the link " + path + ": " + (ec ? ec.message() : "a symlink loop");
    return "";
}

// A game killed in mid-save leaves its temporary file behind, under a name no
// later save reuses: one older than any save could take is removed, one of
// another game's save in flight is left alone.
void removeStaleTemporaries(const std::string& path) {
    namespace fs = std::filesystem;
    constexpr auto STALE = std::chrono::minutes(1);
    std::string why;
    const fs::path target = writtenPath(path, why);
    if (target.empty()) return;
    const std::string prefix = target.filename().string() + ".tmp-";
    const auto now = fs::file_time_type::clock::now();
    std::error_code ec;
    for (fs::directory_iterator e(target.parent_path(), ec), end; !ec && e != end; e.increment(ec)) {
        std::error_code old;
        if (e->path().filename().string().rfind(prefix, 0) == 0 && now - e->last_write_time(old) > STALE && !old)
            fs::remove(e->path(), old);
    }
}

bool put(const std::string& path, const std::string& text) {
    std::string why;
    std::string target = writtenPath(path, why);
    std::error_code ec;
    if (!target.empty()) std::filesystem::create_directories(plat::fs_path(target).parent_path(), ec);
    if (!target.empty() && plat::replace_file(target, text, why)) return true;
    std::fprintf(stderr, "skyrend: the settings were not saved: %s\n", why.c_str());
    return false;
}

}  // namespace

bool operator==(const Settings& a, const Settings& b) { return settings_text(a) == settings_text(b); }

std::string settings_default_path() {
    const std::string dir = plat::settings_dir();
    return dir.empty() ? dir : dir + "/settings.conf";
}

Settings settings_read(const std::string& path) {
    Settings s;
    std::string text, why;
    const Fetched got = path.empty() ? Fetched::Missing : fetch(path, text, why);
    if (got == Fetched::Missing) return s;
    int badLine = 0;
    std::vector<std::string> keyNotes;
    if (got == Fetched::Refused) {
        std::fprintf(stderr, "skyrend: cannot read %s (%s); using the default settings (the file is kept as %s.bad)\n",
                     path.c_str(), why.c_str(), path.c_str());
    } else if (settings_parse(text, s, badLine, why, &keyNotes)) {
        for (const std::string& note : keyNotes) std::fprintf(stderr, "skyrend: %s %s\n", path.c_str(), note.c_str());
        if (std::string note = settings_raise_to_floors(s); !note.empty())
            std::fprintf(stderr, "skyrend: %s: %s\n", path.c_str(), note.c_str());
        return s;
    } else {
        std::fprintf(stderr, "skyrend: %s line %d: %s; using the default settings (the file is kept as %s.bad)\n",
                     path.c_str(), badLine, why.c_str(), path.c_str());
    }
    keepAside(path);
    return Settings{};
}

bool settings_write(const std::string& path, const Settings& s) { return put(path, settings_text(s)); }

bool settings_save_lines(const std::string& path, const SettingsLines& lines) {
    std::string text, why;
    switch (fetch(path, text, why)) {
    case Fetched::Refused:
        std::fprintf(stderr, "skyrend: the settings were not saved: cannot read %s (%s)\n", path.c_str(),
                     why.c_str());
        return false;
    case Fetched::Missing: text = settings_text(fromFile); break;
    case Fetched::Text: break;
    }
    for (const auto& [key, value] : lines) text = settings_text_with(text, key, value);
    return put(path, text);
}

void settings_open(const std::string& path) {
    storePath = path;
    storeNowhere = false;
    if (!path.empty()) removeStaleTemporaries(path);
    fromFile = settings_read(path);
    live = fromFile;
}

void settings_open_nowhere() {
    settings_open("");
    storeNowhere = true;
}

const Settings& settings() { return live; }

void settings_override(const std::function<void(Settings&)>& change) { change(live); }

SettingsSave settings_change(const std::function<void(Settings&)>& change) {
    const SettingsLines before = settings_lines(live);
    change(live);
    change(fromFile);
    const SettingsLines after = settings_lines(live);
    SettingsLines changed;
    for (size_t i = 0; i < after.size(); ++i)
        if (after[i] != before[i]) changed.push_back(after[i]);
    if (storeNowhere) return SettingsSave::NoFolder;
    if (storePath.empty() || changed.empty()) return SettingsSave::Kept;
    return settings_save_lines(storePath, changed) ? SettingsSave::Kept : SettingsSave::Failed;
}
