// Text files read line by line through a 4096-byte buffer.
#pragma once

#include <cstddef>
#include <string>

#include "runtime/handles.h"

// What a text file can make the program hold: a line keeps its first
// TEXT_LINE_CAP bytes, and nothing past TEXT_FILE_CAP bytes of a file is read
// (the file then reads as ended). Either cut is said once per file on stderr.
constexpr size_t TEXT_LINE_CAP = 64u << 10;
constexpr size_t TEXT_FILE_CAP = 4u << 20;

int file_open_read(int id, const std::string& path);  // ANY_ID: new handle; 0 on failure
// Why the last file_open_read that failed did: "missing", "a folder",
// "unreadable", "a symlink loop", "not a regular file".
const std::string& file_open_failure();
std::string file_read_line(int file);
int file_at_end(int file);  // nonzero at the end, and for a handle naming no open file
int file_close(int file);   // nonzero when the handle named an open file
void file_close_all();      // end of the run
