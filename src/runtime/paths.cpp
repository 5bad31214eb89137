// Game paths as the game writes them ("Sounds/Misc/M_Click.wav", "Menu\main.mnu")
// resolved on a file system that distinguishes case. The game writes the same
// folders with different case, so every component is matched to the entry
// that exists, without regard to case.
#include "runtime/paths.h"

#include "platform/files.h"
#include "platform/utf8_path.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <unordered_map>
#include <vector>

namespace fs = std::filesystem;
using plat::fs_path;
using plat::utf8_string;

#ifndef SKYREND_DATADIR
#define SKYREND_DATADIR "/usr/local/share/skyrend"
#endif
// The installed data seen from the installed program's folder.
#ifndef SKYREND_DATADIR_FROM_BIN
#define SKYREND_DATADIR_FROM_BIN "../share/skyrend"
#endif

namespace {

std::mutex lock;
std::string root;
bool rootChosen = false;
// game path -> real path; only paths that were found are kept.
std::unordered_map<std::string, std::string> resolved;
// directory -> its entry names, sorted, so a repeated load reads no directory.
std::unordered_map<std::string, std::vector<std::string>> listings;

bool sameIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::vector<std::string> readListing(const std::string& dir) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(fs_path(dir), ec), end; !ec && it != end; it.increment(ec))
        names.push_back(utf8_string(it->path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

const std::vector<std::string>& listing(const std::string& dir) {
    auto it = listings.find(dir);
    if (it != listings.end()) return it->second;
    return listings[dir] = readListing(dir);
}

// The entries of dir that may stand for `wanted`: the exact spelling first,
// then the others that differ only in case, in byte order, so the choice does
// not depend on the directory's order.
std::vector<std::string> candidates(const std::string& dir, const std::string& wanted) {
    std::vector<std::string> found;
    for (const std::string& name : listing(dir)) {
        if (name == wanted)
            found.insert(found.begin(), name);
        else if (sameIgnoringCase(name, wanted))
            found.push_back(name);
    }
    return found;
}

std::vector<std::string> splitGamePath(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (c == '/' || c == '\\') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

std::string join(const std::string& dir, const std::string& name) {
    if (!dir.empty() && dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

struct Walk {
    const std::vector<std::string>& parts;
    std::vector<std::string> visited;  // directories whose listing was used
};

// Depth first, so a folder spelled two ways ("Sounds" and "sounds") is
// searched in both when the first does not hold the rest of the path.
bool walk(Walk& w, const std::string& dir, size_t i, std::string& real) {
    if (i == w.parts.size()) {
        // The entry itself: a broken link or a link loop is still found, so
        // whoever opens it learns the real reason it cannot be read.
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(fs_path(dir), ec))) return false;
        real = dir;
        return true;
    }
    const std::string& part = w.parts[i];
    if (part == ".") return walk(w, dir, i + 1, real);
    if (part == "..") return walk(w, join(dir, part), i + 1, real);
    w.visited.push_back(dir);
    for (const std::string& entry : candidates(dir, part))
        if (walk(w, join(dir, entry), i + 1, real)) return true;
    return false;
}

std::string resolveUncached(const std::string& gamePath, const std::string& base) {
    // An absolute path starts at its own root: "/" here, a drive on Windows.
    const fs::path asPath = fs_path(gamePath);
    const bool drive = asPath.is_absolute() && asPath.has_root_name();
    std::vector<std::string> parts = splitGamePath(drive ? utf8_string(asPath.relative_path()) : gamePath);
    Walk w{parts, {}};
    std::string start = drive ? utf8_string(asPath.root_path()) : gamePath[0] == '/' ? std::string("/") : base;
    std::string real;
    if (walk(w, start, 0, real)) return real;
    // A cached listing may predate the entry we look for (a file may appear
    // at any time): read the folders on the way again before giving up.
    for (const std::string& dir : w.visited) listings.erase(dir);
    w.visited.clear();
    return walk(w, start, 0, real) ? real : std::string();
}

// A few sounds every copy of the game's data has. A folder that merely holds
// a "sounds" folder of its own (an empty one, another program's) must not win
// the search: the game would start mute. The menu file is no marker: the
// sounds are the data, and without the file the game plays its built-in menu
// (and says so in one line).
const char* const SOUND_MARKERS[] = {"sounds/misc/logo1.wav", "sounds/misc/M_Click.wav",
                                     "sounds/music/Menu.wav"};

// By the resolver's rules, but on fresh listings: the search may run before
// (or apart from) anything cached, e.g. from a static initialiser.
bool holdsFile(const std::string& dir, const std::vector<std::string>& parts, size_t i = 0) {
    std::error_code ec;
    if (i == parts.size()) return fs::is_regular_file(fs_path(dir), ec);
    for (const std::string& name : readListing(dir))
        if (sameIgnoringCase(name, parts[i]) && holdsFile(join(dir, name), parts, i + 1)) return true;
    return false;
}

bool holdsFile(const std::string& dir, const char* gamePath) {
    return holdsFile(dir, splitGamePath(gamePath));
}

// Most of the marker sounds: one file lost from an install does not send the
// search elsewhere.
bool holdsGameData(const std::string& dir) {
    std::error_code ec;
    if (dir.empty() || !fs::is_directory(fs_path(dir), ec)) return false;
    int sounds = 0;
    for (const char* marker : SOUND_MARKERS) sounds += holdsFile(dir, marker) ? 1 : 0;
    return sounds >= 2;
}

std::string workingDirectory() {
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    if (ec || cwd.empty()) cwd = ".";
    return utf8_string(cwd);
}

// Where the data may be, in the order it is looked for.
std::vector<std::string> rootCandidates() {
    std::vector<std::string> places{workingDirectory()};
    std::string exeDir = plat::executable_dir();
    if (!exeDir.empty()) {
        // An unpacked zip (Windows): the data in the program's own folder.
        places.push_back(exeDir);
        const fs::path exe = fs_path(exeDir);
        places.push_back(utf8_string(exe / "data"));
        // An installed tree moved as a whole (another prefix, DESTDIR).
        places.push_back(utf8_string((exe / SKYREND_DATADIR_FROM_BIN).lexically_normal()));
    }
    places.push_back(SKYREND_DATADIR);
    return places;
}

std::string chooseRoot() {
    std::vector<std::string> places = rootCandidates();
    std::string tried;
    for (const std::string& place : places) {
        if (holdsGameData(place)) return place;
        tried += (tried.empty() ? "" : ", ") + place;
    }
    std::fprintf(stderr, "skyrend: no game data found (looked in %s); using the working folder\n",
                 tried.c_str());
    return places.front();
}

const std::string& rootLocked() {
    if (!rootChosen) {
        root = chooseRoot();
        rootChosen = true;
    }
    return root;
}

}  // namespace

const std::string& data_root() {
    std::lock_guard<std::mutex> guard(lock);
    return rootLocked();
}

void set_data_root(const std::string& dir) {
    std::lock_guard<std::mutex> guard(lock);
    root = dir.empty() ? std::string(".") : dir;
    rootChosen = true;
    resolved.clear();
    listings.clear();
}

std::string resolve_path(const std::string& gamePath) {
    if (gamePath.empty()) return "";
    std::lock_guard<std::mutex> guard(lock);
    auto hit = resolved.find(gamePath);
    if (hit != resolved.end()) {
        std::error_code ec;
        if (fs::exists(fs::symlink_status(fs_path(hit->second), ec))) return hit->second;
        // Deleted or renamed since: look again.
        resolved.erase(hit);
    }
    std::string real = resolveUncached(gamePath, rootLocked());
    if (!real.empty()) resolved.emplace(gamePath, real);
    return real;
}

std::string resolve_path_unchecked(const std::string& gamePath) {
    {
        std::lock_guard<std::mutex> guard(lock);
        auto hit = resolved.find(gamePath);
        if (hit != resolved.end()) return hit->second;
    }
    return resolve_path(gamePath);
}

void forget_resolved_paths() {
    std::lock_guard<std::mutex> guard(lock);
    resolved.clear();
    listings.clear();
}
