#include "runtime/sound_cache.h"

#include <cstdio>
#include <filesystem>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/files.h"
#include "platform/utf8_path.h"
#include "runtime/paths.h"
#include "runtime/wav.h"

namespace {

// Files no sound uses any more stay decoded up to this many bytes, so the
// next ship that wants them costs no file I/O; beyond it the least recently
// loaded go. Memory grows with the distinct files in use, never with loads.
constexpr size_t IDLE_BUDGET = 64u << 20;

struct Entry {
    std::shared_ptr<const Samples> samples;  // nullptr: the file is not playable
    uint64_t lastUse = 0;
};

// By resolved path: the resolver's cache turns a game path into it.
std::unordered_map<std::string, Entry> cache;
uint64_t useClock = 0;

// A broken install must be obvious: each file that cannot be played is named
// once with its reason, up to a few lines; the rest are counted at the end.
constexpr size_t TOLD_FAILURES = 5;
std::unordered_set<std::string> failedFiles;

void tell_failure(const std::string& path, const std::string& why) {
    if (!failedFiles.insert(path).second) return;
    if (failedFiles.size() <= TOLD_FAILURES)
        std::fprintf(stderr, "skyrend: sound file %s cannot be played: %s\n", path.c_str(), why.c_str());
}

bool read_file(const std::string& path, std::vector<uint8_t>& bytes, std::string& why) {
    std::FILE* f = plat::open_regular_file(path, why);
    if (!f) return false;
    bool ok = false;
    std::error_code ec;
    uintmax_t size = std::filesystem::file_size(plat::fs_path(path), ec);
    try {
        if (!ec) bytes.resize(static_cast<size_t>(size));
        ok = !ec && std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
        if (!ok) why = "unreadable";
    } catch (const std::bad_alloc&) {
        why = "too large to hold";
    }
    std::fclose(f);
    return ok;
}

std::shared_ptr<const Samples> decode_file(const std::string& path) {
    std::vector<uint8_t> bytes;
    std::string why;
    if (!read_file(path, bytes, why)) {
        tell_failure(path, why);
        return nullptr;
    }
    try {
        auto s = std::make_shared<Samples>();
        WavError e = wav_decode(bytes.data(), bytes.size(), *s);
        if (e == WavError::None) return s;
        tell_failure(path, wav_error_text(e));
    } catch (const std::bad_alloc&) {
        tell_failure(path, "too large to hold");
    }
    return nullptr;
}

size_t entry_bytes(const Entry& e) { return e.samples ? e.samples->bytes() : 0; }
bool idle(const Entry& e) { return e.samples && e.samples.use_count() == 1; }

// Drops idle entries, least recently used first, until they fit the budget.
void trim() {
    size_t idleBytes = 0;
    for (auto& [path, e] : cache)
        if (idle(e)) idleBytes += entry_bytes(e);
    while (idleBytes > IDLE_BUDGET) {
        auto oldest = cache.end();
        for (auto it = cache.begin(); it != cache.end(); ++it)
            if (idle(it->second) && (oldest == cache.end() || it->second.lastUse < oldest->second.lastUse))
                oldest = it;
        idleBytes -= entry_bytes(oldest->second);
        cache.erase(oldest);
    }
}

}  // namespace

std::shared_ptr<const Samples> sample_cache_get(const std::string& gamePath) {
    std::string path = resolve_path_unchecked(gamePath);
    if (path.empty()) {
        tell_failure(gamePath, "missing");
        return nullptr;
    }
    auto it = cache.find(path);
    // Not read yet, and the file remembered is gone: look for it again.
    std::error_code ec;
    if (it == cache.end() && !std::filesystem::exists(plat::fs_path(path), ec)) {
        path = resolve_path(gamePath);
        if (path.empty()) {
            tell_failure(gamePath, "missing");
            return nullptr;
        }
        it = cache.find(path);
    }
    if (it == cache.end()) {
        auto samples = decode_file(path);
        trim();
        it = cache.emplace(path, Entry{std::move(samples), 0}).first;
    }
    it->second.lastUse = ++useClock;
    return it->second.samples;
}

void sample_cache_clear() {
    cache.clear();
    if (failedFiles.size() > TOLD_FAILURES)
        std::fprintf(stderr, "skyrend: ...and %zu more sound files could not be played\n",
                     failedFiles.size() - TOLD_FAILURES);
    failedFiles.clear();
}

size_t sample_cache_entries() { return cache.size(); }

size_t sample_cache_bytes() {
    size_t total = 0;
    for (auto& [path, e] : cache) total += entry_bytes(e);
    return total;
}
