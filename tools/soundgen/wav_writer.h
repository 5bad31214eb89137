// The sounds as 16-bit PCM WAV files.
#pragma once

#include <string>

#include "sounds.h"

// Creates the folders on the way; writes to a temporary name and renames, so
// an interrupted build never leaves half a file under the real name.
bool write_wav(const std::string& path, const Sound& s);
