// Where the program's own text goes: stderr's log, stdout, a message box.
#pragma once

#include <string>

namespace plat {

// Starts this run's log. A Windows program started from Explorer has nowhere
// to show stderr, so every line it writes there is also kept in a log of the
// last runs (%LOCALAPPDATA%\skyrend); elsewhere stderr is enough.
void log_start();
// Makes stdout lead somewhere before the program's text (help, version, the
// voice list) is written: true when it does. A Windows window program
// started from a console attaches to it; one started from Explorer has none.
bool output_attach();
// Shows the program's text where there is no console: a message box.
void message_box(const std::string& text);

}  // namespace plat
