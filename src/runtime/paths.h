// Game paths: "/" and "\" both separate folders and each component is matched
// to the existing entry without regard to case, below the data root.
#pragma once

#include <string>

// The folder the game's relative paths are resolved in: the working directory
// when it holds game data, else beside the executable, else the installed data.
const std::string& data_root();
void set_data_root(const std::string& dir);  // tests and skyrend-sim --data
// The real file a game path names, or "" when there is none. Cached: a
// repeated resolution reads no directory, only checks that the file is still
// there (one stat), and resolves afresh when it is not.
std::string resolve_path(const std::string& gamePath);
// The same without the check, for a caller that only needs the key of what it
// has already read (the ships load the same few sounds thousands of times); a
// caller that then fails to read the file asks resolve_path, which looks again.
std::string resolve_path_unchecked(const std::string& gamePath);
void forget_resolved_paths();                // drop the cache (tests)
