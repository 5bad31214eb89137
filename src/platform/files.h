// The platform's files: the program's and the settings' folders, data files
// opened safely, and files replaced all at once.
#pragma once

#include <cstdio>
#include <string>

namespace plat {

std::string executable_dir();  // the folder of the running program ("" when unknown)
// The folder where this system keeps a user's settings for the game, in UTF-8:
// $XDG_CONFIG_HOME/skyrend or ~/.config/skyrend on Linux, the roaming
// application data folder's skyrend on Windows ("" when there is none).
std::string settings_dir();
// Opens a data file for reading without ever blocking (a FIFO or a device in
// the data tree must not hang the game) and only when it is a regular file.
// On failure returns nullptr and says why in a few plain words ("missing",
// "a folder", "unreadable", "a symlink loop", "not a regular file").
std::FILE* open_regular_file(const std::string& path, std::string& whyNot);
// Puts `bytes` in place of the file at `path` all at once: a crash or a full
// disk leaves the old file or the new one, never a mixture. On failure the
// old file is untouched and `why` says what went wrong. The bytes go first to
// a temporary file beside it, `path`.tmp-PROCESS-COUNT, a name of each save's
// own; a process killed in mid-save leaves that file behind.
bool replace_file(const std::string& path, const std::string& bytes, std::string& why);

}  // namespace plat
