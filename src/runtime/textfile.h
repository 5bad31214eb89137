// Text files read line by line through a 4096-byte buffer.
#pragma once

#include <string>

#include "runtime/handles.h"

int file_open_read(int id, const std::string& path);  // ANY_ID: new handle; 0 on failure
std::string file_read_line(int file);
int file_at_end(int file);  // nonzero at the end, and for a handle naming no open file
int file_close(int file);   // nonzero when the handle named an open file
void file_close_all();      // end of the run
