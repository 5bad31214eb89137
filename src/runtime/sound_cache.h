// Sample data shared by every sound loaded from the same file: keyed by the
// resolved path, read and decoded once. A file replaced on disk during a run
// keeps the bytes first read, and so does one that vanished. The only cache
// of paths is the resolver's; a file not yet read whose remembered path is
// gone is looked for again.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "runtime/mixer_samples.h"

// The decoded samples of the file a game path names, or nullptr when it
// cannot be read or is not a WAV file this service plays.
std::shared_ptr<const Samples> sample_cache_get(const std::string& gamePath);
void sample_cache_clear();
size_t sample_cache_entries();
size_t sample_cache_bytes();   // decoded bytes held by the cache's entries
