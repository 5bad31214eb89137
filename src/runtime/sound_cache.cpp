#include "runtime/sound_cache.h"

#include <cstdio>
#include <filesystem>
#include <new>
#include <unordered_map>
#include <vector>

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

bool read_file(const std::string& path, std::vector<uint8_t>& bytes) {
    std::error_code ec;
    uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bool ok = false;
    try {
        bytes.resize(static_cast<size_t>(size));
        ok = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    std::fclose(f);
    return ok;
}

std::shared_ptr<const Samples> decode_file(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!read_file(path, bytes)) return nullptr;
    try {
        auto s = std::make_shared<Samples>();
        if (wav_decode(bytes.data(), bytes.size(), *s) != WavError::None) return nullptr;
        return s;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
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
    if (path.empty()) return nullptr;
    auto it = cache.find(path);
    // Not read yet, and the file remembered is gone: look for it again.
    std::error_code ec;
    if (it == cache.end() && !std::filesystem::exists(path, ec)) {
        path = resolve_path(gamePath);
        if (path.empty()) return nullptr;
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

void sample_cache_clear() { cache.clear(); }

size_t sample_cache_entries() { return cache.size(); }

size_t sample_cache_bytes() {
    size_t total = 0;
    for (auto& [path, e] : cache) total += entry_bytes(e);
    return total;
}
