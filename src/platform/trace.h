// The platform's trace of a run: a line per event on the headless platform.
#pragma once

#include <string>

namespace plat {

// The headless platform writes "T event" lines (T = virtual ms); the real
// platform writes nothing. Callers test tracing() before building a line.
bool tracing();
void trace(const std::string& event);

}  // namespace plat
